// The pawn key foreseen for a move: the key the pawn structure asks for once the move is made.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "board/board_support.h"
#include "board/keys.h"
#include "eval/pawns.h"

namespace {

using PawnKeyAfter = board_test::BoardTest;

// Moves that change only the pawns, from either side: the foreseen key is the child's key.
TEST_F(PawnKeyAfter, IsTheKeyOnceThePawnMoveIsMade) {
  const struct {
    const char* what;
    const char* fen;
    const char* move;
  } cases[] = {
      {"double step", "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", "e2e4"},
      {"single step of Black", "rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq e3 0 1", "h7h6"},
      {"pawn takes pawn", "rnbqkbnr/ppp1pppp/8/3p4/4P3/8/PPPP1PPP/RNBQKBNR w KQkq d6 0 2", "e4d5"},
      {"knight takes pawn", "rnbqkbnr/ppp1pppp/8/3p4/8/2N5/PPPPPPPP/R1BQKBNR w KQkq - 0 2", "c3d5"},
      {"en passant by White", "4k3/8/8/3pP3/8/8/8/4K3 w - d6 0 1", "e5d6"},
      {"en passant by Black", "4k3/8/8/8/3pP3/8/8/4K3 b - e3 0 1", "d4e3"},
  };
  board::generateKeys();
  for (const auto& c : cases) {
    board_test::setUpFen(c.fen);
    board_test::SearchLine line;
    ASSERT_TRUE(line.play(c.move)) << c.what;
    const board::MoveRecord& move = *line.lastMove().move;
    line.takeBack();
    const uint64_t before = eval::pawnKey();
    const uint64_t foreseen = eval::pawnKeyAfter(move);
    ASSERT_TRUE(line.play(c.move)) << c.what;
    EXPECT_NE(foreseen, before) << c.what;
    EXPECT_EQ(foreseen, eval::pawnKey()) << c.what;
    line.takeBack();
  }
}

}  // namespace
