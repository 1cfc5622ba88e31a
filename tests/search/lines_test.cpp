// Best lines: copying a child's line and the best line, and replaying a line on the board with
// its extension through the transposition table.
#include "search/lines.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "board/game.h"
#include "board/make_move.h"
#include "board/play.h"
#include "board/refresh.h"
#include "board/squares.h"
#include "hash/hash.h"
#include "search/search_support.h"
#include "search/state.h"
#include "support/capture.h"

namespace {

using search_test::SearchTest;

board::MoveRecord someRecords[4];

board::MoveEntry someMove(int i) { return board::MoveEntry{search::KIND_INTERIOR, int8_t(i), 0, board::NO_SLOT, &someRecords[i]}; }

board::MoveEntry lineEnd(uint8_t code) { return board::MoveEntry{code, 0, 0, 0, nullptr}; }

TEST_F(SearchTest, LineCopiesTakeTheMovesAndTheEndCode) {
  board::searchPly = 2;
  search::pvLines[2][0] = someMove(3);
  search::pvLines[3][0] = someMove(1);
  search::pvLines[3][1] = someMove(2);
  search::pvLines[3][2] = lineEnd(search::END_LEVEL_MAX);
  search::copyLine();
  EXPECT_EQ(search::pvLines[2][0].move, &someRecords[3]) << "entry 0 is the node's own move";
  EXPECT_EQ(search::pvLines[2][1].move, &someRecords[1]);
  EXPECT_EQ(search::pvLines[2][2].move, &someRecords[2]);
  EXPECT_EQ(search::pvLines[2][3].kind, search::END_LEVEL_MAX);

  search::pvLines[1][0] = someMove(0);
  search::pvLines[1][1] = lineEnd(search::END_REPETITION);
  search::copyBestLine();
  EXPECT_EQ(search::bestMove.move, &someRecords[0]);
  EXPECT_EQ(search::ponderMove.kind, search::END_REPETITION);

  // A line without an end code is cut where the copy stops, so that readers find an end.
  for (board::MoveEntry& entry : search::pvLines[3]) entry = someMove(1);
  search::copyLine();
  for (int i = 1; i < search::LINE_LENGTH; ++i) {
    if (search::pvLines[2][i].kind >= board::KIND_LIST_END) break;
    ASSERT_LT(i, search::LINE_LENGTH - 1) << "the copied line has no end";
  }
}

// --- Replaying a line ---

// The positions a line passes through, and their keys as the search takes them: right after
// the move is made, before the next ply is entered.
class KeyedLine {
 public:
  explicit KeyedLine(const std::vector<std::string>& moves) {
    board::enterSearchRoot();
    for (const std::string& text : moves) {
      board::MoveEntry& entry = entries[count];
      const board::MoveEntry& last = count == 0 ? board::lastGameMove : entries[count - 1];
      EXPECT_TRUE(search_test::findLegal(text, last, entry)) << text;
      ++count;
      const board::MoveRecord& m = *entry.move;
      board::copyPlyRecord(board::searchPly);
      board::makeMove(entry.mover, m.from, m.to, m.special, m.promo, 1);
      keys.push_back(hash::positionKey(search::nullMode));
      ++board::searchPly;
      board::regenList[board::searchPly][0] = 0;
      board::updateCastling(entry.mover, m.from, m.to);
      board::refreshMoves(entry);
    }
  }
  ~KeyedLine() {
    while (count > 0) {
      --board::searchPly;
      board::unmakeMove(entries[--count], 1);
    }
    board::searchPly = 0;
  }
  // The legal move at the end of the line, as a record of the move table.
  board::MoveRecord* next(const std::string& text) const {
    board::MoveEntry entry{};
    const board::MoveEntry& last = count == 0 ? board::lastGameMove : entries[count - 1];
    EXPECT_TRUE(search_test::findLegal(text, last, entry)) << text;
    return entry.move;
  }
  std::vector<uint64_t> keys;

