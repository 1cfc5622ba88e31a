// The game's move lookup and the irreversible-move test every path of play shares.
#include <gtest/gtest.h>

#include "board/game.h"
#include "board/play.h"
#include "board/squares.h"
#include "board/state.h"
#include "board_support.h"

namespace {

using namespace board;
using board_test::BoardTest;
using board_test::sq;

// Checks the two helpers for game moves: the test that tells irreversible moves from reversible
// ones by letter, special code and captured letter, and the lookup that turns squares and a
// promotion letter into a move of the current position.
TEST(GameMoves, IrreversibleMovesArePawnMovesPromotionsAndCaptures) {
  struct Case {
    uint8_t letter;
    int8_t special;
    uint8_t capLetter;
    bool irreversible;
  };
  // Both 0 and NO_SLOT in the captured letter mean that nothing was taken.
  for (const Case& c : {Case{PAWN, SPECIAL_NONE, 0, true}, Case{KNIGHT, SPECIAL_NONE, 0, false},
                        Case{KNIGHT, SPECIAL_NONE, uint8_t(NO_SLOT), false}, Case{KNIGHT, SPECIAL_NONE, BISHOP, true},
                        Case{QUEEN, PROMOTION, 0, true}, Case{KING, CASTLE_WHITE_KING, 0, false},
                        Case{ROOK, SPECIAL_NONE, PAWN, true}}) {
    EXPECT_EQ(isIrreversible(c.letter, c.special, c.capLetter), c.irreversible)
        << int(c.letter) << " " << int(c.special) << " " << int(c.capLetter);
  }
}

TEST_F(BoardTest, TheGameMoveIsFoundBySquaresAndPromotionOnly) {
  board_test::setUpFen("4k3/1P6/8/8/8/8/8/4K3 w - - 0 1");
  MoveEntry found{};
  // Four promotions share b7 and b8, so only the letter can pick the rook.
  ASSERT_TRUE(findGameMove(int8_t(sq("b7")), int8_t(sq("b8")), ROOK, found));
  EXPECT_EQ(moveText(found), "b7b8r");
  EXPECT_FALSE(findGameMove(int8_t(sq("b7")), int8_t(sq("b8")), 0, found)) << "a promotion needs its letter";
  EXPECT_FALSE(findGameMove(int8_t(sq("e1")), int8_t(sq("e3")), 0, found));
  // This entry has no move record behind it, so the lookup must refuse it without reading squares
  // through the null pointer.
  const MoveEntry none{KIND_PLAYED, 0, 0, NO_SLOT, nullptr};
  EXPECT_FALSE(findGameMove(none, found));
}

}  // namespace
