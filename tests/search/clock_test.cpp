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

// What each kind of go buys at 300000 nodes a second, from a node count of 0: the allotment is
// the share of the clock less Move_overhead, the node floor holds where the clock pays for it,
// movetime is searched to its end by the guard alone, go nodes is a cap.
TEST_F(ClockArithmetic, EachGoGetsItsShareOfTheClock) {
  struct Case {
    const char* name;
    Limits go;
    double seconds;     // allotted
    int64_t budget;
    int64_t nodeLimit;
    int64_t nodeCap;
    double deadline;    // seconds after the start, 0 for none
  };
  constexpr int64_t NONE = search::NO_NODE_LIMIT;
  const Case cases[] = {
      // 1000 / 30 ms less 30 buys less than the 10000 nodes the share pays for.
      {"1+0.01", clocks(1000), 1.0 / 30 - 0.030, 10000, 11000, NONE, 0.950},
      {"10+0.1", clocks(10000), 10.0 / 30 - 0.030, 100000, 110000, NONE, 9.5},
      {"60+0.6", clocks(60000), 2.0 - 0.030, 591000, 650100, NONE, 57.0},
      {"40 moves in 5 minutes", clocks(300000, 40), 7.5 - 0.030, 2241000, 2465100, NONE, 285.0},
      {"a clock below the overhead", clocks(20), 0.0, search::MIN_SHORT_CLOCK_BUDGET, 1100, NONE, 0.0},
      {"movetime 1000", movetime(1000), 1.0, 300000, NONE, NONE, 0.990},
      {"movetime 5", movetime(5), 0.005, search::MIN_NODE_BUDGET, NONE, NONE, 0.0},
      {"nodes 5000", nodes(5000), 0.0, search::MIN_NODE_BUDGET, 5000, 5000, 0.0},
  };
  for (const Case& c : cases) {
    search::npsEst = 300000;
    search::takeClocks(c.go);
    const double seconds = search::allotment(c.go, board::WHITE, 1);
    EXPECT_NEAR(seconds, c.seconds, 1e-9) << c.name;
    const int64_t budget = search::budgetFor(c.go, board::WHITE, seconds);
    EXPECT_EQ(budget, c.budget) << c.name;
    EXPECT_EQ(search::nodeLimitFor(c.go, budget, 0), c.nodeLimit) << c.name;
    EXPECT_EQ(search::nodeCapFor(c.go, 0), c.nodeCap) << c.name;
    const double deadline = search::deadlineFor(c.go, board::WHITE, 100.0);
    EXPECT_NEAR(deadline == 0 ? 0.0 : deadline - 100.0, c.deadline, 1e-9) << c.name;
  }
}

TEST_F(ClockArithmetic, AllotmentKeepsTheReserveAndTheMovesToGo) {
  struct Case {
    int32_t clockMs;
    int32_t movestogo;
    int32_t gamePly;
    uint8_t reserve;
    int32_t overheadMs;
    double seconds;
  };
  const Case cases[] = {
      {60000, 0, 20, 0, 0, 2.0},
      {60000, 0, 20, 1, 0, 10.0 / 30},     // five seconds kept for each of the ten move pairs
      {60000, 10, 13, 1, 0, 5.5},           // 13 mod 10 = 3 plies, one move pair kept
      {60000, 10, 13, 0, 0, 6.0},
      {60000, 0, 200, 1, 0, 0.0},           // a reserve beyond the clock leaves nothing
      {60000, 0, 20, 0, 500, 1.5},          // the overhead as the GUI's user set it
      {59999, 0, 0, 0, 0, 59.999 / 30},     // the milliseconds count
      {-300, 0, 0, 0, 0, 0.0},
  };
  for (const Case& c : cases) {
    const Limits go = clocks(c.clockMs, c.movestogo);
    search::reserve5s = c.reserve;
    search::moveOverheadMs = c.overheadMs;
    EXPECT_NEAR(search::allotment(go, board::WHITE, c.gamePly), c.seconds, 1e-9)
        << c.clockMs << " ms, movestogo " << c.movestogo << ", ply " << c.gamePly << ", reserve " << int(c.reserve);
  }
}

// The floor of a hundred thousand nodes holds only where the move's share of the clock pays for
// it; below, the move buys its share at the engine's speed.
TEST_F(ClockArithmetic, TheNodeFloorHoldsOnlyWhereTheClockPaysForIt) {
  struct Case {
    int32_t clockMs;
    int32_t movestogo;
    int64_t budget;    // at 300000 nodes a second, for an allotment of nothing
  };
  const Case cases[] = {
      {2000, 0, 20000},       // 2000 / 30 ms
      {1000, 0, 10000},
      {30, 0, search::MIN_SHORT_CLOCK_BUDGET},
      {-40, 0, search::MIN_SHORT_CLOCK_BUDGET},
      {3000, 5, search::MIN_NODE_BUDGET},     // 600 ms pay for it
      {60000, 0, search::MIN_NODE_BUDGET},
  };
  for (const Case& c : cases) {
    search::npsEst = 300000;
    EXPECT_EQ(search::budgetFor(clocks(c.clockMs, c.movestogo), board::BLACK, 0.0), c.budget)
        << c.clockMs << " ms, movestogo " << c.movestogo;
  }
  search::npsEst = 300000;
  EXPECT_EQ(search::budgetFor(clocks(300000), board::BLACK, 8.0), 8 * 300000) << "a longer allotment buys what it is worth";
}

