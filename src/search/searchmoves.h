// go searchmoves: the root moves a search is held to. The go parser keeps the texts in the
// limits; the search driver resolves them against the game position when the search starts.
#pragma once

#include <cstdint>

#include "board/state.h"
#include "search/limits.h"

namespace search {

extern uint8_t rootMovesRestricted;                       // 1 when the root searches only the listed moves
extern int16_t allowedRootMoveCount;                      // entries of allowedRootMoves in use
extern board::MoveRecord* allowedRootMoves[SEARCHMOVES_MAX];   // the listed legal moves' records

// Resolves the texts of limits.searchmoves against the legal moves of the game position; a
// text that names none is reported and ignored. With no legal move listed every root move is
// searched.
void restrictRootMoves();

// True when the root may not search the move.
inline bool rootMoveExcluded(const board::MoveRecord& move) {
  if (!rootMovesRestricted) return false;
  for (int i = 0; i < allowedRootMoveCount; ++i) {
    if (allowedRootMoves[i] == &move) return false;
  }
  return true;
}

}  // namespace search
