// Which root moves a pass searches: go searchmoves holds the root to the listed moves, and each
// further line of MultiPV leaves out the first moves of the lines before it. The go parser
// keeps the searchmoves texts in the limits; the search driver resolves them against the game
// position when the search starts.
#pragma once

#include <cstdint>

#include "board/state.h"
#include "search/limits.h"

namespace search {

constexpr int8_t MULTIPV_MAX = 10;   // the MultiPV option's largest value

extern int8_t multiPv;        // the MultiPV option: the lines the root searches, 1 to MULTIPV_MAX
extern int8_t multiPvLine;    // the line the root pass searches now, 1 the best

extern uint8_t rootMovesRestricted;                             // 1 when the root searches only the listed moves
extern int16_t allowedRootMoveCount;                            // entries of allowedRootMoves in use
extern board::MoveRecord* allowedRootMoves[SEARCHMOVES_MAX];    // the listed legal moves' records
extern int8_t excludedRootMoveCount;                            // entries of excludedRootMoves in use
extern board::MoveRecord* excludedRootMoves[MULTIPV_MAX];       // first moves of the lines already found

// Resolves the texts of limits.searchmoves against the legal moves of the game position; a
// text that names none is reported and ignored. With no legal move listed every root move is
// searched.
void restrictRootMoves();

// True when the root may not search the move in this pass.
inline bool rootMoveExcluded(const board::MoveRecord& move) {
  for (int i = 0; i < excludedRootMoveCount; ++i) {
    if (excludedRootMoves[i] == &move) return true;
  }
  if (!rootMovesRestricted) return false;
  for (int i = 0; i < allowedRootMoveCount; ++i) {
    if (allowedRootMoves[i] == &move) return false;
  }
  return true;
}

}  // namespace search