// A 30-minute allotment at 1.5 million nodes a second passes 2^31 nodes, and so does a game.
TEST_F(ClockArithmetic, NodeCountsAndBudgetsPassThirtyTwoBits) {
  search::npsEst = 1500000;
  const Limits go = clocks(3600000);
  const int64_t budget = search::budgetFor(go, board::WHITE, 1800.0);
  EXPECT_EQ(budget, int64_t(2700000000));
  EXPECT_EQ(search::nodeLimitFor(go, budget, int64_t(3000000000)), int64_t(3000000000) + int64_t(2970000000));
  EXPECT_EQ(search::nodeCapFor(nodes(2000000000), int64_t(3000000000)), int64_t(5000000000));
}

TEST_F(ClockArithmetic, ClockGuardKeepsAMarginOfTheGuiClock) {
  struct Case {
    int32_t clockMs;      // 0: no clock
    int32_t movetimeMs;   // 0: no movetime
    int32_t overheadMs;
    double seconds;       // after the start
  };
  const Case cases[] = {
      {100, 0, 30, 0.070},        // the overhead is kept
      {900, 0, 30, 0.855},        // 5 % of the clock when that is more
      {10000, 0, 30, 9.5},
      {10000, 0, 1000, 9.0},
      {-500, 0, 30, 0.0},         // no time at all: end at once
      {0, 500, 30, 0.490},        // movetime less 10 ms, whatever the overhead
      {0, 500, 300, 0.490},
      {0, 5, 30, 0.0},
      {10000, 500, 30, 0.490},    // both: the first reached
      {100, 500, 30, 0.070},
  };
  for (const Case& c : cases) {
    Limits go = c.clockMs != 0 ? clocks(c.clockMs) : Limits{};
    go.timeMs[board::BLACK] = 1;
    go.movetimeGiven = c.movetimeMs != 0;
    go.movetimeMs = c.movetimeMs;
    search::moveOverheadMs = c.overheadMs;
    EXPECT_NEAR(search::deadlineFor(go, board::WHITE, 1000.0), 1000.0 + c.seconds, 1e-9) << c.clockMs << " " << c.movetimeMs;
  }
  EXPECT_EQ(search::deadlineFor(nodes(5000), board::WHITE, 1000.0), 0.0) << "nodes, depth, mate and infinite have no guard";
}

// A searched move costs its time and the overhead on the GUI's clock, and the increment is
// credited until the next go; a move confirmed by ponderhit costs the time since the go ponder.
TEST_F(ClockArithmetic, TimeIsChargedUnderAClockAndClearedOtherwise) {
  Limits go = clocks(60000);
  go.incrementMs[board::WHITE] = 600;
  search::takeClocks(go);
  search::usedTime[board::WHITE] = 10.0;
  search::chargeAfterSearch(go, board::WHITE, 0.5);
  EXPECT_DOUBLE_EQ(search::moveElapsed, 0.5 + 0.030);
  EXPECT_DOUBLE_EQ(search::usedTime[board::WHITE], 10.0 + 0.5 + 0.030);
  EXPECT_DOUBLE_EQ(search::clockTime[board::WHITE], 60.6);
  EXPECT_EQ(search::clockTime[board::BLACK], 60.0);

  search::chargeAfterSearch(nodes(5000), board::WHITE, 0.5);
  EXPECT_EQ(search::usedTime[board::WHITE], 0.0);
  EXPECT_EQ(search::clockTime[board::WHITE], 0.0);

  search::chargeAfterPonderhit(board::BLACK, 0.25);
  EXPECT_DOUBLE_EQ(search::usedTime[board::BLACK], 0.25);
  search::chargeOpponentMove(board::BLACK);
  EXPECT_DOUBLE_EQ(search::usedTime[board::BLACK], 0.25 + 0.030);
}

TEST_F(ClockArithmetic, TheSpeedOfASearchBecomesTheEstimate) {
  EXPECT_FALSE(search::measureSpeed(1000, 0.0));
  EXPECT_EQ(search::npsEst, search::START_NPS_ESTIMATE) << "no time, no lesson";
  EXPECT_TRUE(search::measureSpeed(299615, 0.5));
  EXPECT_EQ(search::npsEst, 600000);
}

}  // namespace
