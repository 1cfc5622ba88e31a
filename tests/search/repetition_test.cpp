// The repetition test over the game history and the moves of the search line, on the knight
// cycle Ng1-f3, Ng8-f6, Nf3-g1, Nf6-g8 played in the game, in the line, or across both.
#include "search/repetition.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "board/game.h"
#include "board/make_move.h"
#include "board/play.h"
#include "board/refresh.h"
#include "search/search_support.h"

namespace {

using search_test::SearchTest;

// Plays moves below the game position as the interior search does: each move's history entry
// and fifty-move base are written, and the repetition test runs, before the next ply is entered.
class LinePlayer {
 public:
  LinePlayer() { board::enterSearchRoot(); }
  ~LinePlayer() {
    while (count > 0) {
      --board::searchPly;
      board::unmakeMove(entries[--count], 1);
    }
    board::searchPly = 0;
  }

  // The repetition test's result after the move; 99 when the move is not legal.
  uint8_t play(const std::string& text) {
    board::MoveEntry& entry = entries[count];
    const board::MoveEntry& last = count == 0 ? board::lastGameMove : entries[count - 1];
    if (!search_test::findLegal(text, last, entry)) return 99;
    ++count;
    const int8_t ply = board::searchPly;
    const board::MoveRecord& move = *entry.move;
    board::PlyRecord& child = board::plyRecords[ply + 1];
    child = board::plyRecords[ply];
    const bool irreversible = board::pieceList[entry.mover].letter == board::PAWN || move.promo != 0 ||
                              (entry.capLetter != 0 && entry.capLetter != board::NO_SLOT);
    board::makeMove(entry.mover, move.from, move.to, move.special, move.promo, 1);
    if (irreversible) child.lastIrreversiblePly = int16_t(board::gamePly + ply);
    const int index = ply + board::gamePly - board::historyBase;
    if (index < board::GAME_HISTORY_SIZE) {
      const board::SquareRecord& arrival = board::board[move.to];
      board::gameHistory[index] = board::RepetitionEntry{move.from, move.to, arrival.occupant, arrival.colour, 0};
      if (index + 1 < board::GAME_HISTORY_SIZE) {
        board::gameHistory[index + 1].from = board::HISTORY_END;
        board::gameHistory[index + 1].to = board::HISTORY_END;
      }
    }
    const uint8_t result = search::repetition(child.lastIrreversiblePly);
    ++board::searchPly;
    board::regenList[board::searchPly][0] = 0;
    board::updateCastling(entry.mover, move.from, move.to);
    board::refreshMoves(entry);
    return result;
  }

 private:
  board::MoveEntry entries[board::PLY_RECORDS];
  int count = 0;
};

std::string times(const std::string& moves, int n) {
  std::string all;
  for (int i = 0; i < n; ++i) all += (all.empty() ? "" : " ") + moves;
  return all;
}

const std::string CYCLE = "g1f3 g8f6 f3g1 f6g8";
const std::string BLACK_CYCLE = "g8f6 g1f3 f6g8 f3g1";

struct RepetitionCase {
  std::string what;
  std::string position;  // after "position "
  std::string line;      // moves of the search line
  uint8_t result;        // after the line's last move
};

TEST_F(SearchTest, RepetitionCountsTheKnightCycleInGameAndLine) {
  const RepetitionCase cases[] = {
      {"once in the line", "startpos", CYCLE, 1},
      {"twice in the line", "startpos", times(CYCLE, 2), 2},
      {"once in the game, once in the line", "startpos moves " + CYCLE, CYCLE, 3},
      {"twice in the game, once in the line", "startpos moves " + times(CYCLE, 2), CYCLE, 3},
      {"three times in the game, once in the line", "startpos moves " + times(CYCLE, 3), CYCLE, 3},
      {"once in the game, twice in the line", "startpos moves " + CYCLE, times(CYCLE, 2), 2},
      {"a cycle that starts in the game", "startpos moves g1f3", "g8f6 f3g1 f6g8", 1},
      {"fewer than four plies", "startpos", "g1f3 g8f6 f3g1", 0},
      {"the cycle after a pawn move of the line", "startpos", "e2e4 " + BLACK_CYCLE, 2},
      {"the cycle after the game's last pawn move", "startpos moves e2e4", BLACK_CYCLE, 1},
      {"a FEN position counts as seen",
       "fen rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR b KQkq - 0 1", BLACK_CYCLE, 1},
      {"a FEN's unknown earlier plies never count",
       "fen rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR b KQkq - 10 6", times(BLACK_CYCLE, 2), 2},
  };
  for (const RepetitionCase& c : cases) {
    search_test::setPosition(c.position);
    LinePlayer line;
    std::istringstream moves(c.line);
    uint8_t result = 0;
    for (std::string move; moves >> move;) {
      result = line.play(move);
      ASSERT_NE(result, 99) << c.what << ": " << move << " is not legal";
    }
    EXPECT_EQ(int(result), int(c.result)) << c.what;
  }
}

TEST_F(SearchTest, RepetitionBeyondTheHistoryTableFindsNothing) {
  search_test::setPosition("startpos moves " + CYCLE);
  // A game this long keeps no room for the line: the test must not read past the table.
  const int16_t played = board::gamePly;
  board::gamePly = int16_t(board::GAME_HISTORY_SIZE - 1);
  {
    LinePlayer line;
    EXPECT_EQ(line.play("g1f3"), 0);
  }
  board::gamePly = played;
}

}  // namespace
