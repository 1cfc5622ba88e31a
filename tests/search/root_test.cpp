// The root's iterations and limits: go depth and its node-free budget, the GUI's stop and the
// clock guard, the best line seeded for an early stop, the last iteration kept at levelMax,
// 64-bit node budgets, and the limit check's one extension.
#include <gtest/gtest.h>

#include <string>

#include "base/output.h"
#include "board/game.h"
#include "board/play.h"
#include "eval/evaluate.h"
#include "search/limits.h"
#include "search/root.h"
#include "search/root_fixture.h"
#include "search/search_support.h"
#include "search/state.h"
#include "uci/settings.h"

namespace {

using root_test::RootSearchTest;

class RootTest : public RootSearchTest {};

constexpr const char* MIDDLEGAME = "fen r1bq1rk1/pp2bppp/2n1pn2/3p4/2PP4/2N1PN2/PP2BPPP/R2QKB1R w KQ - 0 8";

// A search first, so that the best line holds a move of another position.
void searchSomethingElse() {
  search_test::setPosition("startpos moves e2e4");
  root_test::goDepth(2);
  root_test::search();
}

TEST_F(RootTest, GoDepthEndsAfterItsIterationWhateverTheNodeBudget) {
  for (int depth = 1; depth <= 4; ++depth) {
    SCOPED_TRACE(depth);
    search_test::setPosition("startpos");
    root_test::goDepth(depth);
    // No budget applies to a depth search: a node limit already passed changes nothing.
    search::nodeLimit = search::nodes + 10;
    const root_test::RootResult result = root_test::search();
    EXPECT_EQ(result.depth, depth);
    EXPECT_EQ(result.output.find("info depth " + std::to_string(depth + 1) + "\n"), std::string::npos);
    EXPECT_TRUE(root_test::isLegalInGame(result.best)) << result.best;
  }
}

TEST_F(RootTest, StopBeforeTheFirstIterationAnswersALegalMoveOfThisPosition) {
  searchSomethingElse();
  ASSERT_NO_FATAL_FAILURE(root_test::setFen("4k3/8/8/8/8/8/8/R3K3 w Q - 0 1"));
  search::stopReceived = 1;
  root_test::goInfinite();
  root_test::RootResult result = root_test::search();
  EXPECT_TRUE(root_test::isLegalInGame(result.best)) << result.best;
  EXPECT_LT(result.nodes, 100);
  // The hint of the previous line is taken when it is legal here.
  board::MoveEntry hint{};
  board::searchPly = 0;
  ASSERT_TRUE(search_test::findLegal("a1a7", board::lastGameMove, hint));
  search::bestLine[1] = hint;
  result = root_test::search();
  EXPECT_EQ(result.best, "a1a7");
}

TEST_F(RootTest, ClockGuardEndsAnInfiniteSearchWithALegalMove) {
  searchSomethingElse();
  ASSERT_NO_FATAL_FAILURE(search_test::setPosition(MIDDLEGAME));
  root_test::goInfinite();
  search::hardDeadline = base::clock() - 1;
  const root_test::RootResult result = root_test::search();
  EXPECT_TRUE(root_test::isLegalInGame(result.best)) << result.best;
  // The clock is read often enough to stop within a millisecond or so at the slowest speeds
  // (about 100,000 nodes a second in long games): a few hundred nodes.
  EXPECT_LT(result.nodes, 400);
  EXPECT_EQ(search::hardStop, 1);
}

TEST_F(RootTest, TheOnlyIterationAtLevelMaxGivesTheResult) {
  searchSomethingElse();
  ASSERT_NO_FATAL_FAILURE(search_test::setPosition(MIDDLEGAME));
  // An aspiration window far from every score: the result must come from the re-search.
  search::lastScore = 123456;
  search::levelMax = 1;
  root_test::goInfinite();
  const root_test::RootResult result = root_test::search();
  EXPECT_EQ(result.depth, 1);
  EXPECT_NE(search::lastScore, 123456);
  EXPECT_TRUE(root_test::isLegalInGame(result.best)) << result.best;
  EXPECT_NE(result.output.find("pv " + result.best), std::string::npos);
}

TEST_F(RootTest, NodeBudgetsPastTwoBillionNodesStillEndTheSearch) {
  ASSERT_NO_FATAL_FAILURE(search_test::setPosition(MIDDLEGAME));
  search::nodes = 3000000000LL;
  constexpr int64_t BUDGET = 20000;
  root_test::goNodes(BUDGET);
  const root_test::RootResult result = root_test::search();
  EXPECT_EQ(search::iterationDone, 1);
  EXPECT_GT(result.nodes, 0);
  // The budget is granted once more at most, and an iteration may finish past it.
  EXPECT_LT(result.nodes, 20 * BUDGET);
  EXPECT_TRUE(root_test::isLegalInGame(result.best)) << result.best;
}

// A first iteration that overruns its budget by half restarts at depth 3 with a quarter of the
// budget more; the restarted pass overrunning that quarter by half ends the search too, with
// what it found, instead of running on until the clock guard (a tiny budget, as a short clock
// gives, made the restart deeper than the iteration it replaced).
TEST_F(RootTest, ARestartedFirstIterationIsHeldToItsOwnBudget) {
  // A lost position from a game, whose first iteration's interior search is large.
  constexpr const char* HEAVY = "fen r1bqk2r/ppp3pp/4P3/5p2/Pb2P3/8/2P1K2P/q1B2BNR w kq - 0 9";
  for (const int64_t budget : {200, 5000, 20000}) {
    ASSERT_NO_FATAL_FAILURE(search_test::setPosition(HEAVY));
    search::nodes = 0;
    root_test::goNodes(budget);
    const root_test::RootResult result = root_test::search();
    EXPECT_LT(result.nodes, 3 * budget) << budget;
    EXPECT_TRUE(root_test::isLegalInGame(result.best)) << budget << ": " << result.best;
    EXPECT_EQ(search::overrunRestarted, 1) << budget;
  }
}

// The restart's own budget does not end its pass while the best it has found is a mate
// against the root side. From games at 2+0.02 and 1+0.01: the first iteration overran a short
// clock's budget, the restart at depth 3 searched one move first (the last line's reply Kxh7;
// the threatened bishop's retreat Bd7), found it mated, ran out of its quarter and played it
// (g2g1q wins the queen; the second position is even).
TEST_F(RootTest, ARestartDoesNotEndOnAMoveItFoundMated) {
  const struct {
    const char* fen;
    const char* hint;       // entry 1 of the last search's line, or none
    int32_t lastScore;      // White's view
  } games[] = {
      {"2q4k/7P/5p2/3P4/1Q4R1/4K3/2r3p1/8 b - - 1 63", "h8h7", -3200},
      {"3rr2k/4qpp1/R1b5/2p2B1P/p7/2Q5/PP3P2/2K3R1 b - - 2 33", nullptr, 2380},
  };
  for (const auto& game : games) {
    for (const int64_t budget : {3000, 8000, 13000}) {
      SCOPED_TRACE(std::string(game.fen) + " budget " + std::to_string(budget));
      ASSERT_NO_FATAL_FAILURE(root_test::setFen(game.fen));
      search::bestLine[1].move = nullptr;
      if (game.hint != nullptr) {
        board::searchPly = 0;
        ASSERT_TRUE(search_test::findLegal(game.hint, board::lastGameMove, search::bestLine[1]));
      }
      search::lastScore = game.lastScore;
      search::nodes = 0;
      root_test::goNodes(budget);
      const root_test::RootResult result = root_test::search();
      EXPECT_GT(result.score, -search::MATE_THRESHOLD) << result.best;
    }
  }
}

// Under a clock the search for a rescue ends well before the clock guard: it may take the first
// quarter of the time left, not all of it (the rescue in this position takes some 180,000 nodes).
TEST_F(RootTest, ARescueUnderAClockLeavesTheRestOfTheClock) {
  ASSERT_NO_FATAL_FAILURE(root_test::setFen("2q4k/7P/5p2/3P4/1Q4R1/4K3/2r3p1/8 b - - 1 63"));
  board::searchPly = 0;
  ASSERT_TRUE(search_test::findLegal("h8h7", board::lastGameMove, search::bestLine[1]));
  search::lastScore = -3200;
  search::nodes = 0;
  root_test::goNodes(3000);
  constexpr double GUARD_SECONDS = 0.2;
  search::hardDeadline = base::clock() + GUARD_SECONDS;
  root_test::search();
  search::hardDeadline = 0;
  EXPECT_EQ(search::hardStop, 0) << "the rescue ran on to the clock guard";
}

// The limit check once the budget has run out after a completed iteration, with the root
// failing low while the last iteration's line ended in a mate.
class LimitCheckTest : public RootSearchTest {
 protected:
  void SetUp() override {
    RootSearchTest::SetUp();
    search::limits = search::Limits{};
    search::limits.clockGiven = 1;   // a budget, without the guard of a deadline
    search::pondering = search::ponderhit = 0;
    search::stopReceived = 0;
    search::hardDeadline = 0;
    search::abortSearch = search::stopCmd = 0;
    search::iterationDone = 1;
    search::overrunRestarted = 0;
    search::nodesAtStart = 0;
    search::startNodeLimit = search::nodeLimit = 500;
    search::nodes = 1000;
    search::iterationDepth = 10;
    search::rootMovesDone = 5;
    search::quickMove[1] = 0;
    search::plyWindow[1] = search::Window{0, 2000};
    search::sideDepthRef[0] = search::sideDepthRef[1] = 6;
  }
  void TearDown() override {
    search::nodes = search::nodesAtStart = search::nodeLimit = 0;
    search::abortSearch = search::stopCmd = 0;
    search::iterationDone = 0;
    RootSearchTest::TearDown();
  }
};

TEST_F(LimitCheckTest, AMateForTheOpponentInTheLastLineExtendsTheBudgetOnceForEitherSide) {
  const struct {
    int8_t rootSign;
    int32_t prevIterScore;   // White's view
    bool extends;
  } cases[] = {
      {-1, 950000, true},    // black to move, mated at the end of the last line
      {1, -950000, true},    // white likewise
      {-1, -950000, false},  // black mates: nothing to fear
      {1, 950000, false},
  };
  for (const auto& c : cases) {
    SetUp();
    SCOPED_TRACE(int(c.rootSign) * c.prevIterScore);
    search::plySign[1] = c.rootSign;
    search::plyBest[1] = -100;               // below the root's alpha
    search::prevIterScore = c.prevIterScore;
    // Otherwise the score is as good as the last one: the check stops the search.
    search::lastScore = search::referenceScore = c.rootSign * -100;
    search::limitCheck();
    EXPECT_EQ(search::stopCmd, c.extends ? 1 : 0);
    EXPECT_EQ(search::abortSearch, c.extends ? 0 : 1);
    if (c.extends) {
      EXPECT_EQ(search::nodeLimit, 1000);
      // The second time the budget runs out, the search stops.
      search::nodes = 1001;
      search::limitCheck();
      EXPECT_EQ(search::abortSearch, 1);
    }
  }
}

TEST_F(LimitCheckTest, StopAndTheClockGuardEndTheSearchInEveryMode) {
  search::limits = search::Limits{};
  search::limits.infinite = 1;
  search::nodes = 0;   // within budget
  search::limitCheck();
  EXPECT_EQ(search::abortSearch, 0);
  search::stopReceived = 1;
  search::limitCheck();
  EXPECT_EQ(search::abortSearch, 1);
  search::stopReceived = 0;
  search::abortSearch = 0;
  search::hardDeadline = base::clock() - 1;
  for (int check = 0; check < 2048 && search::abortSearch == 0; ++check) search::limitCheck();
  EXPECT_EQ(search::abortSearch, 1);
}

}  // namespace

