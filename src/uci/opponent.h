// The opponent's turn: waiting for the GUI between the engine's moves, and the state that the
// protocol reads or writes there: what the engine is doing, the hand-over of the move pondered
// on and the stored result of a ponder search.
#pragma once

#include <cstdint>

#include "board/state.h"

namespace uci {

constexpr int STATUS_TEXT_SIZE = 28;   // with its terminating zero
constexpr const char* STATUS_WAITING = "Waiting ....";
constexpr const char* STATUS_PONDER_WAIT = "Waiting permanent-brain uci";

// What a finished ponder search leaves for the main loop.
struct PonderResult {
  int32_t prevIterScore;
  int32_t lastScore;
  board::MoveEntry ponderMove;
  board::MoveEntry bestMove;
};

extern char statusText[STATUS_TEXT_SIZE];   // shown by where and what
extern board::MoveEntry predictedMove;      // the opponent move pondered on
extern board::MoveEntry hitMove;            // predictedMove as taken when ponderhit arrived
extern uint8_t ponderHitSeen;               // ponderhit arrived; hitMove is the opponent's move
extern uint8_t ponderResultReady;           // the last ponder search ended normally, its result stored
extern uint8_t ponderResultValid;           // the stored result answers the move played: no search
extern PonderResult ponderResult;
// A go ponder has been taken and waits for "ponderhit" or "stop"; exactly one bestmove answers it.
extern uint8_t ponderAnswerDue;

// Sets statusText, cut to its size.
void setStatus(const char* text);

// The opponent's turn: waits for the GUI's go (or the ponderhit that confirms a go ponder) and
// makes the engine the side to move; returns 0. What it leaves in bestMove is no move.
int8_t opponentTurn();

}  // namespace uci
