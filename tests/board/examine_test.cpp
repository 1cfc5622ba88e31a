// Examination of pieces: usable records, mobility, tower and development.
#include <gtest/gtest.h>

#include <string>

#include "board/squares.h"
#include "board/state.h"
#include "board_support.h"

namespace {

using namespace board;
using board_test::BoardTest;
using board_test::sq;
using board_test::setUpFen;

// Sets up positions from FEN and reads what the examination stored for them: a piece's activity
// record, reached from its square through the board entry, and the totals in ply record 0.
// Everything lives in globals that each set-up rewrites, so a test must set up its position before
// it looks a piece up. The square has to be occupied, because the piece pointer is dereferenced
// unchecked.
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
    // The slot is cast to int because an 8-bit value would be printed as a character.
    EXPECT_EQ(piece.activity->mobility, expected) << "slot " << int(piece.slot);
  }
  // Both sides have the same mobilities here, so the total is expected to be 0.
  EXPECT_EQ(plyRecords[0].E_mob, 0);
}

TEST_F(BoardTest, RooksOnOpenFilesAndSeventhRankGetTheirTowerBonus) {
  struct Case {
    const char* fen;
    // Both entries are checked against the same bonus, so a position with a single rook names it
    // twice.
    const char* rooks[2];
    int tower;
  };
  // One rook alone on an open file gets 5, and two sharing it get 6 each. An enemy pawn on a7 is
  // enough to bring both down to 0.
  for (const Case& c : {Case{"4k3/8/8/8/8/R7/8/R3K3 w - - 0 1", {"a1", "a3"}, 6},
                        Case{"4k3/p7/8/8/8/R7/8/R3K3 w - - 0 1", {"a1", "a3"}, 0},
                        Case{"4k3/R5R1/8/8/8/8/8/4K3 w - - 0 1", {"a7", "g7"}, 10},
                        Case{"4k3/8/8/8/8/8/8/R3K3 w - - 0 1", {"a1", "a1"}, 5}}) {
    setUpFen(c.fen);
    for (const char* rook : c.rooks)
      EXPECT_EQ(pieceOn(rook).activity->tower, c.tower) << c.fen << " " << rook;
  }
}

// From a1 the pawn on f6 leaves b2 to e5, four squares, which count as 0. With the pawn on g7
// there are five, and the full 5 is kept, not just the excess.
TEST_F(BoardTest, BishopMobilityBelowFiveCountsNothing) {
  setUpFen("4k3/8/5P2/8/8/8/8/B3K3 w - - 0 1");
  EXPECT_EQ(pieceOn("a1").activity->mobility, 0);
  setUpFen("4k3/6P1/8/8/8/8/8/B3K3 w - - 0 1");
  EXPECT_EQ(pieceOn("a1").activity->mobility, 5);
}

TEST_F(BoardTest, DevelopmentCountsOnlyInTheOpeningPhase) {
  setUpFen("4k3/8/8/8/8/8/8/1N2K3 w - - 0 1");
  // Guards the two zeros below: they show the effect of the phase only if it is really past the
  // opening.
  ASSERT_GT(plyRecords[0].phase, 0);
  EXPECT_EQ(plyRecords[0].E_developpement, 0);
  EXPECT_EQ(pieceOn("b1").activity->development, 0);
  board_test::setUpStandard();
  EXPECT_EQ(pieceOn("b1").activity->development, -2);  // white knight on its back rank
  EXPECT_EQ(pieceOn("b8").activity->development, 2);
  // White's undeveloped pieces count negative and Black's positive. The size depends on the pawn:
  // 2 for the one on e2, 1 for the one on c7.
  EXPECT_EQ(pieceOn("e2").activity->development, -2);
  EXPECT_EQ(pieceOn("c7").activity->development, 1);
}

TEST_F(BoardTest, ActivityRecordsCountThreatsAttacksAndExposure) {
  setUpFen("4k3/8/2q1r3/1b3p2/3N4/8/5PPP/6K1 w - - 0 1");
  const PieceActivity& knight = *pieceOn("d4").activity;
  // Four empty squares plus four captures.
  EXPECT_EQ(knight.mobility, 8);
  EXPECT_EQ(knight.force, 2);  // queen and rook
  EXPECT_EQ(knight.forkSquare[0], sq("e6"));
  EXPECT_EQ(knight.forkSquare[1], sq("c6"));
  EXPECT_EQ(knight.forkMask, squareBit(sq("e6")) | squareBit(sq("c6")));
  // Only the empty target squares are in this mask; the four captures are left out.
  EXPECT_EQ(knight.moveMask,
            squareBit(sq("f3")) | squareBit(sq("e2")) | squareBit(sq("c2")) | squareBit(sq("b3")));
  // The comparison goes index by index, so the order of the attacked list is fixed too, and -1
  // closes it.
  const int8_t attacked[] = {pieceOn("e6").slot, pieceOn("f5").slot, pieceOn("b5").slot, pieceOn("c6").slot};
  for (int i = 0; i < 4; ++i) EXPECT_EQ(knight.attacked[i], attacked[i]) << i;
  EXPECT_EQ(knight.attacked[4], -1);
  EXPECT_EQ(plyRecords[0].E_force[WHITE], 2);
  // The king on g1 behind its pawns: only the file towards e1 and d1 is open.
  EXPECT_EQ(plyRecords[0].kingDiagExposure[WHITE], 0);
  EXPECT_EQ(plyRecords[0].kingLineExposure[WHITE], 2);

  setUpFen("4k3/8/8/3n1p2/4P3/8/8/4K3 w - - 0 1");
  const PieceActivity& pawn = *pieceOn("e4").activity;
  EXPECT_EQ(pawn.attacked[0], pieceOn("d5").slot);
  EXPECT_EQ(pawn.attacked[1], pieceOn("f5").slot);
  EXPECT_EQ(pawn.force, 1);  // the knight, not the pawn
  // The step to e5 and the captures on d5 and f5.
  EXPECT_EQ(pawn.mobility, 3);
}

TEST_F(BoardTest, EnPassantRecordsAreUsableWithoutADoubleStep) {
  setUpFen("4k3/8/8/4P3/8/8/8/4K3 w - - 0 1");
  int enPassant = 0;
  const PieceEntry& pawn = pieceOn("e5");
  for (const MoveRecord* m = pawn.activity->lists; m->from != LIST_END_SQUARE; ++m) {
    if (m->special != EN_PASSANT) continue;
    ++enPassant;
    EXPECT_EQ(m->usable, 1);
    EXPECT_EQ(m->mover, pawn.slot);
  }
  EXPECT_EQ(enPassant, 2);
  // The records for d6 and f6 stay usable, yet neither capture is legal: whether a double step was
  // just played is judged later, by the legality test.
  EXPECT_EQ(board_test::legalMoveTexts(),
            (std::vector<std::string>{"e1d1", "e1d2", "e1e2", "e1f1", "e1f2", "e5e6"}));
}

}  // namespace
