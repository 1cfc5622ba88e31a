// Position keys on real positions: transpositions, what the key tells apart, and make/unmake.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "board/board_support.h"
#include "board/fen.h"
#include "board/keys.h"
#include "board/setup.h"
#include "hash/hash.h"
#include "search/state.h"
#include "support/capture.h"

namespace {

using Moves = std::vector<std::string>;

class PositionKey : public board_test::BoardTest {
 protected:
  static void SetUpTestSuite() {
    board_test::BoardTest::SetUpTestSuite();
    testing_support::captureStdout([] { hash::sizeHashTables(1, 1); });
  }
  static void TearDownTestSuite() { hash::freeHashTables(); }

  // Key of the game position reached from the FEN (or the standard start) by the game moves.
  static uint64_t keyAfter(const std::string& fen, const Moves& moves) {
    if (fen.empty()) {
      board_test::setUpStandard();
    } else {
      board_test::setUpFen(fen);
    }
    for (const std::string& move : moves) {
      EXPECT_TRUE(board_test::playGameMove(move)) << move;
    }
    return hash::positionKey(search::nullMode);
  }

  // Key of the position just reached in a search line, as the search takes it: after the make,
  // before the next ply is entered (so the double step's epBit of the parent ply counts).
  static uint64_t searchKey() {
    --board::searchPly;
    const uint64_t key = hash::positionKey(search::nullMode);
    ++board::searchPly;
    return key;
  }
};

struct Transposition {
  const char* what;
  const char* fen;   // empty for the standard start
  Moves first, second;
};

TEST_F(PositionKey, TranspositionsShareAKey) {
  const Transposition cases[] = {
      {"knights", "", {"g1f3", "g8f6", "b1c3", "b8c6"}, {"b1c3", "b8c6", "g1f3", "g8f6"}},
      {"both sides castled",
       "",
       {"e2e4", "e7e5", "g1f3", "g8f6", "f1c4", "f8c5", "e1g1", "e8g8"},
       {"g1f3", "g8f6", "e2e4", "e7e5", "f1e2", "f8e7", "e2c4", "e7c5", "e1g1", "e8g8"}},
      {"double step without a pawn beside", "4k3/8/8/8/8/8/4P3/4K3 w - - 0 1", {"e2e3", "e8d8", "e3e4"},
       {"e1d1", "e8d8", "d1d2", "d8e8", "d2e1", "e8d8", "e2e4"}},
      {"promotions", "4k3/P7/8/8/8/8/7p/4K3 w - - 0 1", {"a7a8q", "e8e7", "e1e2", "h2h1q"},
       {"e1e2", "h2h1q", "a7a8q", "e8e7"}},
  };
  for (const Transposition& c : cases) {
    const uint64_t first = keyAfter(c.fen, c.first);
    const uint64_t second = keyAfter(c.fen, c.second);
    EXPECT_NE(first, 0u) << c.what;
    EXPECT_EQ(first, second) << c.what;
  }
}

struct Apart {
  const char* what;
  const char* fen;
  Moves moves;
  const char* otherFen;
  Moves otherMoves;
};

TEST_F(PositionKey, SameBoardOtherStateGivesAnotherKey) {
  const Apart cases[] = {
      {"king-side rights lost by rook moves", "", {"g1f3", "g8f6", "h1g1", "h8g8", "g1h1", "g8h8"}, "",
       {"g1f3", "g8f6", "f3g1", "f6g8", "g1f3", "g8f6"}},
      {"white castled, not just moved", "", {"e2e4", "e7e5", "g1f3", "b8c6", "f1c4", "g8f6", "e1g1"},
       "r1bqkb1r/pppp1ppp/2n2n2/4p3/2B1P3/5N2/PPPP1PPP/RNBQ1RK1 b kq - 5 4", {}},
      {"rights in the FEN", "r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1", {}, "r3k2r/8/8/8/8/8/8/R3K2R w Kkq - 0 1", {}},
      {"en passant open", "4k3/8/8/8/3p4/8/4P3/4K3 w - - 0 1", {"e2e4"}, "4k3/8/8/8/3pP3/8/8/4K3 b - - 0 1", {}},
      {"side to move", "4k3/8/8/8/8/8/4P3/4K3 w - - 0 1", {}, "4k3/8/8/8/8/8/4P3/4K3 b - - 0 1", {}},
  };
  for (const Apart& c : cases) {
    EXPECT_NE(keyAfter(c.fen, c.moves), keyAfter(c.otherFen, c.otherMoves)) << c.what;
  }

  // The same within a search line, where the rights live in the records of the plies.
  uint64_t lineKeys[2];
  const Moves lines[2] = {{"g1f3", "g8f6", "h1g1", "h8g8", "g1h1", "g8h8"}, {"g1f3", "g8f6", "f3g1", "f6g8", "g1f3", "g8f6"}};
  for (int i = 0; i < 2; ++i) {
    board_test::setUpStandard();
    board_test::SearchLine search;
    for (const std::string& move : lines[i]) ASSERT_TRUE(search.play(move)) << move;
    lineKeys[i] = searchKey();
  }
  EXPECT_NE(lineKeys[0], lineKeys[1]);

  const uint64_t plain = keyAfter("", {});
  search::nullMode = 2;
  EXPECT_EQ(hash::positionKey(search::nullMode), plain ^ board::nullKeys[0] ^ board::nullKeys[2]);
  search::nullMode = 0;
}

// After every game move the key equals the key of the same position set up afresh from its FEN.
TEST_F(PositionKey, GameMovesGiveTheKeyOfAFreshSetUp) {
  struct Game {
    const char* what;
    const char* fen;
    Moves moves;
  };
  const Game games[] = {
      {"en passant opened, then taken", "", {"e2e4", "a7a6", "e4e5", "d7d5", "e5d6"}},
      {"promotion to a knight taking a rook", "r3k3/1P6/8/8/8/8/8/4K3 w q - 0 1", {"b7a8n", "e8d7"}},
      {"promotion to a queen taking a rook with check", "4k3/8/8/8/8/8/p7/4K2R b K - 0 1", {"a2a1q", "e1e2", "a1h1"}},
  };
  for (const Game& game : games) {
    for (size_t played = 1; played <= game.moves.size(); ++played) {
      const uint64_t key = keyAfter(game.fen, Moves(game.moves.begin(), game.moves.begin() + played));
      const std::string fen = board::positionFen();
      EXPECT_EQ(keyAfter(fen, {}), key) << game.what << ": " << fen;
    }
  }
}

// A search line through en passant, both castlings and a promotion, taken back and played again:
// the board, the piece list and the side to move come back, so every key comes back.
TEST_F(PositionKey, MakeAndUnmakeRestoreTheKey) {
  const uint64_t game = keyAfter("r3k2r/1P3p2/8/8/3p4/8/4PP2/R3K2R w KQkq - 0 1", {});
  const Moves line = {"e2e4", "d4e3", "e1g1", "e8g8", "b7a8q", "f8a8"};
  board_test::SearchLine search;
  std::vector<uint64_t> keys;
  for (const std::string& move : line) {
    ASSERT_TRUE(search.play(move)) << move;
    keys.push_back(searchKey());
  }
  for (size_t i = 1; i < keys.size(); ++i) EXPECT_NE(keys[i], keys[i - 1]) << line[i];

  while (search.length() > 1) search.takeBack();
  EXPECT_EQ(searchKey(), keys[0]);
  for (size_t i = 1; i < line.size(); ++i) {
    ASSERT_TRUE(search.play(line[i])) << line[i];
    EXPECT_EQ(searchKey(), keys[i]) << line[i];
  }
  while (search.length() > 0) search.takeBack();
  board::searchPly = 0;
  EXPECT_EQ(hash::positionKey(search::nullMode), game);
}

}  // namespace
