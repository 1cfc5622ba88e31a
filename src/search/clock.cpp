#include "search/clock.h"

#include <algorithm>
#include <climits>

#include "search/state.h"

namespace search {

double clockTime[2];
double increment[2];
double allotTime[2];
double usedTime[2];
double kbdCredit;
double moveCredit;
int32_t npsEst;
uint8_t reserve5s;
double moveElapsed;

namespace {

constexpr double MILLISECONDS_PER_SECOND = 1000.0;

// Whole seconds of a time in milliseconds, cut toward zero.
double wholeSeconds(int32_t milliseconds) { return double(milliseconds / 1000); }

// Seconds of the side's move by the GUI's own figures: its share of the clock in milliseconds
// (over movestogo, or the moves the allotment assumes), or movetime.
double guiShare(const Limits& go, int8_t side) {
  if (!go.clockGiven) return std::max(go.movetimeMs, 0) / MILLISECONDS_PER_SECOND;
  const int32_t moves = go.movestogo > 0 ? go.movestogo : MOVES_WITHOUT_MOVESTOGO;
  return std::max(go.timeMs[side], 0) / MILLISECONDS_PER_SECOND / moves;
}

// The least budget of a move. The floor of MIN_NODE_BUDGET outlasts a clock of a few seconds
// (both credits take the whole allotment of any clock under a minute), and the move would
// spend a large part of the clock; under a clock or movetime the floor buys at most the
// move's share.
int64_t nodeFloor(const Limits& go, int8_t side) {
  if (!go.clockGiven && !go.movetimeGiven) return MIN_NODE_BUDGET;
  const int64_t shareNodes = int64_t(guiShare(go, side) * npsEst);
  return std::clamp(shareNodes, MIN_SHORT_CLOCK_BUDGET, MIN_NODE_BUDGET);
}

}  // namespace

void resetClock() {
  clockTime[0] = clockTime[1] = wholeSeconds(START_CLOCK_MS);
  increment[0] = increment[1] = 0;
  allotTime[0] = allotTime[1] = 0;
  usedTime[0] = usedTime[1] = 0;
  kbdCredit = moveCredit = START_CREDIT;
  npsEst = START_NPS_ESTIMATE;
  reserve5s = 0;
}

void takeClocks(const Limits& go) {
  for (int side = 0; side < 2; ++side) {
    clockTime[side] = wholeSeconds(go.timeMs[side]);
    increment[side] = wholeSeconds(go.incrementMs[side]);
  }
}

double allotment(const Limits& go, int8_t side, int32_t gamePly) {
  double seconds = wholeSeconds(go.movetimeMs);
  if (go.clockGiven) {
    const int32_t n = go.movestogo;
    const double reserve = RESERVED_SECONDS * reserve5s;
    if (n == 0) {
      seconds = (clockTime[side] - reserve * (gamePly / 2)) / MOVES_WITHOUT_MOVESTOGO;
    } else {
      seconds = (clockTime[side] - reserve * ((gamePly % n) / 2)) / n;
    }
  }
  return std::max(seconds, kbdCredit + moveCredit);
}

int64_t budgetFor(const Limits& go, int8_t side, double allotSeconds) {
  const double nodesBought = (allotSeconds - moveCredit - kbdCredit) * npsEst;
  // The clocks are 32-bit milliseconds, so the product stays far inside 64 bits.
  return std::max(int64_t(nodesBought), nodeFloor(go, side));
}

int64_t nodeLimitFor(const Limits& go, int64_t budget, int64_t nodesNow) {
  int64_t limit = NO_NODE_LIMIT;
  if (go.clockGiven || go.movetimeGiven) limit = nodesNow + (budget / 100) * LIMIT_PERCENT_OF_BUDGET;
  return std::min(limit, nodeCapFor(go, nodesNow));
}

int64_t nodeCapFor(const Limits& go, int64_t nodesNow) {
  return go.nodesGiven ? nodesNow + std::max<int64_t>(go.nodes, 0) : NO_NODE_LIMIT;
}

double deadlineFor(const Limits& go, int8_t side, double start) {
  if (!go.clockGiven && !go.movetimeGiven) return 0;
  int64_t milliseconds = INT64_MAX;
  if (go.movetimeGiven) milliseconds = int64_t(go.movetimeMs) - MOVETIME_MARGIN_MS;
  if (go.clockGiven) {
    const int64_t clock = go.timeMs[side];
    const int64_t margin = std::max<int64_t>(CLOCK_MARGIN_MS, clock * CLOCK_MARGIN_PERCENT / 100);
    milliseconds = std::min(milliseconds, clock - margin);
  }
  return start + double(std::max<int64_t>(milliseconds, 0)) / MILLISECONDS_PER_SECOND;
}

void chargeAfterSearch(const Limits& go, int8_t side, double elapsed) {
  moveElapsed = kbdCredit + moveCredit + elapsed;
  if (moveElapsed == 0) moveElapsed = UNMEASURED_MOVE_SECONDS;
  if (go.clockGiven) {
    usedTime[side] += moveElapsed;
    clockTime[side] += increment[side];
  } else {
    usedTime[side] = 0;
    clockTime[side] = 0;
  }
}

void chargeAfterPonderhit(int8_t side, double elapsed) {
  usedTime[side] += elapsed == 0 ? UNMEASURED_MOVE_SECONDS : elapsed;
}

void chargeOpponentMove(int8_t opponent) { usedTime[opponent] += kbdCredit + moveCredit; }

bool measureSpeed(int64_t searched, double seconds) {
  if (seconds <= 0) return false;
  const double speed = double(searched + SPEED_NODES_ADDED) / seconds;
  npsEst = int32_t(std::clamp(speed, 1.0, double(INT32_MAX)));
  return true;
}

}  // namespace search
