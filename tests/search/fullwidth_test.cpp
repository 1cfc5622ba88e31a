// The full-width search from the root: mates found with their distance, the root's result
// codes, the draws it sees, and the game position left as it was found.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "board/board_support.h"
#include "board/game.h"
#include "board/play.h"
#include "hash/hash.h"
#include "search/root.h"
#include "search/root_fixture.h"
#include "search/search_support.h"
#include "search/state.h"

namespace {

using root_test::RootSearchTest;

class FullWidthTest : public RootSearchTest {};

// Mates verified with stockfish: the shortest mate and every first move that mates that fast.
struct MateCase {
  const char* fen;
  int moves;
  std::set<std::string> mating;
};

const MateCase MATES[] = {
    {"6k1/5ppp/8/8/8/8/8/R5K1 w - - 0 1", 1, {"a1a8"}},
    {"r5k1/8/8/8/8/8/5PPP/6K1 b - - 0 1", 1, {"a8a1"}},
    {"6rk/6pp/8/6N1/8/8/8/6K1 w - - 0 1", 1, {"g5f7"}},
    {"8/8/8/8/8/6k1/4q3/6K1 b - - 0 1", 1, {"e2d1", "e2e1", "e2g2"}},
    {"r1bqkb1r/pppp1ppp/2n2n2/4p2Q/2B1P3/8/PPPP1PPP/RNB1K1NR w KQkq - 4 4", 1, {"h5f7"}},
    {"6k1/8/8/8/8/8/R7/1R4K1 w - - 0 1", 2, {"a2a7", "b1b7"}},
    {"1r4k1/r7/8/8/8/8/8/6K1 b - - 0 1", 2, {"a7a2", "b8b2"}},
    {"7k/8/5K2/8/8/8/8/R7 w - - 0 1", 2, {"f6f7", "f6g6"}},
    {"k7/8/2K5/8/8/1R6/8/8 w - - 0 1", 2, {"c6c7"}},
    {"1k6/8/2K5/8/8/8/8/7Q w - - 0 1", 2, {"h1a1", "h1h7"}},
    {"k7/2R5/2K5/8/8/8/8/8 w - - 0 1", 3, {"c6b5", "c6b6", "c6c5", "c7c8"}},
    {"k7/8/8/2K5/2R5/8/8/8 w - - 0 1", 3, {"c5b6"}},
    {"8/8/8/8/8/2k5/2r5/K7 b - - 0 1", 3, {"c2c1", "c3b3", "c3b4", "c3c4"}},
};

TEST_F(FullWidthTest, FindsMatesWithTheirDistanceAtTheDepthTheyNeed) {
  for (const MateCase& mate : MATES) {
    SCOPED_TRACE(mate.fen);
    ASSERT_NO_FATAL_FAILURE(root_test::setFen(mate.fen));
    root_test::goDepth(2 * mate.moves - 1);
    const root_test::RootResult result = root_test::search();
    EXPECT_EQ(search::scoreText(result.score), " score mate " + std::to_string(mate.moves));
    EXPECT_EQ(mate.mating.count(result.best), 1u) << result.best;
    // The pv line of the mate says so too.
    EXPECT_NE(result.output.find("score mate " + std::to_string(mate.moves) + " pv " + result.best),
              std::string::npos);
  }
}

TEST_F(FullWidthTest, MateSearchStopsOnceItsMateIsProvenAndIsHeldToItsDepth) {
  // A mate in one under "go mate 3" needs no second iteration.
  root_test::setFen("6rk/6pp/8/6N1/8/8/8/6K1 w - - 0 1");
  root_test::goMate(3);
  search::levelMax = 6;
  root_test::RootResult result = root_test::search();
  EXPECT_EQ(result.best, "g5f7");
  EXPECT_EQ(result.depth, 1);
  // A mate in three is not proven by "go mate 2", which ends at its third ply.
  root_test::setFen("k7/2R5/2K5/8/8/8/8/8 w - - 0 1");
  root_test::goMate(2);
  search::levelMax = 4;
  result = root_test::search();
  EXPECT_EQ(result.depth, 3);
  EXPECT_EQ(result.output.find("score mate"), std::string::npos);
  EXPECT_TRUE(root_test::isLegalInGame(result.best));
}

TEST_F(FullWidthTest, ResultCodesOfMatesAndOfPositionsWithoutAMove) {
  struct Case {
    const char* fen;
    uint32_t code;
    std::string best;
  } cases[] = {
      {"6k1/5ppp/8/8/8/8/8/R5K1 w - - 0 1", 1, "a1a8"},   // white mates at once
      {"r5k1/8/8/8/8/8/5PPP/6K1 b - - 0 1", 2, "a8a1"},   // black mates at once
      {"R5k1/5ppp/8/8/8/8/8/6K1 b - - 0 1", 3, "i"},      // black is mated
      {"7k/8/8/8/8/8/5PPP/r5K1 w - - 0 1", 4, "i"},       // white is mated
      {"k7/8/1Q6/8/8/8/8/7K b - - 0 1", 5, "j"},          // stalemate
      {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", 0, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.fen);
    ASSERT_NO_FATAL_FAILURE(root_test::setFen(c.fen));
    root_test::goDepth(3);
    const root_test::RootResult result = root_test::search();
    EXPECT_EQ(result.code, c.code);
    if (!c.best.empty()) {
      EXPECT_EQ(result.best, c.best);
    }
    // A mated or stalemated root has nothing to find deeper.
    if (c.code >= 3) {
      EXPECT_EQ(result.output.find("depth 2"), std::string::npos);
    }
  }
}

TEST_F(FullWidthTest, FiftyMoveRuleDrawsEveryQuietLineButAMateOnTheHundredthPlyStands) {
  // The ninety-ninth reversible ply was the last: a rook move mates on the hundredth.
  root_test::setFen("6k1/5ppp/8/8/8/8/8/R5K1 w - - 99 80");
  root_test::goDepth(3);
  root_test::RootResult result = root_test::search();
  EXPECT_EQ(result.best, "a1a8");
  EXPECT_EQ(search::scoreText(result.score), " score mate 1");
  // Without a mate, a rook up is worth nothing once every move draws.
  root_test::setFen("8/8/8/4k3/8/8/8/R3K3 w - - 99 80");
  result = root_test::search();
  EXPECT_EQ(result.score, 0);
}

TEST_F(FullWidthTest, ANodeWhoseEveryMoveIsSkippedUnderTheFullWindowIsNoMate) {
  // After a white king move black has two legal moves, both knight moves onto squares a white
  // pawn attacks: at its frontier the node skips both and searches nothing.
  ASSERT_NO_FATAL_FAILURE(root_test::setFen("n6k/3B4/3P4/P7/8/8/8/1B2K1R1 w - - 0 1"));
  board::MoveEntry kingMove{};
  board::searchPly = 0;
  ASSERT_TRUE(search_test::findLegal("e1d1", board::lastGameMove, kingMove));
  // The table starts the search at depth 2, the king move is the hint, and an aspiration window
  // far from every score sends the root to its full window.
  board::enterSearchRoot();
  board::sideToMove = int8_t(1 - board::sideToMove);
  const uint64_t flippedKey = hash::positionKey(search::nullMode);
  board::sideToMove = int8_t(1 - board::sideToMove);
  hash::ttStore(flippedKey, 100, 3, 0, 0, hash::BOUND_EXACT, kingMove);
  board::searchPly = 0;
  search::bestLine[1] = kingMove;
  search::lastScore = 123456;
  root_test::goDepth(2);
  const root_test::RootResult result = root_test::search();
  EXPECT_EQ(result.output.find("score mate"), std::string::npos) << result.output;
  EXPECT_LT(result.score, search::MATE_THRESHOLD);
}

TEST_F(FullWidthTest, InCheckAtItsFrontierANodeSearchesEveryEvasion) {
  // The rook checks along the first rank; only the knight can step between, onto a square the
  // pawn attacks, which a node out of check would skip at its frontier.
  ASSERT_NO_FATAL_FAILURE(root_test::setFen("7k/8/8/8/8/4N3/4p1PP/r6K w - - 0 1"));
  root_test::goDepth(1);
  const root_test::RootResult result = root_test::search();
  EXPECT_TRUE(result.best == "e3d1" || result.best == "e3f1") << result.best;
  EXPECT_NE(result.output.find(" pv " + result.best), std::string::npos);
  EXPECT_EQ(result.output.find("S_471"), std::string::npos);
}

TEST_F(FullWidthTest, SearchLeavesTheGamePositionAsItFoundIt) {
  const char* positions[] = {
      "startpos moves e2e4 e7e5 g1f3 b8c6 f1b5 a7a6",
      "startpos moves d2d4 d7d5 c2c4 e7e6 b1c3 g8f6 c1g5 f8e7",
      "startpos moves e2e4 d7d5 e4e5 f7f5",  // en passant possible
      "fen r3k2r/pppq1ppp/2npbn2/2b1p3/2B1P3/2NPBN2/PPPQ1PPP/R3K2R w KQkq - 4 8",
      "fen 4k3/1P6/8/8/8/8/6p1/4K3 w - - 0 1",  // promotions on both sides
      "fen 4k3/8/8/8/1b6/8/3P4/4K2R w K - 0 1",  // check by a bishop, castling right kept
      "fen 8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - - 0 1",
  };
  for (const char* position : positions) {
    SCOPED_TRACE(position);
    ASSERT_NO_FATAL_FAILURE(search_test::setPosition(position));
    const std::string before = search_test::positionSnapshot();
    const uint64_t key = hash::positionKey(search::nullMode);
    root_test::goDepth(4);
    const root_test::RootResult result = root_test::search();
    EXPECT_TRUE(root_test::isLegalInGame(result.best)) << result.best;
    EXPECT_EQ(search_test::positionSnapshot(), before);
    EXPECT_EQ(hash::positionKey(search::nullMode), key);
    EXPECT_EQ(board_test::sumErrors(board::plyRecords[0], false), "");
  }
}

// The table answers a move with a stored upper bound when it lies at or below the node's best;
// that bound must stay a bound. Taken for an exact score (it lay above the node's alpha) and
// stored again as one, it made a2a3 here, which leaves the knight on d4 to e5xd4, the best move
// of the next iteration at the bound's value. From a game: the knight must move.
TEST_F(FullWidthTest, AStoredUpperBoundStaysABound) {
  ASSERT_NO_FATAL_FAILURE(root_test::setFen("r1b1kbnr/pp3ppp/2n5/3qp3/3N4/2P5/PP3PPP/RNBQKB1R w KQkq - 0 3"));
  for (const int depth : {3, 4, 5}) {
    hash::clearHashTables();
    root_test::goDepth(depth);
    const root_test::RootResult result = root_test::search();
    EXPECT_EQ(result.best.substr(0, 2), "d4") << "depth " << depth << ": " << result.best;
  }
}

TEST_F(FullWidthTest, ScoreTextOfCentipawnsAndMates) {
  const struct {
    int32_t score;
    const char* text;
  } cases[] = {
      {999, " score cp 9"},          {-999, " score cp -9"},          {0, " score cp 0"},
      {900000, " score cp 9000"},    {998999, " score mate 1"},       {998997, " score mate 2"},
      {-998998, " score mate -1"},   {-999000, " score mate 0"},
  };
  for (const auto& c : cases) EXPECT_EQ(search::scoreText(c.score), c.text) << c.score;
}

// A window edge two pawns from a mate lies between the centipawn and the mate scores: a bound
// there is sent as the nearest score in range on the side it leaves open.
TEST_F(FullWidthTest, ScoreTextOfBoundsStaysInRange) {
  using search::ScoreBound;
  const struct {
    int32_t score;
    ScoreBound bound;
    const char* text;
  } cases[] = {
      {998981 - 20000, ScoreBound::UPPER, " score cp 9000 upperbound"},
      {998981 - 20000, ScoreBound::LOWER, " score mate 20 lowerbound"},
      {-(998981 - 20000), ScoreBound::UPPER, " score mate -20 upperbound"},
      {-(998981 - 20000), ScoreBound::LOWER, " score cp -9000 lowerbound"},
      {998981 - 20000, ScoreBound::EXACT, " score cp 9000"},
      {998981, ScoreBound::UPPER, " score mate 10 upperbound"},
      {-998998, ScoreBound::LOWER, " score mate -1 lowerbound"},
      {12345, ScoreBound::LOWER, " score cp 123 lowerbound"},
  };
  for (const auto& c : cases) EXPECT_EQ(search::scoreText(c.score, c.bound), c.text) << c.score << " " << int(c.bound);
}

}  // namespace
