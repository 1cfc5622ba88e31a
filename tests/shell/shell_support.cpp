/*
 * Writes the game held in the engine's globals as one labelled text, so that two game states
 * compare as two strings, and restores the king distance reference it clears for the evaluation.
 */
#include "shell/shell_support.h"

#include <sstream>

#include "board/board_support.h"
#include "board/game.h"
#include "board/state.h"
#include "eval/evaluate.h"
#include "hash/hash.h"
#include "search/state.h"

namespace shell_test {

namespace {

// The evaluation of an ending reads the king distance the last search saw, as a fresh engine
// has it before any search.
int32_t freshEvaluation() {
  // Saved and put back, so that taking the text does not alter what later evaluations in the
  // process read.
  const int8_t kept = eval::kingDistanceRef;
  eval::kingDistanceRef = 0;
  const int32_t score = eval::evaluate(0);
  eval::kingDistanceRef = kept;
  return score;
}

}  // namespace

std::string gameState() {
  std::ostringstream out;
  out << board_test::positionDump() << board_test::plyRecordDump(board::plyRecords[0]) << "ep "
      << int(board::epBit[0]) << "\nkey " << hash::positionKey(search::nullMode) << "\neval " << freshEvaluation() << "\nply "
      << board::gamePly << " base " << board::historyBase << '\n';
  // Entry 0 belongs to ply historyBase: with gamePly 5 and historyBase 3, entries 0 to 2 are
  // written.
  for (int i = 0; i <= board::gamePly - board::historyBase && i < board::GAME_HISTORY_SIZE; ++i) {
    const board::RepetitionEntry& h = board::gameHistory[i];
    out << "history " << i << ": " << int(h.from) << '-' << int(h.to) << ' ' << int(h.letter) << ' ' << int(h.sign)
        << '\n';
  }
  // Counted from 1: slot 0 is left out.
  for (int ply = 1; ply <= board::gamePly; ++ply) {
    const board::GameMoveRecord& e = board::gameRecord[ply];
    out << "record " << ply << ": " << e.moveText << ' ' << e.moveNumber << ' ' << int(e.colour) << ' '
        << int(e.from) << '-' << int(e.to) << ' ' << int(e.promo) << ' ' << int(e.special) << ' ' << int(e.mover)
        << ' ' << int(e.capLetter) << ' ' << int(e.capSlot) << ' ' << int(e.checkInfo) << '\n';
  }
  return out.str();
}

}  // namespace shell_test
