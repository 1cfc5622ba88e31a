// Examination of pieces: usable records, mobility, tower and development.
#include <gtest/gtest.h>

#include <string>

#include "board/state.h"
#include "board_support.h"

namespace {

using namespace board;
using board_test::BoardTest;
using board_test::setUpFen;

int sq(const char* name) { return 10 * (name[0] - 'a' + 1) + (name[1] - '0'); }
const PieceEntry& pieceOn(const char* name) { return *board::board[sq(name)].piece; }

TEST_F(BoardTest, StartPositionMobilitiesAfterTheFirstRefresh) {
  for (const PieceEntry& piece : pieceList) {
    int expected = 0;
    switch (piece.letter) {
      case PAWN:
        expected = 2;
        break;
      case KNIGHT:
        expected = 2;
        break;
      case QUEEN:
        expected = 4;
        break;  // a count of 0 maps to 4
      case KING:
        expected = 2;
        break;  // both castling records, by record 0's rights
      default:
        expected = 0;
        break;  // bishops (0 is below 5) and rooks
    }
    EXPECT_EQ(piece.activity->mobility, expected) << "slot " << int(piece.slot);
  }
  EXPECT_EQ(plyRecords[0].E_mob, 0);
}

TEST_F(BoardTest, RooksOnOpenFilesAndSeventhRankGetTheirTowerBonus) {
  struct Case {
    const char* fen;
    const char* rooks[2];
    int tower;
  };
  for (const Case& c : {Case{"4k3/8/8/8/8/R7/8/R3K3 w - - 0 1", {"a1", "a3"}, 6},
                        Case{"4k3/p7/8/8/8/R7/8/R3K3 w - - 0 1", {"a1", "a3"}, 0},
                        Case{"4k3/R5R1/8/8/8/8/8/4K3 w - - 0 1", {"a7", "g7"}, 10},
                        Case{"4k3/8/8/8/8/8/8/R3K3 w - - 0 1", {"a1", "a1"}, 5}}) {
    setUpFen(c.fen);
    for (const char* rook : c.rooks)
      EXPECT_EQ(pieceOn(rook).activity->tower, c.tower) << c.fen << " " << rook;
  }
}

TEST_F(BoardTest, BishopMobilityBelowFiveCountsNothing) {
  setUpFen("4k3/8/5P2/8/8/8/8/B3K3 w - - 0 1");
  EXPECT_EQ(pieceOn("a1").activity->mobility, 0);
  setUpFen("4k3/6P1/8/8/8/8/8/B3K3 w - - 0 1");
  EXPECT_EQ(pieceOn("a1").activity->mobility, 5);
}

TEST_F(BoardTest, DevelopmentCountsOnlyInTheOpeningPhase) {
  setUpFen("4k3/8/8/8/8/8/8/1N2K3 w - - 0 1");
  ASSERT_GT(plyRecords[0].phase, 0);
  EXPECT_EQ(plyRecords[0].E_developpement, 0);
  EXPECT_EQ(pieceOn("b1").activity->development, 0);
  board_test::setUpStandard();
  EXPECT_EQ(pieceOn("b1").activity->development, -2);  // white knight on its back rank
  EXPECT_EQ(pieceOn("b8").activity->development, 2);
  EXPECT_EQ(pieceOn("e2").activity->development, -2);
  EXPECT_EQ(pieceOn("c7").activity->development, 1);
}

TEST_F(BoardTest, EnPassantRecordsAreUsableWithoutADoubleStep) {
  setUpFen("4k3/8/8/4P3/8/8/8/4K3 w - - 0 1");
  int enPassant = 0;
  const PieceEntry& pawn = pieceOn("e5");
  for (const MoveRecord* m = pawn.activity->listHeads[0]; m->from != LIST_END_SQUARE; ++m) {
    if (m->special != EN_PASSANT) continue;
    ++enPassant;
    EXPECT_EQ(m->usable, 1);
    EXPECT_EQ(m->mover, pawn.slot);
  }
  EXPECT_EQ(enPassant, 2);
  EXPECT_EQ(board_test::legalMoveTexts(),
            (std::vector<std::string>{"e1d1", "e1d2", "e1e2", "e1f1", "e1f2", "e5e6"}));
}

}  // namespace
