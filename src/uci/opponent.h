// State of the opponent's turn that the protocol reads or writes: what the engine is doing,
// and the hand-over of the move pondered on.
#pragma once

#include <cstdint>

#include "board/state.h"

namespace uci {

constexpr int STATUS_TEXT_SIZE = 28;   // with its terminating zero
constexpr const char* STATUS_WAITING = "Waiting ....";

extern char statusText[STATUS_TEXT_SIZE];   // shown by where and what
extern board::MoveEntry predictedMove;      // the opponent move pondered on
extern board::MoveEntry hitMove;            // predictedMove as taken when ponderhit arrived
extern uint8_t ponderHitSeen;               // ponderhit arrived; hitMove is the opponent's move

}  // namespace uci