namespace {

constexpr const char* KNIGHT_TAKEN = "fen r1bqkbnr/pppp1ppp/2n5/8/3NP3/8/PPP2PPP/RNBQKB1R b KQkq - 0 4 moves c6d4";

// The gain the main loop hands the next search: the material expected less the material now.
void takeExpectedGain() {
  eval::expectedMaterialGain = board::expectedMaterialNow() - board::plyRecords[0].E_materiel;
}

// A plain recapture, the position set up with the capture as its last move: no search of the
// engine's expected anything else, so the material before the capture is what was expected,
// and the root gives the recapture a quarter of its budget.
TEST_F(RootTest, APlainRecaptureIsAQuickMove) {
  search_test::setPosition(KNIGHT_TAKEN);
  ASSERT_TRUE(search::lastMoveWonMaterial());
  takeExpectedGain();
  EXPECT_GT(eval::expectedMaterialGain, 30000) << "a knight";
  root_test::goNodes(400000);
  const root_test::RootResult result = root_test::search();
  EXPECT_EQ(search::quickMove[1], 1);
  EXPECT_EQ(result.best, "d1d4");
}

// The engine's own search expected the capture: its line ended a knight down, and the gain is
// what it expected less what there is, nothing.
TEST_F(RootTest, ACaptureTheEngineExpectedIsNoQuickMove) {
  search_test::setPosition(KNIGHT_TAKEN);
  board::lineEndPly = int16_t(board::gamePly - 1);
  board::materialAfterEngineMove = board::materialBeforeLastMove;
  board::lineEndMaterial = board::plyRecords[0].E_materiel;
  takeExpectedGain();
  board::lineEndPly = -1;
  EXPECT_EQ(eval::expectedMaterialGain, 0);
  root_test::goNodes(40000);
  root_test::search();
  EXPECT_EQ(search::quickMove[1], 0);
}

// A position set up without moves has no last move: nothing was captured or promoted.
TEST_F(RootTest, ABareSetUpHasNoLastCaptureOrPromotion) {
  for (const char* position : {"startpos", "fen 8/P5k1/8/8/8/8/6Kp/8 w - - 0 1", KNIGHT_TAKEN}) {
    search_test::setPosition(std::string(position).substr(0, std::string(position).find(" moves")));
    EXPECT_FALSE(search::lastMoveWonMaterial()) << position;
    EXPECT_EQ(board::expectedMaterialNow(), board::plyRecords[0].E_materiel) << position;
  }
  search_test::setPosition("fen 8/P5k1/8/8/8/8/6K1/8 w - - 0 1 moves a7a8q");
  EXPECT_TRUE(search::lastMoveWonMaterial()) << "a promotion";
}

}  // namespace
