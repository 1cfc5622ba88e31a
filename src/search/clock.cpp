/*
 * Turns a go's limits into a time allotment, a node budget and limit, and a real-clock deadline,
 * then charges the time a move took. Time becomes nodes through npsEst, which measureSpeed
 * replaces after a search, so each measurement shapes the next budget. Within a turn the allotment
 * comes first, as the budget is computed from it and the node limit from the budget. The deadline
 * ignores npsEst, so it holds even when the speed estimate is off.
 */
#include "search/clock.h"

#include <algorithm>
#include <climits>

#include "base/output.h"
#include "search/state.h"

namespace search {

double clockTime[2];
double increment[2];
double allotTime[2];
double usedTime[2];
int32_t moveOverheadMs;
int32_t npsEst;
uint8_t reserve5s;
double moveElapsed;

namespace {


double seconds(int32_t milliseconds) { return milliseconds / base::MILLISECONDS_PER_SECOND; }

// The side's share of its clock: over movestogo, or the moves the allotment assumes.
double clockShare(const Limits& go, int8_t side) {
  const int32_t moves = go.movestogo > 0 ? go.movestogo : MOVES_WITHOUT_MOVESTOGO;
  return std::max(clockTime[side], 0.0) / moves;
}

// The least budget of a move: the floor of MIN_NODE_BUDGET where the clock pays for it, that
// is where the move's share of the clock buys as much; below, what the share buys.
int64_t nodeFloor(const Limits& go, int8_t side) {
  if (!go.clockGiven) return MIN_NODE_BUDGET;
  const int64_t shareNodes = int64_t(clockShare(go, side) * npsEst);
  // At 500000 nodes per second, 3 s over 30 moves is a share of 0.1 s, so the floor is 50000
  // nodes; from 6 s up it is the full 100000.
  return std::clamp(shareNodes, MIN_SHORT_CLOCK_BUDGET, MIN_NODE_BUDGET);
}

}  // namespace

void resetClock() {
  clockTime[0] = clockTime[1] = seconds(START_CLOCK_MS);
  increment[0] = increment[1] = 0;
  allotTime[0] = allotTime[1] = 0;
  usedTime[0] = usedTime[1] = 0;
  moveOverheadMs = DEFAULT_MOVE_OVERHEAD_MS;
  npsEst = START_NPS_ESTIMATE;
  reserve5s = 0;
}

void takeClocks(const Limits& go) {
  for (int side = 0; side < 2; ++side) {
    clockTime[side] = seconds(go.timeMs[side]);
    increment[side] = seconds(go.incrementMs[side]);
  }
}

double allotment(const Limits& go, int8_t side, int32_t gamePly) {
  // Movetime is taken whole, without the overhead. A go with neither clock nor movetime gets 0,
  // which budgetFor lifts to MIN_NODE_BUDGET.
  if (!go.clockGiven) return go.movetimeGiven ? std::max(seconds(go.movetimeMs), 0.0) : 0.0;
  const int32_t n = go.movestogo;
  const double reserve = RESERVED_SECONDS * reserve5s;
  double share = 0;
  if (n == 0) {
    share = (clockTime[side] - reserve * (gamePly / 2)) / MOVES_WITHOUT_MOVESTOGO;
  } else {
    share = (clockTime[side] - reserve * ((gamePly % n) / 2)) / n;
  }
  return std::max(share - seconds(moveOverheadMs), 0.0);
}

int64_t budgetFor(const Limits& go, int8_t side, double allotSeconds) {
  const double nodesBought = allotSeconds * npsEst;
  // The clocks are 32-bit milliseconds, so the product stays far inside 64 bits.
  return std::max(int64_t(nodesBought), nodeFloor(go, side));
}

int64_t nodeLimitFor(const Limits& go, int64_t budget, int64_t nodesNow) {
  int64_t limit = NO_NODE_LIMIT;
  // Dividing before multiplying drops the budget's last two digits: 100000 gives 110000, 1050
  // gives 1100.
  if (go.clockGiven) limit = nodesNow + (budget / 100) * LIMIT_PERCENT_OF_BUDGET;
  return std::min(limit, nodeCapFor(go, nodesNow));
}

int64_t nodeCapFor(const Limits& go, int64_t nodesNow) {
  return go.nodesGiven ? nodesNow + std::max<int64_t>(go.nodes, 0) : NO_NODE_LIMIT;
}

double deadlineFor(const Limits& go, int8_t side, double start) {
  if (!go.clockGiven && !go.movetimeGiven) return 0;
  // The largest value is neutral in the min below, so with both a clock and a movetime the earlier
  // end wins.
  int64_t milliseconds = INT64_MAX;
  if (go.movetimeGiven) milliseconds = int64_t(go.movetimeMs) - MOVETIME_MARGIN_MS;
  if (go.clockGiven) {
    const int64_t clock = go.timeMs[side];
    // At the default 30 ms overhead the percentage takes over above 600 ms: a 10 s clock keeps 500
    // ms and leaves 9500.
    const int64_t margin = std::max<int64_t>(moveOverheadMs, clock * CLOCK_MARGIN_PERCENT / 100);
    milliseconds = std::min(milliseconds, clock - margin);
  }
  return start + double(std::max<int64_t>(milliseconds, 0)) / base::MILLISECONDS_PER_SECOND;
}

void chargeAfterSearch(const Limits& go, int8_t side, double elapsed) {
  moveElapsed = elapsed + seconds(moveOverheadMs);
  if (moveElapsed == 0) moveElapsed = UNMEASURED_MOVE_SECONDS;
  if (go.clockGiven) {
    usedTime[side] += moveElapsed;
    // The time used is not taken off clockTime here; takeClocks overwrites it with the GUI's
    // reading.
    clockTime[side] += increment[side];
  } else {
    usedTime[side] = 0;
    clockTime[side] = 0;
  }
}

void chargeAfterPonderhit(int8_t side, double elapsed) {
  usedTime[side] += elapsed == 0 ? UNMEASURED_MOVE_SECONDS : elapsed;
}

void chargeOpponentMove(int8_t opponent) { usedTime[opponent] += seconds(moveOverheadMs); }

bool measureSpeed(int64_t searched, double seconds) {
  if (seconds <= 0) return false;
  const double speed = double(searched + SPEED_NODES_ADDED) / seconds;
  // Clamping before the cast matters, since converting a double outside the int32_t range is
  // undefined; the lower bound keeps the estimate positive.
  npsEst = int32_t(std::clamp(speed, 1.0, double(INT32_MAX)));
  return true;
}

}  // namespace search
