// The clock's arithmetic: the allotment, the node budget and limit, the clock guard, the time
// charged after a move and the speed measured.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>

#include "board/state.h"
#include "search/clock.h"
#include "search/limits.h"
#include "search/state.h"

namespace {

using search::Limits;

class ClockArithmetic : public ::testing::Test {
 protected:
  void SetUp() override { search::resetClock(); }
  void TearDown() override { search::resetClock(); }
  // The limits of "go wtime/btime [movestogo]" with both clocks in milliseconds, taken.
  static Limits clocks(int32_t milliseconds, int32_t movestogo = 0) {
    Limits go{};
    go.clockGiven = 1;
    go.timeMs[0] = go.timeMs[1] = milliseconds;
    go.movestogo = movestogo;
    search::takeClocks(go);
    return go;
  }
  static Limits movetime(int32_t milliseconds) {
    Limits go{};
    go.movetimeGiven = 1;
    go.movetimeMs = milliseconds;
    return go;
  }
  static Limits nodes(int64_t count) {
    Limits go{};
    go.nodesGiven = 1;
    go.nodes = count;
    return go;
  }
};

TEST_F(ClockArithmetic, AllotmentSharesTheClockOverTheMovesLeft) {
  struct Case {
    int32_t clockMs;
    int32_t movestogo;
    int32_t gamePly;
    uint8_t reserve;
    double credits;   // each of the two
    double seconds;
  };
  const Case cases[] = {
      {60000, 0, 20, 0, 0.0, 2.0},
      {60000, 0, 20, 1, 0.0, 10.0 / 30},         // five seconds kept for each of the ten move pairs
      {60000, 10, 13, 1, 0.0, 5.5},               // 13 mod 10 = 3 plies, one move pair kept
      {60000, 10, 13, 0, 0.0, 6.0},
      {45000, 0, 0, 0, 1.0, 2.0},                 // 1.5 s is raised to both credits
      {60000, 0, 200, 1, 1.0, 2.0},               // a reserve beyond the clock leaves the credits
  };
  for (const Case& c : cases) {
    const Limits go = clocks(c.clockMs, c.movestogo);
    search::reserve5s = c.reserve;
    search::kbdCredit = search::moveCredit = c.credits;
    EXPECT_DOUBLE_EQ(search::allotment(go, board::WHITE, c.gamePly), std::max(c.seconds, 2 * c.credits))
        << c.clockMs << " ms, movestogo " << c.movestogo << ", ply " << c.gamePly << ", reserve " << int(c.reserve);
  }
  EXPECT_DOUBLE_EQ(search::allotment(movetime(7000), board::BLACK, 0), 7.0) << "movetime is the allotment";
}

TEST_F(ClockArithmetic, BudgetIsAtLeastAHundredThousandNodesAndTheLimitTenPercentMore) {
  const Limits go = clocks(60000);
  EXPECT_EQ(search::budgetFor(go, board::WHITE, 2.0), search::MIN_NODE_BUDGET) << "nothing is left after both credits";
  EXPECT_EQ(search::nodeLimitFor(go, search::budgetFor(go, board::WHITE, 2.0), 40000), 40000 + (100000 / 100) * 110);
  EXPECT_EQ(search::budgetFor(go, board::WHITE, 3.5), 750000) << "1.5 s at the start estimate of 500000 nodes a second";
  EXPECT_EQ(search::nodeLimitFor(nodes(5000), 750000, 40000), 45000) << "go nodes counts on from the game's nodes";
  EXPECT_EQ(search::nodeCapFor(nodes(5000), 40000), 45000);
  EXPECT_EQ(search::nodeCapFor(go, 40000), search::NO_NODE_LIMIT);
}

// The floor of a hundred thousand nodes is more than a short clock can pay: there the move buys
// no more than its share of the clock the GUI sent (or its movetime) at the engine's speed.
TEST_F(ClockArithmetic, AShortClockBuysNoMoreThanItsShareWhateverTheFloor) {
  struct Case {
    int32_t clockMs;   // the engine's clock; 0 for go movetime
    int32_t movestogo;
    int32_t movetimeMs;
    int64_t budget;    // at 300000 nodes a second, for a 2-second allotment (both credits)
  };
  const Case cases[] = {
      {2000, 0, 0, 20000},       // 2000 / 30 ms
      {1000, 0, 0, 10000},
      {30, 0, 0, search::MIN_SHORT_CLOCK_BUDGET},
      {-40, 0, 0, search::MIN_SHORT_CLOCK_BUDGET},
      {3000, 5, 0, search::MIN_NODE_BUDGET},     // 600 ms pay for it
      {60000, 0, 0, search::MIN_NODE_BUDGET},   // a share of 2 s pays for the floor
      {0, 0, 100, 30000},
      {0, 0, 5000, search::MIN_NODE_BUDGET},
  };
  for (const Case& c : cases) {
    search::npsEst = 300000;
    Limits go = c.clockMs != 0 ? clocks(60000, c.movestogo) : movetime(c.movetimeMs);
    go.timeMs[board::BLACK] = c.clockMs;
    EXPECT_EQ(search::budgetFor(go, board::BLACK, 2.0), c.budget)
        << c.clockMs << " ms, movestogo " << c.movestogo << ", movetime " << c.movetimeMs;
  }
  // A longer allotment keeps what it buys beyond the credits, as before.
  EXPECT_EQ(search::budgetFor(clocks(300000), board::BLACK, 10.0), 8 * 300000);
}

// A 30-minute allotment at 1.5 million nodes a second passes 2^31 nodes, and so does a game.
TEST_F(ClockArithmetic, NodeCountsAndBudgetsPassThirtyTwoBits) {
  search::npsEst = 1500000;
  const Limits go = clocks(3600000);
  const int64_t budget = search::budgetFor(go, board::WHITE, 1802.0);
  EXPECT_EQ(budget, int64_t(2700000000));
  EXPECT_EQ(search::nodeLimitFor(go, budget, int64_t(3000000000)), int64_t(3000000000) + int64_t(2970000000));
}

TEST_F(ClockArithmetic, ClockGuardKeepsAMarginOfTheGuiClock) {
  struct Case {
    int32_t clockMs;      // 0: no clock
    int32_t movetimeMs;   // 0: no movetime
    double seconds;       // after the start
  };
  const Case cases[] = {
      {100, 0, 0.070},       // at least 30 ms are kept
      {900, 0, 0.855},       // the whole-second clock reads 0 here; the guard does not
      {10000, 0, 9.5},       // 5 % of a longer clock
      {-500, 0, 0.0},        // no time at all: end at once
      {0, 500, 0.490},       // movetime less 10 ms
      {0, 5, 0.0},
      {10000, 500, 0.490},   // both: the first reached
      {100, 500, 0.070},
  };
  for (const Case& c : cases) {
    Limits go = c.clockMs != 0 ? clocks(c.clockMs) : Limits{};
    go.timeMs[board::BLACK] = 1;
    go.movetimeGiven = c.movetimeMs != 0;
    go.movetimeMs = c.movetimeMs;
    EXPECT_NEAR(search::deadlineFor(go, board::WHITE, 1000.0), 1000.0 + c.seconds, 1e-9) << c.clockMs << " " << c.movetimeMs;
  }
  EXPECT_EQ(search::deadlineFor(nodes(5000), board::WHITE, 1000.0), 0.0) << "nodes, depth, mate and infinite have no guard";
}

TEST_F(ClockArithmetic, TimeIsChargedUnderAClockAndClearedOtherwise) {
  Limits go = clocks(60000);
  search::increment[board::WHITE] = 2;
  search::usedTime[board::WHITE] = 10.0;
  search::chargeAfterSearch(go, board::WHITE, 0.5);
  EXPECT_DOUBLE_EQ(search::usedTime[board::WHITE], 10.0 + 2.0 + 0.5);
  EXPECT_EQ(search::clockTime[board::WHITE], 62.0) << "the increment is credited until the next go";
  EXPECT_EQ(search::clockTime[board::BLACK], 60.0);

  search::chargeAfterSearch(nodes(5000), board::WHITE, 0.5);
  EXPECT_EQ(search::usedTime[board::WHITE], 0.0);
  EXPECT_EQ(search::clockTime[board::WHITE], 0.0);

  search::chargeAfterPonderhit(board::BLACK, 0.25);
  EXPECT_DOUBLE_EQ(search::usedTime[board::BLACK], 0.25) << "a ponderhit is charged from the go ponder";
}

TEST_F(ClockArithmetic, TheSpeedOfASearchBecomesTheEstimate) {
  EXPECT_FALSE(search::measureSpeed(1000, 0.0));
  EXPECT_EQ(search::npsEst, search::START_NPS_ESTIMATE) << "no time, no lesson";
  EXPECT_TRUE(search::measureSpeed(299615, 0.5));
  EXPECT_EQ(search::npsEst, 600000);
}

}  // namespace