 private:
  board::MoveEntry entries[board::PLY_RECORDS];
  int count = 0;
};

// Stores the move as the exact result of the position reached by the moves.
void storeExact(const std::vector<std::string>& moves, const std::string& stored) {
  KeyedLine line(moves);
  board::MoveRecord* record = line.next(stored);
  const board::MoveEntry entry{search::KIND_INTERIOR, record->mover, 0, board::NO_SLOT, record};
  hash::ttStore(line.keys.back(), 1234, 0, 1, 0, hash::BOUND_EXACT, entry);
}

// A line of search moves for the position at the root, ending with the code.
std::vector<board::MoveEntry> searchLine(const std::vector<std::string>& moves, uint8_t code) {
  std::vector<board::MoveEntry> line(search::LINE_LENGTH, lineEnd(board::KIND_LIST_END));
  board::enterSearchRoot();
  for (size_t i = 0; i < moves.size(); ++i) {
    board::MoveEntry entry{};
    const board::MoveEntry& last = i == 0 ? board::lastGameMove : line[i - 1];
    EXPECT_TRUE(search_test::findLegal(moves[i], last, entry)) << moves[i];
    line[i] = board::MoveEntry{search::KIND_INTERIOR, entry.mover, entry.capLetter, entry.capSlot, entry.move};
    const board::MoveRecord& m = *entry.move;
    board::copyPlyRecord(board::searchPly);
    board::makeMove(entry.mover, m.from, m.to, m.special, m.promo, 1);
    ++board::searchPly;
    board::regenList[board::searchPly][0] = 0;
    board::updateCastling(entry.mover, m.from, m.to);
    board::refreshMoves(entry);
  }
  for (size_t i = moves.size(); i-- > 0;) {
    --board::searchPly;
    board::MoveEntry taken = line[i];
    board::unmakeMove(taken, 1);
  }
  board::searchPly = 0;
  line[moves.size()].kind = code;
  return line;
}

// The line's moves as coordinate texts, then its end code as a letter.
std::string lineText(const std::vector<board::MoveEntry>& line) {
  std::string text;
  for (const board::MoveEntry& entry : line) {
    if (entry.kind >= board::KIND_LIST_END) return text + char(entry.kind);
    text += board::moveText(*entry.move) + ' ';
  }
  return text;
}

// Replays the line at the root and checks that the position is left exactly as it was.
std::string replayAtRoot(std::vector<board::MoveEntry>& line, std::string* output = nullptr) {
  board::enterSearchRoot();
  const std::string before = search_test::positionSnapshot();
  const std::string out = testing_support::captureStdout([&] { search::replayLine(line.data(), 0); });
  EXPECT_EQ(search_test::positionSnapshot(), before) << "the replay left the position changed";
  EXPECT_EQ(search::nullMode, 0);
  if (output != nullptr) *output = out;
  board::searchPly = 0;
  return lineText(line);
}

TEST_F(SearchTest, ReplayExtendsALineThroughTheTableUpToLevelMax) {
  storeExact({"e2e4", "e7e5"}, "g1f3");
  storeExact({"e2e4", "e7e5", "g1f3"}, "b8c6");
  struct ExtendCase {
    int8_t levelMax;
    const char* line;
  };
  const ExtendCase cases[] = {
      {search::DEFAULT_LEVEL_MAX, "e2e4 e7e5 g1f3 b8c6 z"},
      {3, "e2e4 e7e5 g1f3 z"},  // the stored move at ply 3 is written but not played
  };
  for (const ExtendCase& c : cases) {
    search::levelMax = c.levelMax;
    std::vector<board::MoveEntry> line = searchLine({"e2e4", "e7e5"}, search::END_IN_TABLE);
    EXPECT_EQ(replayAtRoot(line), c.line) << "levelMax " << int(c.levelMax);
  }
  // Nothing stored for the end position: the line keeps its 'p'.
  std::vector<board::MoveEntry> line = searchLine({"d2d4"}, search::END_IN_TABLE);
  EXPECT_EQ(replayAtRoot(line), "d2d4 p");
}

TEST_F(SearchTest, ReplayTakesTheEnPassantVictimFromTheRecord) {
  search_test::setPosition("fen 4k3/8/8/8/1p6/8/P7/4K3 w - - 0 1");
  storeExact({"a2a4"}, "b4a3");
  std::vector<board::MoveEntry> line = searchLine({"a2a4"}, search::END_IN_TABLE);
  EXPECT_EQ(replayAtRoot(line), "a2a4 b4a3 z");
  EXPECT_EQ(line[1].capLetter, board::PAWN);
  EXPECT_EQ(line[1].capSlot, board::board[board::A2].slot) << "the pawn that made the double step";
}

TEST_F(SearchTest, ReplayEndsALineAtAMoveItCannotPlay) {
  // The knight's second move repeats its first: its piece no longer stands on g1.
  std::vector<board::MoveEntry> line = searchLine({"g1f3", "g8f6"}, search::END_LEVEL_MAX);
  line[2] = line[0];
  line[3].kind = search::END_LEVEL_MAX;
  EXPECT_EQ(replayAtRoot(line), "g1f3 g8f6 d");

  // A move of the side not to move is refused and reported.
  line = searchLine({"g1f3", "g8f6"}, search::END_LEVEL_MAX);
  std::vector<board::MoveEntry> white = searchLine({"b1c3"}, search::END_LEVEL_MAX);
  line[1] = white[0];
  std::string out;
  EXPECT_EQ(replayAtRoot(line, &out), "g1f3 d");
  EXPECT_EQ(out, "info string J2_857\n");
}

}  // namespace
