#include "search/limits.h"

#include "base/output.h"
#include "search/clock.h"
#include "search/state.h"

namespace search {

Limits limits = startLimits();

Limits startLimits() {
  Limits start{};
  start.timeMs[0] = start.timeMs[1] = START_CLOCK_MS;
  start.movetimeGiven = 1;
  start.movetimeMs = START_MOVETIME_MS;
  return start;
}

bool untilStop(const Limits& l) { return l.infinite != 0; }

bool hasBudget(const Limits& l) { return l.clockGiven || l.nodesGiven; }

namespace {

// The clock is read once per this many node checks, for the clock guard and for the input:
// some 0.2 ms of search at the slowest speeds (some 100,000 nodes a second), so that a run of
// slow nodes (memory touched for the first time) cannot carry the guard far past its deadline;
// the reading costs a few hundredths of a node. The GUI's isready and stop are answered within
// a few milliseconds, besides the poll every 65536 nodes.
constexpr int32_t CLOCK_INTERVAL = 16;
constexpr double INPUT_INTERVAL = 0.01;
constexpr int64_t REAL_TIME_INTERVAL = 50000;
constexpr double OVERRUN_FACTOR = 1.5;
constexpr int32_t LOSING_DROP = -5000;        // a root score this far under the last one
constexpr int32_t QUICK_MOVE_DROP = -20000;   // after a quick move only a drop this large extends
constexpr int32_t NOT_WORSE = -5001;          // against the game's reference score
constexpr int8_t SHALLOW_ITERATION = 4;
// Under a clock a mated restart looks for a rescue for at most this fraction of the time left
// to the clock guard: the rest of the clock is for the moves that follow.
constexpr double RESCUE_FRACTION = 0.25;

int32_t checksSinceClock = 0;
double lastInputPoll = 0;

int8_t rootSide() { return plySign[ROOT_PLY] > 0 ? 1 : 0; }

// Ends the search for good: the GUI's stop, the clock past the hard deadline, the node cap.
void hardStopSearch() {
  abortSearch = 1;
  hardStop = 1;
}

// The GUI's stop, the clock guard and the node cap end the search in every mode.
void checkHardLimits() {
  if (nodes >= nodeCap) hardStopSearch();
  if (++checksSinceClock >= CLOCK_INTERVAL) {
    checksSinceClock = 0;
    const double now = base::clock();
    if (hardDeadline > 0 && now >= hardDeadline) hardStopSearch();
    // A ponderhit is read at every clock reading: until it is read the engine's clock runs
    // while the search still ponders.
    const double inputInterval = pondering && !ponderhit ? 0 : INPUT_INTERVAL;
    if (now - lastInputPoll >= inputInterval) {
      lastInputPoll = now;
      pollForInput();
    }
  }
  if (stopReceived) hardStopSearch();
}

// The root's best move of the pass in progress is mated: a score inside its window (the restart's
// window is full) that is a mate against the root side.
bool restartBestMated() {
  const int32_t best = plyBest[ROOT_PLY];
  return plyWindow[ROOT_PLY].alpha < best && best < -MATE_THRESHOLD;
}

// Whether a restart whose best move is mated may still search for one that is not: always
// without a clock (depth, nodes) and under movetime, which is the move's own; under a clock only
// in the first part of the time left to the guard.
bool rescueTimeLeft() {
  if (hardDeadline <= 0 || !limits.clockGiven) return true;
  return base::clock() < moveStart + RESCUE_FRACTION * (hardDeadline - moveStart);
}

// The budget is granted once more; the next time it runs out the search stops.
void extend() {
  stopCmd = 1;
  nodeLimit = 2 * nodeLimit - nodesAtStart;
}

// Whether the root's state asks for more time: a mate threatening, too shallow, too few moves.
bool needsExtension() {
  const int32_t alpha = plyWindow[ROOT_PLY].alpha;
  const int32_t best = plyBest[ROOT_PLY];
  const int8_t sign = plySign[ROOT_PLY];
  // The full-width search may extend up to depth 4; the interior search only below it.
  const bool fullWidth = selectiveStartPly == NO_SELECTIVE_PLY;
  const bool shallow = fullWidth ? iterationDepth <= SHALLOW_ITERATION : iterationDepth < SHALLOW_ITERATION;
  return (alpha < best && best < -MATE_THRESHOLD) || (best < alpha && sign * prevIterScore < -MATE_THRESHOLD) ||
         (iterationDepth <= search::sideDepthRef[rootSide()] - 1 && shallow && !quickMove[ROOT_PLY]) ||
         (rootMovesDone < 2 && !quickMove[ROOT_PLY]);
}

// The node budget is used up after an iteration has completed: stop, or extend once.
void budgetExhausted() {
  if (overrunRestarted || stopCmd || (pondering && ponderhit)) {
    abortSearch = 1;
    return;
  }
  if (needsExtension()) {
    extend();
    return;
  }
  const int8_t sign = plySign[ROOT_PLY];
  const int32_t rootScore = sign * plyBest[ROOT_PLY];
  const int32_t drop = (rootScore - lastScore) * sign;
  if (drop < LOSING_DROP) {
    if (!quickMove[ROOT_PLY]) {
      extend();
    } else if (drop < QUICK_MOVE_DROP) {
      stopCmd = 1;
      nodeLimit = 2 * startNodeLimit - nodesAtStart;
    }
    return;
  }
  if ((rootScore - referenceScore) * sign > NOT_WORSE)
    abortSearch = 1;
  else if (!quickMove[ROOT_PLY])
    extend();
}

}  // namespace

void limitCheck() {
  checkHardLimits();
  if (abortSearch) return;
  if ((pondering && !ponderhit) || !hasBudget(limits)) return;
  if (nodes <= nodeLimit) return;
  if (iterationDone) {
    budgetExhausted();
    return;
  }
  // Half over budget before any iteration completed: the root restarts less deep.
  const double overrun = double(nodesAtStart) + OVERRUN_FACTOR * double(startNodeLimit - nodesAtStart);
  if (!overrunRestarted && double(nodes) > overrun) {
    firstIterationOverrun = 1;
    abortSearch = 1;
    return;
  }
  // The restart overrunning its own quarter by half as well ends the search with what its pass
  // found: a restart at depth 3 can take many times the budget, and nothing else would stop it
  // short of the clock guard. A pass whose best so far is mated has nothing to play yet (no
  // iteration has completed), so it searches on for a move that is not, for a while.
  const double restartShare = double(startNodeLimit - nodesAtStart) / double(OVERRUN_SHARE);
  if (overrunRestarted && double(nodes) > double(nodeLimit) + (OVERRUN_FACTOR - 1) * restartShare &&
      !(restartBestMated() && rescueTimeLeft())) {
    abortSearch = 1;
  }
}

void realTimeCheck() {
  if ((pondering && !ponderhit) || npsMeasured || !limits.clockGiven || !iterationDone || nodes % REAL_TIME_INTERVAL != 0) return;
  timeNow = base::clock();
  const double elapsed = timeNow - timeStart;
  const double allotted = allotTime[rootSide()];
  if ((elapsed > 2 * allotted && iterationDepth > SHALLOW_ITERATION) || elapsed > 4 * allotted) abortSearch = 1;
}

}  // namespace search
