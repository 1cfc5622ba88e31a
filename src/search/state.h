// Search state that other subsystems read or set: node counting, limits, stop flags, the
// selective-line flags and the turn's results.
#pragma once

#include <cstdint>

#include "board/state.h"

namespace search {

constexpr int8_t DEFAULT_LEVEL_MAX = 38;
constexpr int8_t NO_SELECTIVE_PLY = -1;   // selectiveStartPly outside an interior subtree
constexpr int32_t NO_SCORE = -999999;

extern int32_t nodes;
extern int32_t nodesAtStart;
extern int64_t nodeLimit;
extern uint8_t stopCmd;
extern uint8_t abortSearch;
extern uint8_t ponderStop;
extern uint8_t ponderhit;
extern uint8_t pondering;
extern int8_t levelMax;

// Selective-line flags of the interior search, reset at every set-up.
extern int8_t selectiveStartPly;
extern int8_t nullMode;
extern int8_t nullSign;
extern int8_t nullPly;
extern uint8_t checkLineActive;
extern int8_t checkLineSign;
extern int8_t checkLinePly;
extern uint8_t threatLineActive;
extern int8_t threatLinePly;
extern int8_t threatLineSign;
extern uint8_t fullReplyActive;
extern int8_t fullReplyPly;

extern int8_t kingDistanceRef;            // king distance seen at ply 2 of the root search
extern int32_t plyMaterial[board::PLY_RECORDS];

// Results of a turn.
extern int32_t referenceScore;
extern int32_t lastScore;
extern int32_t prevIterScore;
extern int8_t searchResult;
extern board::MoveEntry bestMove;
extern board::MoveEntry ponderMove;

// Clock readings of the turn, in seconds.
extern double moveStart;
extern double timeStart;
extern double searchStart;
extern double timeNow;

// Clears the selective-line flags (every set-up does).
void resetSelectiveFlags();

}  // namespace search
