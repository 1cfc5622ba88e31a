// Drives the interior search as the full-width search does at its horizon: a root move is
// played at ply 1 and the position it reaches is searched in a given window. The interior
// search's tests and its bench both drive it so; this header needs nothing but the engine.
#pragma once

#include <cstdint>

#include "board/game.h"
#include "board/make_move.h"
#include "board/play.h"
#include "board/state.h"
#include "hash/hash.h"
#include "search/interior.h"
#include "search/state.h"

namespace testing_support {

constexpr int8_t ROOT_PLY = 1;       // the ply of the root move
constexpr int8_t HORIZON_PLY = 2;    // the ply the interior search starts at
constexpr int32_t WIDE = 1000000;    // a window wider than every score

// How the full-width search hands the position to the interior search.
struct HorizonCall {
  int32_t alpha = -WIDE;                      // the window, seen from the searched side
  int32_t beta = WIDE;
  board::MoveRecord* storedMove = nullptr;    // what the parent's probe left in ttMove
  int8_t selectiveStart = HORIZON_PLY;        // selectiveStartPly as the caller sets it
};

// Enters the search root from the game position, with the root's sign and depth target.
inline void enterHorizonRoot() {
  board::enterSearchRoot();
  search::plySign[ROOT_PLY] = board::sideToMove == board::WHITE ? 1 : -1;
  search::depthTarget[ROOT_PLY] = ROOT_PLY;
}

// Writes the root move's history entry and fifty-move base, as the full-width search does.
inline void noteRootMove(const board::MoveEntry& entry) {
  const board::MoveRecord& m = *entry.move;
  const bool irreversible = m.letter == board::PAWN || m.special == board::PROMOTION ||
                            (entry.capLetter != 0 && entry.capLetter != uint8_t(board::NO_SLOT));
  if (irreversible) board::plyRecords[HORIZON_PLY].lastIrreversiblePly = int16_t(board::gamePly + ROOT_PLY);
  const int index = ROOT_PLY + board::gamePly - board::historyBase;
  if (index >= board::GAME_HISTORY_SIZE) return;
  board::gameHistory[index] =
      board::RepetitionEntry{m.from, m.to, board::board[m.to].occupant, search::plySign[ROOT_PLY], 0};
  if (index + 1 < board::GAME_HISTORY_SIZE)
    board::gameHistory[index + 1].from = board::gameHistory[index + 1].to = board::HISTORY_END;
}

// Plays the legal root move from the root entered and searches the position it reaches as the
// call says; the interior search takes the move back and leaves its result at the horizon ply.
inline void searchAtHorizon(const board::MoveEntry& entry, const HorizonCall& call) {
  const board::MoveRecord& m = *entry.move;
  search::playedMove[HORIZON_PLY] = entry;
  ++search::nodes;
  board::plyRecords[HORIZON_PLY] = board::plyRecords[ROOT_PLY];
  board::makeMove(entry.mover, m.from, m.to, m.special, m.promo, 1);
  hash::ttMove = call.storedMove;
  noteRootMove(entry);
  search::plyWindow[HORIZON_PLY] = search::Window{call.alpha, call.beta};
  search::playedMove[HORIZON_PLY + 1].kind = search::END_DESCENT;
  search::selectiveStartPly = call.selectiveStart;
  search::interiorSearch();
  search::selectiveStartPly = search::NO_SELECTIVE_PLY;
}

}  // namespace testing_support
