/*
 * Turns the searchmoves texts into move records and holds the lists that rootMoveExcluded compares
 * by address. Resolving must precede the seeding of the best line, which already skips excluded
 * moves.
 */
#include "search/root_moves.h"

#include <string>

#include "base/output.h"
#include "board/game.h"
#include "board/legal_moves.h"
#include "board/play.h"
#include "search/limits.h"

namespace search {

int8_t multiPv = 1;
int8_t multiPvLine = 1;
uint8_t rootMovesRestricted = 0;
int16_t allowedRootMoveCount = 0;
board::MoveRecord* allowedRootMoves[SEARCHMOVES_MAX];
int8_t excludedRootMoveCount = 0;
board::MoveRecord* excludedRootMoves[MULTIPV_MAX];

namespace {

// The record of the legal move the text names, null when it names none.
board::MoveRecord* legalMoveNamed(const char* text) {
  // The callback cannot end the walk, so the null test keeps the first match.
  board::MoveRecord* found = nullptr;
  board::forEachLegalMove(board::lastGameMove, [&](const board::MoveEntry& entry) {
    if (found == nullptr && board::moveText(*entry.move) == text) found = entry.move;
  });
  return found;
}

}  // namespace

void restrictRootMoves() {
  allowedRootMoveCount = 0;
  for (int i = 0; i < limits.searchmovesCount; ++i) {
    const char* text = limits.searchmoves[i];
    board::MoveRecord* record = legalMoveNamed(text);
    if (record == nullptr) {
      base::error(("\nCoup de searchmoves ignore, illegal ou mal forme : " + base::quotedText(text)).c_str());
      continue;
    }
    bool listed = false;
    for (int j = 0; j < allowedRootMoveCount; ++j) listed = listed || allowedRootMoves[j] == record;
    // Repeats are dropped by record: legal texts e2e4 e2e4 d2d4 leave a count of 2.
    if (!listed) allowedRootMoves[allowedRootMoveCount++] = record;
  }
  // Assigned on each call, so a search without usable texts also lifts an earlier restriction.
  rootMovesRestricted = allowedRootMoveCount > 0;
}

}  // namespace search
