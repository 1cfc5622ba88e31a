// The engine's turn arithmetic: the allotment, the node budget and limit, the clock guard and
// the time charged after the move.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>

#include "board/game.h"
#include "board/state.h"
#include "records/book.h"
#include "search/driver.h"
#include "search/state.h"
#include "uci/settings.h"

namespace {

class DriverArithmetic : public ::testing::Test {
 protected:
  void SetUp() override {
    uci::giveStartValues();
    uci::setStartClocks();
    board::gamePly = 0;
    search::nodes = 0;
  }
  void TearDown() override {
    uci::giveStartValues();
    uci::setStartClocks();
    search::nodes = 0;
  }
  // The clock settings of "go wtime/btime" with the clocks in seconds.
  static void useClocks(double seconds, int16_t movestogo) {
    uci::goClock = uci::goUseClock = 1;
    uci::clockTime[0] = uci::clockTime[1] = seconds;
    uci::goMovestogo = movestogo;
  }
};

TEST_F(DriverArithmetic, AllotmentSharesTheClockOverTheMovesLeft) {
  struct Case {
    double clock;
    int16_t movestogo;
    int16_t gamePly;
    uint8_t reserve;
    double credits;   // each of the two
    double seconds;
  };
  const Case cases[] = {
      {60, 0, 20, 0, 0.0, 2.0},
      {60, 0, 20, 1, 0.0, 10.0 / 30},         // five seconds kept for each of the ten move pairs
      {60, 10, 13, 1, 0.0, 5.5},               // 13 mod 10 = 3 plies, one move pair kept
      {60, 10, 13, 0, 0.0, 6.0},
      {1.5 * 30, 0, 0, 0, 1.0, 2.0},           // 1.5 s is raised to both credits
      {60, 0, 200, 1, 1.0, 2.0},               // a reserve beyond the clock leaves the credits
  };
  for (const Case& c : cases) {
    useClocks(c.clock, c.movestogo);
    board::gamePly = c.gamePly;
    uci::reserve5s = c.reserve;
    uci::kbdCredit = uci::moveCredit = c.credits;
    EXPECT_DOUBLE_EQ(search::allotment(board::WHITE), std::max(c.seconds, 2 * c.credits))
        << c.clock << " s, movestogo " << c.movestogo << ", ply " << c.gamePly << ", reserve " << int(c.reserve);
  }
  uci::goUseClock = 0;
  uci::goMovetime = 7.0;
  EXPECT_DOUBLE_EQ(search::allotment(board::BLACK), 7.0) << "movetime is the allotment";
}

TEST_F(DriverArithmetic, BudgetIsAtLeastAHundredThousandNodesAndTheLimitTenPercentMore) {
  search::nodes = 40000;
  EXPECT_EQ(search::budgetFor(2.0), search::MIN_NODE_BUDGET) << "nothing is left after both credits";
  EXPECT_EQ(search::nodeLimitFor(search::budgetFor(2.0)), 40000 + (100000 / 100) * 110);
  EXPECT_EQ(search::budgetFor(3.5), 750000) << "1.5 s at the start estimate of 500000 nodes a second";
  uci::goClock = 0;
  uci::goNodes = 5000;
  EXPECT_EQ(search::nodeLimitFor(search::budgetFor(3.5)), 45000) << "go nodes counts on from the game's nodes";
}

// The floor of a hundred thousand nodes is more than a short clock can pay: there the move buys
// no more than its share of the clock the GUI sent (or its movetime) at the engine's speed.
TEST_F(DriverArithmetic, AShortClockBuysNoMoreThanItsShareWhateverTheFloor) {
  struct Case {
    int32_t clockMs;   // the engine's clock; 0 for go movetime
    int16_t movestogo;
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
  uci::npsEst = 300000;
  board::sideToMove = board::BLACK;
  for (const Case& c : cases) {
    uci::goClock = 1;
    uci::goUseClock = c.clockMs != 0;
    uci::clockMs[board::BLACK] = c.clockMs;
    uci::clockMs[board::WHITE] = 60000;
    uci::goMovestogo = c.movestogo;
    uci::movetimeMs = c.movetimeMs;
    EXPECT_EQ(search::budgetFor(2.0), c.budget) << c.clockMs << " ms, movestogo " << c.movestogo << ", movetime "
                                                << c.movetimeMs;
  }
  // A longer allotment keeps what it buys beyond the credits, as before.
  useClocks(300, 0);
  uci::clockMs[board::BLACK] = 300000;
  EXPECT_EQ(search::budgetFor(10.0), 8 * 300000);
  board::sideToMove = board::WHITE;
}

// A 30-minute allotment at 1.5 million nodes a second passes 2^31 nodes, and so does a game.
TEST_F(DriverArithmetic, NodeCountsAndBudgetsPassThirtyTwoBits) {
  uci::npsEst = 1500000;
  const int64_t budget = search::budgetFor(1802.0);
  EXPECT_EQ(budget, int64_t(2700000000));
  search::nodes = int64_t(3000000000);
  EXPECT_EQ(search::nodeLimitFor(budget), int64_t(3000000000) + int64_t(2970000000));
}

TEST_F(DriverArithmetic, ClockGuardKeepsAMarginOfTheGuiClock) {
  struct Case {
    uint8_t useClock;
    int32_t clockMs;
    int32_t movetimeMs;
    double seconds;   // after the start
  };
  const Case cases[] = {
      {1, 100, 0, 0.070},      // at least 30 ms are kept
      {1, 900, 0, 0.855},      // the whole-second clock reads 0 here; the guard does not
      {1, 10000, 0, 9.5},      // 5 % of a longer clock
      {1, -500, 0, 0.0},       // no time at all: end at once
      {0, 60000, 500, 0.490},  // movetime less 10 ms
      {0, 60000, 5, 0.0},
  };
  for (const Case& c : cases) {
    uci::goClock = 1;
    uci::goUseClock = c.useClock;
    uci::clockMs[board::WHITE] = c.clockMs;
    uci::clockMs[board::BLACK] = 1;
    uci::movetimeMs = c.movetimeMs;
    EXPECT_NEAR(search::deadlineFor(board::WHITE, 1000.0), 1000.0 + c.seconds, 1e-9) << c.clockMs << " " << c.movetimeMs;
  }
  uci::goClock = 0;
  EXPECT_EQ(search::deadlineFor(board::WHITE, 1000.0), 0.0) << "nodes, depth, mate and infinite have no guard";
}

TEST_F(DriverArithmetic, TimeIsChargedUnderAClockAndClearedOtherwise) {
  useClocks(60, 0);
  uci::increment[board::WHITE] = 2;
  uci::usedTime[board::WHITE] = 10.0;
  search::moveStart = 0;   // long ago: the charge holds the clock's reading since
  search::chargeTime(board::WHITE);
  EXPECT_GT(uci::usedTime[board::WHITE], 10.0 + 2.0);
  EXPECT_EQ(uci::clockTime[board::WHITE], 62.0) << "the increment is credited until the next go";
  EXPECT_EQ(uci::clockTime[board::BLACK], 60.0);

  uci::goClock = uci::goUseClock = 0;   // go nodes
  search::chargeTime(board::WHITE);
  EXPECT_EQ(uci::usedTime[board::WHITE], 0.0);
  EXPECT_EQ(uci::clockTime[board::WHITE], 0.0);
}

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
