// The engine's turn: what the driver makes of a book move.
#include <gtest/gtest.h>

#include "board/state.h"
#include "records/book.h"
#include "search/driver.h"
#include "search/state.h"

namespace {

// The book's move becomes the turn's result with no reply expected and no score.
TEST(BookTurn, TheBookMoveIsPlayedWithoutReplyOrScore) {
  board::MoveRecord record{};
  const board::MoveEntry move{board::KIND_PLAYED, 12, 0, board::NO_SLOT, &record};
  search::ponderMove.kind = 0;
  search::lastScore = search::prevIterScore = 1234;
  search::searchResult = 3;
  search::takeBookMove(move);
  EXPECT_EQ(search::bestMove.move, &record);
  EXPECT_EQ(search::bestMove.mover, 12);
  EXPECT_EQ(search::ponderMove.kind, records::NO_REPLY_KIND);
  EXPECT_EQ(search::lastScore, 0);
  EXPECT_EQ(search::prevIterScore, 0);
  EXPECT_EQ(search::searchResult, 0);
}

}  // namespace
