// Piece-square tables: their copies in the square records, the castled pawn shelters and the
// endgame switch.
#include "board/pst.h"

#include <gtest/gtest.h>

#include <string>

#include "board/state.h"
#include "board_support.h"
#include "board/game.h"

namespace {

using namespace board;
using board_test::BoardTest;
using board_test::sq;
using board_test::setUpFen;

constexpr int WHITE_PAWN_COLUMN = 0, BLACK_KNIGHT_COLUMN = 3, WHITE_BISHOP_COLUMN = 4,
              WHITE_KNIGHT_COLUMN = 2;

TEST_F(BoardTest, SquareRecordsHoldSignedTableValues) {
  EXPECT_EQ(pstValue(KNIGHT, -1, int8_t(sq("b8"))), -70);  // relative rank 1 for black is rank 8
  EXPECT_EQ(board::board[sq("b8")].pst[BLACK_KNIGHT_COLUMN], 70);
  EXPECT_EQ(board::board[sq("c1")].pst[WHITE_BISHOP_COLUMN], -50);
  EXPECT_EQ(pstValue(QUEEN, 1, int8_t(sq("d4"))), 0);
}

TEST_F(BoardTest, CastlingKingSideRebuildsThePawnShelter) {
  setUpFen("r3k2r/pppppppp/8/8/8/8/PPPPPPPP/R3K2R w KQkq - 0 1");
  ASSERT_TRUE(board_test::playGameMove("e1g1"));
  updateTables();
  EXPECT_EQ(tablesCastleSum[WHITE], CASTLED_KING_SIDE);
  for (const char* square : {"f2", "g2", "h2"}) EXPECT_EQ(pstValue(PAWN, 1, int8_t(sq(square))), 1) << square;
  EXPECT_EQ(pstValue(PAWN, 1, int8_t(sq("g4"))), -50);
  EXPECT_EQ(board::board[sq("g4")].pst[WHITE_PAWN_COLUMN], -50);
  // Black may still castle king side: its f, g and h files keep the shelter rows.
  EXPECT_EQ(pstValue(PAWN, -1, int8_t(sq("g5"))), -50);
  ASSERT_TRUE(board_test::playGameMove("h8g8"));  // the right is gone without castling
  updateTables();
  EXPECT_EQ(pstValue(PAWN, -1, int8_t(sq("g5"))), 10);
  EXPECT_EQ(board_test::sumErrors(plyRecords[0], true), "");
}

TEST_F(BoardTest, EndgameSwitchComesWithThePhaseOrAtGamePlyEighty) {
  setUpFen("4k3/pppp4/8/8/8/8/PPPP4/RN2K3 w - - 0 1");
  ASSERT_GT(plyRecords[0].phase, 0);
  updateTables();
  EXPECT_EQ(endgameTables, 1);
  EXPECT_EQ(pstValue(BISHOP, 1, int8_t(sq("e2"))), 0);
  EXPECT_EQ(pstValue(ROOK, 1, int8_t(sq("e1"))), 0);
  EXPECT_EQ(pstValue(KNIGHT, 1, int8_t(sq("e4"))), 50);
  EXPECT_EQ(pstValue(PAWN, 1, int8_t(sq("d2"))), 1);
  EXPECT_EQ(pstValue(PAWN, 1, int8_t(sq("d3"))), 20);
  // Full material, but the set-up position stands at game ply 80.
  setUpFen("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 41");
  ASSERT_EQ(plyRecords[0].phase, 0);
  EXPECT_EQ(endgameTables, 0);
  updateTables();
  EXPECT_EQ(endgameTables, 1);
  EXPECT_EQ(pstValue(PAWN, 1, int8_t(sq("d2"))), 1);
  EXPECT_EQ(board::board[sq("d3")].pst[WHITE_PAWN_COLUMN], 20);
  EXPECT_EQ(board::board[sq("g1")].pst[WHITE_KNIGHT_COLUMN], -20);
  EXPECT_EQ(board_test::sumErrors(plyRecords[0], true), "");
  EXPECT_EQ(plyRecords[1].E_position, plyRecords[0].E_position);
}

// Every record's gains are the table differences of its letter; the special records too.
std::string staleGains() {
  for (int32_t i = 0; i < moveTableCount; ++i) {
    const MoveRecord& record = moveTable[i];
    if (record.from == LIST_END_SQUARE) continue;
    const int white = pstValue(record.letter, 1, record.to) - pstValue(record.letter, 1, record.from);
    const int black = pstValue(record.letter, -1, record.to) - pstValue(record.letter, -1, record.from);
    if (pstGainOf(record, WHITE) != white || pstGainOf(record, BLACK) != black) {
      return "record " + std::to_string(i) + " from " + std::to_string(record.from) + " to " +
             std::to_string(record.to);
    }
  }
  return "";
}

// The gains are filled again only when the tables differ from the last fill: the set-ups here
// change them (castled shelter, endgame tables) and change them back.
TEST_F(BoardTest, MoveGainsFollowEveryChangeOfTheTables) {
  EXPECT_EQ(staleGains(), "");
  setUpFen("r3k2r/pppppppp/8/8/8/8/PPPPPPPP/R3K2R w KQkq - 0 1");
  EXPECT_EQ(staleGains(), "");
  ASSERT_TRUE(board_test::playGameMove("e1g1"));
  updateTables();
  EXPECT_EQ(staleGains(), "");
  setUpFen("4k3/pppp4/8/8/8/8/PPPP4/RN2K3 w - - 0 1");
  updateTables();
  ASSERT_EQ(endgameTables, 1);
  EXPECT_EQ(staleGains(), "");
  setUpFen("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1");
  EXPECT_EQ(staleGains(), "");
}

}  // namespace
