// Square records, piece attributes and the standard position as set up.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "board/init.h"
#include "board/state.h"
#include "board_support.h"
#include "support/capture.h"

namespace {

using namespace board;
using board_test::BoardTest;

// A square number is 10 * file + rank, so 11 is a1 and 88 is h8. The bit runs up each file in
// turn, 8 * (file - 1) + (rank - 1): square 55 gives 8 * 4 + 4 = 36.
TEST_F(BoardTest, SquareRecordsCarryTheirCoordinates) {
  struct Case {
    int square;
    int bit, diag, antiDiag;
  };
  for (const Case& c :
       {Case{11, 0, 0, 0}, Case{88, 63, 14, 0}, Case{18, 7, 7, 7}, Case{81, 56, 7, 14}, Case{55, 36, 8, 0}}) {
    // The array shares its name with the namespace, so after the using directive a bare board
    // would be ambiguous and has to be qualified.
    const SquareRecord& s = board::board[c.square];
    EXPECT_EQ(s.square, c.square);
    EXPECT_EQ(s.file, c.square / 10);
    EXPECT_EQ(s.rank, c.square % 10);
    EXPECT_EQ(s.bit, c.bit) << c.square;
    EXPECT_EQ(s.diag, c.diag) << c.square;
    EXPECT_EQ(s.antiDiag, c.antiDiag) << c.square;
  }
  // A file or rank digit of 0 or 9 marks a border cell; 19 and 20 are neighbours in number but lie
  // beyond opposite ends of two files.
  for (int border : {0, 10, 19, 20, 89, 90, 99})
    EXPECT_EQ(board::board[border].occupant, OFF_BOARD) << border;
  // -9 is the bit formula at file 0, rank 0: 8 * -1 - 1. It is no usable bit index.
  EXPECT_EQ(board::board[0].bit, -9);
  // Every playable square's diag and antiDiag equal f + r - 2 and the anti-diagonal index.
  for (int f = 1; f <= 8; ++f) {
    for (int r = 1; r <= 8; ++r) {
      const SquareRecord& s = board::board[10 * f + r];
      EXPECT_EQ(s.diag, f + r - 2);
      // The two branches cannot collide: r >= f yields 0 to 7, and f > r yields 8 to 14, as with
      // h1: 8 - 1 + 7 = 14.
      EXPECT_EQ(s.antiDiag, r >= f ? r - f : f - r + 7);
    }
  }
}

TEST_F(BoardTest, PieceAttributesFollowLetterAndColour) {
  PieceEntry rook{};
  rook.letter = ROOK;
  rook.colour = -1;
  ASSERT_TRUE(setPieceAttributes(rook));
  // The colour's sign goes into the value, so black pieces count negative.
  EXPECT_EQ(rook.value, -50000);
  EXPECT_EQ(rook.kind, KIND_ROOK);
  EXPECT_EQ(rook.pstColumn, 7);
  EXPECT_EQ(rook.dirCount, 4);
  PieceEntry king{};
  king.letter = KING;
  king.colour = 1;
  ASSERT_TRUE(setPieceAttributes(king));
  EXPECT_EQ(king.value, 500000);
  EXPECT_EQ(king.kind, KIND_WHITE_KING);
  EXPECT_EQ(king.pstColumn, 10);
  // All king steps share one direction slot, while a rook has one slot per ray.
  EXPECT_EQ(king.dirCount, 1);

  // Copying a filled entry gives the refused call known values to preserve, checked at the end.
  PieceEntry odd = king;
  odd.letter = 'Z';
  const std::string sent = testing_support::captureStdout([&] { EXPECT_FALSE(setPieceAttributes(odd)); });
  // Searching backwards from position 0 can match only at the start, which makes this a prefix
  // test.
  EXPECT_EQ(sent.rfind("info string Erreur I_002 : ", 0), 0u) << sent;
  EXPECT_EQ(odd.value, 500000);
  EXPECT_EQ(odd.kind, KIND_WHITE_KING);
}

TEST_F(BoardTest, StandardPositionTakesItsSlotsAndSums) {
  const char* white[16] = {"a1", "a2", "b1", "b2", "c1", "c2", "d1", "d2",
                           "e1", "e2", "f1", "f2", "g1", "g2", "h1", "h2"};
  const char* black[16] = {"a7", "a8", "b7", "b8", "c7", "c8", "d7", "d8",
                           "e7", "e8", "f7", "f8", "g7", "g8", "h7", "h8"};
  // Slots go file by file with the lower rank first, white from 0 and black from 16. White's piece
  // therefore precedes its pawn, whereas black's pawn precedes its piece: a7 is 16 and a8 is 17.
  for (int i = 0; i < 16; ++i) {
    for (const auto& [slot, name] : {std::pair{i, white[i]}, std::pair{16 + i, black[i]}}) {
      const int square = board_test::sq(name);
      EXPECT_EQ(pieceList[slot].square, square) << "slot " << slot;
      EXPECT_EQ(board::board[square].slot, slot);
      EXPECT_EQ(board::board[square].piece, &pieceList[slot]);
    }
  }
  // The e8 king is tenth in black's list, 16 + 9 = 25; e1 is ninth in white's, slot 8.
  EXPECT_EQ(kingIndex[BLACK], 25);
  EXPECT_EQ(kingIndex[WHITE], 8);
  const PlyRecord& root = plyRecords[0];
  EXPECT_EQ(root.E_materiel, 0);
  for (int side : {BLACK, WHITE}) {
    // Neither pawns nor the king enter this sum, which comes to 325000 a side.
    EXPECT_EQ(root.E_materiel_pieces[side], 2 * 32000 + 2 * 33000 + 2 * 50000 + 95000);
    EXPECT_EQ(root.E_materiel_pions[side], 8 * 10000);
    EXPECT_EQ(root.E_materiel_dames[side], 95000);
    EXPECT_EQ(root.E_materiel_tours[side], 100000);
    EXPECT_EQ(root.castleSum[side], 3);
  }
  EXPECT_EQ(root.phase, 0);
  EXPECT_EQ(sideToMove, WHITE);
  EXPECT_EQ(searchPly, 0);
  // The set-up must leave ply 1 with the same record as the root.
  EXPECT_EQ(board_test::plyRecordDump(plyRecords[1]), board_test::plyRecordDump(root));
  EXPECT_EQ(board_test::sumErrors(root, true), "");
}

TEST_F(BoardTest, SecondTableBuildChangesNothing) {
  const MoveRecord* table = moveTable;
  const int32_t count = moveTableCount;
  initBoardTables();
  // A new address would strand pointers into the first table, and a higher count would mean lists
  // had been appended twice.
  EXPECT_EQ(moveTable, table);
  EXPECT_EQ(moveTableCount, count);
}

}  // namespace
