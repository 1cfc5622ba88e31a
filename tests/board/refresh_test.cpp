// Which pieces a move re-examines, the king rays it rescans, and the check state it leaves.
#include "board/refresh.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "board/occupancy.h"
#include "board/state.h"
#include "board_support.h"

namespace {

using namespace board;
using board_test::BoardTest;
using board_test::sq;
using board_test::SearchLine;
using board_test::setUpFen;

TEST_F(BoardTest, DoublePawnStepReexaminesTheFivePiecesItConcerns) {
  SearchLine line;
  ASSERT_TRUE(line.play("e2e4"));
  std::vector<int> examined(regenList[searchPly] + 1, regenList[searchPly] + 1 + regenList[searchPly][0]);
  std::sort(examined.begin(), examined.end());
  std::vector<int> expected;
  for (const char* name : {"e4", "e1", "d1", "f1", "g1"}) expected.push_back(board::board[sq(name)].slot);
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(examined, expected);
  // e2 and e4 lie on the e-file: the black king's ray down it and the white king's up it.
  EXPECT_EQ(kingRaysTouched[BLACK], 1 << rays::DOWN);
  EXPECT_EQ(kingRaysTouched[WHITE], 1 << rays::UP);
  // Taking the move back pops exactly those activity records.
  line.takeBack();
  for (const PieceEntry& piece : pieceList) EXPECT_EQ(piece.activity->builtAtPly, 0);
}

TEST_F(BoardTest, KingMoveRescansAllItsRays) {
  setUpFen("r3k3/8/8/1q6/8/8/3N4/4K2R w K - 0 1");
  std::string incremental;
  {
    SearchLine line;
    ASSERT_TRUE(line.play("e1f2"));
    // The dump is taken while the move is still on the line; the block then ends the line before
    // the next set-up replaces the position.
    incremental = board_test::plyRecordDump(plyRecords[searchPly]);
  }
  // This is the position after e1f2, with the castling right gone and black to move, built from
  // scratch as the reference.
  setUpFen("r3k3/8/8/1q6/8/8/3N1K2/7R b - - 1 1");
  const std::string fresh = board_test::plyRecordDump(plyRecords[0]);
  for (const char* mask :
       {"pawnCheckMask", "bishopCheckMask", "rookCheckMask", "queenCheckMask", "kingSquare"}) {
    // Cuts out the dump's line from the mask's name to the line end. A name absent from the dump
    // would make substr throw.
    const auto line = [&](const std::string& dump) {
      const size_t at = dump.find(mask);
      return dump.substr(at, dump.find('\n', at) - at);
    };
    // Element 0 belongs to the white king, which moved.
    const auto first = [](const std::string& text) { return text.substr(0, text.rfind(' ')); };
    EXPECT_EQ(first(line(incremental)), first(line(fresh))) << mask;
  }
}

TEST_F(BoardTest, NullMoveLeavesNoCheck) {
  setUpFen("4k3/8/8/8/8/8/8/4K2r w - - 0 1");
  // The h1 rook checks along the first rank. Starting in check matters, because otherwise the
  // final expectations would hold even if nothing were cleared.
  ASSERT_EQ(inCheck[0], ROOK);
  MoveRecord record{};
  const MoveEntry nullMove{KIND_NULL_MOVE, NO_SLOT, 0, NO_SLOT, &record};
  // Called directly without playing a move, so searchPly stays 0 and the entry that held the check
  // is the one rewritten.
  refreshMoves(nullMove);
  EXPECT_EQ(inCheck[0], NOT_IN_CHECK);
  EXPECT_EQ(checker, nullptr);
}

TEST_F(BoardTest, DiscoveredAndDoubleChecksAreFoundAfterTheMove) {
  struct Case {
    const char* fen;
    const char* move;
    uint8_t check;
  };
  // The code names the piece giving check, not the one moved: e2c3 uncovers the rook. With e2b5
  // the bishop checks as well, hence DOUBLE_CHECK, while f3d4 leaves the bishop blocking the file.
  // Castling checks with the rook on f1, and e5d6 takes both pawns off the fifth rank between h5
  // and b5.
  for (const Case& c : {Case{"4k3/8/8/8/8/8/4N3/4RK2 w - - 0 1", "e2c3", ROOK},
                        Case{"3k4/8/8/8/8/8/3N4/3RK3 w - - 0 1", "d2e4", ROOK},
                        Case{"4k3/8/8/8/6N1/8/8/5K2 w - - 0 1", "g4f6", KNIGHT},
                        Case{"4k3/8/8/8/8/8/4B3/4RK2 w - - 0 1", "e2b5", DOUBLE_CHECK},
                        Case{"4k3/8/8/8/8/5N2/4B3/4RK2 w - - 0 1", "f3d4", NOT_IN_CHECK},
                        Case{"4k3/1P6/8/8/8/8/8/4K3 w - - 0 1", "b7b8q", QUEEN},
                        Case{"4k3/1P6/8/8/8/8/8/4K3 w - - 0 1", "b7b8n", NOT_IN_CHECK},
                        Case{"5k2/8/8/8/8/8/8/4K2R w K - 0 1", "e1g1", ROOK},
                        Case{"8/8/8/1k1pP2R/8/8/8/4K3 w - d6 0 1", "e5d6", ROOK}}) {
    setUpFen(c.fen);
    SearchLine line;
    ASSERT_TRUE(line.play(c.move)) << c.fen << " " << c.move;
    // The state is read at the ply the move led to; the root keeps its own entry.
    EXPECT_EQ(inCheck[searchPly], c.check) << c.fen << " " << c.move;
  }
}

}  // namespace

namespace {

// The knight on e2 stands between the white queen and the black king: a discovered-check
// candidate of the first position that the second, without one, must not inherit.
TEST_F(BoardTest, ASetUpKeepsNoDiscoveredCheckCandidateOfTheLastPosition) {
  setUpFen("4k3/8/8/8/8/8/4N3/4Q1K1 w - - 0 1");
  // Without a candidate here the last expectation would pass trivially. The slot is looked up by
  // square, as numbering depends on the position.
  ASSERT_EQ(discoverPiece[0], board::board[sq("e2")].slot);
  setUpFen("4k3/8/8/8/8/8/8/4K3 w - - 0 1");
  EXPECT_EQ(discoverPiece[0], NO_SLOT);
}

// Two sliders of the side to move each stand behind one piece of their own side on a line to
// the enemy king, on lines the last move left alone: the candidate named is the one in front of
// the slider of the lower slot. The rook from the a1 corner keeps slot 0 on the h-file, where its
// square comes after the bishop's.
TEST_F(BoardTest, TheSliderOfTheLowerSlotNamesTheCandidateTheScansMissed) {
  setUpFen("7k/p7/8/8/3N3N/6K1/1B6/R7 w - - 0 1");
  SearchLine line;
  ASSERT_TRUE(line.play("a1h1"));
  ASSERT_TRUE(line.play("a7a6"));
  ASSERT_LT(board::board[sq("h1")].slot, board::board[sq("b2")].slot);
  EXPECT_EQ(discoverPiece[searchPly], board::board[sq("h4")].slot);
  EXPECT_EQ(discoverDir[searchPly], -1);
}

}  // namespace
