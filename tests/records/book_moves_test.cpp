/*
 * Checks the book's move list and the texts of its moves on the real board. The fixture sets up
 * the standard position; each move it plays goes to the board, then into the game record, and the
 * list is prepared anew. Tests read that list or call the probe and the random first move on the
 * position reached. Board, list and best move are global, so the list must be prepared after the
 * position changes.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "base/random.h"
#include "board/board_support.h"
#include "board/init.h"
#include "board/play.h"
#include "board/setup.h"
#include "records/book.h"
#include "records/book_test_support.h"
#include "search/state.h"
#include "support/capture.h"

namespace {

using records_test::GameFixture;

// The list ends at the first null pointer or at its full length. Sorting makes the comparisons
// independent of the listing order.
std::vector<std::string> listedTexts() {
  std::vector<std::string> texts;
  for (int i = 0; i < records::BOOK_MAX_MOVES && records::bookMoveList[i] != nullptr; ++i) {
    texts.emplace_back(records::bookMoveText[i]);
  }
  std::sort(texts.begin(), texts.end());
  return texts;
}

// The real position: the standard start set up, moves played as game moves and recorded as the
// position command records them, the book's moves prepared after each.
class BookMoves : public testing::Test {
 protected:
  static void SetUpTestSuite() { board::initBoardTables(); }
  // ownBookActive is set before the position because the first test reads the texts straight away,
  // with no call of its own to prepare them.
  void SetUp() override {
    records::resetBookPlay();
    records::ownBookActive = 1;
    board_test::setUpStandard();
  }
  void TearDown() override { records::freeBook(); }

  // A failed assertion returns from play only, not from the test, but it keeps a refused move out
  // of the record.
  void play(const std::string& coordinates) {
    ASSERT_TRUE(board_test::playGameMove(coordinates)) << coordinates;
    game.recordBoardMove();
  }

  GameFixture game;
};

TEST_F(BookMoves, ListsTheLegalMovesOfTheStartWithTheirTexts) {
  const std::vector<std::string> expected = {"Na3", "Nc3", "Nf3", "Nh3", "a3", "a4", "b3",
                                             "b4",  "c3",  "c4",  "d3",  "d4", "e3", "e4",
                                             "f3",  "f4",  "g3",  "g4",  "h3", "h4"};
  EXPECT_EQ(listedTexts(), expected);
  records::ownBookActive = 0;
  records::prepareBookMoves();
  EXPECT_EQ(listedTexts(), std::vector<std::string>(20, ""));  // listed, but without texts
}

TEST_F(BookMoves, WritesCastlingEnPassantAndPromotionTexts) {
  for (const char* move : {"e2e4", "a7a6", "e4e5", "d7d5"}) play(move);
  std::vector<std::string> texts = listedTexts();
  EXPECT_EQ(std::count(texts.begin(), texts.end(), "ed"), 1);  // e5xd6 en passant
  EXPECT_EQ(std::count(texts.begin(), texts.end(), "d6"), 0);

  // A book line writing the capture as exd6 is followed through it.
  records_test::setBook("[x]\ne4 a6 e5 d5 exd6 cxd6\n");
  // The best move holds a pointer to a move, so its text is read before play prepares the list
  // again.
  testing_support::captureStdout([] { EXPECT_EQ(records::probeBook(search::bestMove), 1); });
  EXPECT_EQ(board::moveText(*search::bestMove.move), "e5d6");
  play("e5d6");
  EXPECT_STREQ(game.record[5].moveText, "ed");
  records::Candidate candidates[records::BOOK_MAX_CANDIDATES];
  ASSERT_EQ(records::scanBook(candidates), 1);
  EXPECT_STREQ(candidates[0].text, "cd6");

  // The b7 pawn can step to b8 or take the rook on a8, and each promotion piece is an entry of its
  // own.
  board_test::setUpFen("r3k2r/1P6/8/8/8/8/8/4K3 w kq - 0 30");
  records::prepareBookMoves();
  texts = listedTexts();
  for (const char* text : {"b8=Q", "b8=N", "bxa8=Q", "bxa8=R"}) {
    EXPECT_EQ(std::count(texts.begin(), texts.end(), text), 1) << text;
  }
  board_test::setUpFen("r3k2r/8/8/8/8/8/8/4K3 b kq - 0 30");
  records::prepareBookMoves();
  texts = listedTexts();
  EXPECT_EQ(std::count(texts.begin(), texts.end(), "o-o"), 1);
  EXPECT_EQ(std::count(texts.begin(), texts.end(), "o-o-o"), 1);
}

TEST_F(BookMoves, TheRandomFirstMoveDrawsAmongFourTexts) {
  constexpr int DRAWS = 20000;
  std::vector<std::string> texts = {"e2e4", "d2d4", "g1f3", "c2c4"};
  int chosen[4] = {};
  base::seedRandom(777);
  for (int draw = 0; draw < DRAWS; ++draw) {
    search::bestMove = {};
    ASSERT_EQ(records::randomFirstMove(search::bestMove), 1);
    const std::string text = board::moveText(*search::bestMove.move);
    const auto found = std::find(texts.begin(), texts.end(), text);
    ASSERT_NE(found, texts.end()) << text;
    ++chosen[found - texts.begin()];
  }
  const double expected[] = {0.31, 0.30, 0.30, 0.09};  // r = 0..30, 31..60, 61..90, 91..100
  // With 20000 draws a share near 0.3 has a standard error of about 0.0033, so 0.015 allows for
  // more than four.
  for (int i = 0; i < 4; ++i) EXPECT_NEAR(chosen[i] / double(DRAWS), expected[i], 0.015) << i;
  EXPECT_EQ(search::bestMove.kind, board::KIND_PLAYED);
  EXPECT_EQ(search::bestMove.capSlot, board::NO_SLOT);
  EXPECT_EQ(search::bestMove.mover, board::board[search::bestMove.move->from].slot);
  EXPECT_EQ(records::bookMovePlayed, 0);  // not a book move for the learning

  play("e2e4");
  EXPECT_EQ(records::randomFirstMove(search::bestMove), 0);
  // This is the standard position again, but coming from a FEN it counts as set up.
  board_test::setUpFen("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1");
  records::prepareBookMoves();
  EXPECT_EQ(records::randomFirstMove(search::bestMove), 0);  // a set-up game is not the book's
}

}  // namespace
