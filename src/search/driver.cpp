#include "search/driver.h"

#include <algorithm>
#include <climits>
#include <cstring>

#include "base/output.h"
#include "base/platform.h"
#include "board/game.h"
#include "board/state.h"
#include "eval/evaluate.h"
#include "hash/hash.h"
#include "records/book.h"
#include "search/fullwidth.h"
#include "search/state.h"
#include "shell/input_reader.h"
#include "uci/opponent.h"
#include "uci/settings.h"
#include "uci/state.h"

namespace search {

namespace {

constexpr double MILLISECONDS_PER_SECOND = 1000.0;
constexpr double UNMEASURED_MOVE_SECONDS = 1.0;   // charged when the clock saw no time pass
constexpr uint32_t RESULT_CODE_MASK = 0xFF;       // the root's result code is its low byte

// The deepest ply a mate in n moves needs: the mating side's n moves and the n - 1 replies
// make 2n - 1 plies, and the mated side's node at ply 2n must still be entered to see that it
// has no move.
int matePlies(int n) { return 2 * n; }

// go infinite and go mate ask for an analysis of the position, which a book move does not give.
bool bookAllowed() { return !uci::searchUntilStop() && !uci::goMateFlag; }

// Empties the history counts and the killer table, numbering each ply's killer slots.
void clearOrderingTables() {
  std::memset(historyCounts, 0, sizeof historyCounts);
  for (int ply = 0; ply < SEARCH_PLIES; ++ply) {
    for (int k = 0; k < KILLER_SLOTS; ++k) killers[ply][k] = KillerSlot{uint8_t(k), nullptr, 0};
  }
}

}  // namespace

void chargeTime(int8_t side) {
  timeNow = base::clock();
  moveElapsed = uci::kbdCredit + uci::moveCredit + (timeNow - moveStart);
  if (moveElapsed == 0) moveElapsed = UNMEASURED_MOVE_SECONDS;
  if (uci::goClock && uci::goUseClock) {
    uci::usedTime[side] += moveElapsed;
    uci::clockTime[side] += uci::increment[side];
  } else {
    uci::usedTime[side] = 0;
    uci::clockTime[side] = 0;
  }
}

namespace {

// Step 9: the speed of a searched move becomes the estimate. A clock set back meanwhile shows
// no time, or a negative one, and teaches nothing.
void measureSpeed() {
  if (records::ownBookActive || timeNow <= moveStart || timeNow <= timeStart) return;
  const double speed = double(nodes - nodesAtStart + SPEED_NODES_ADDED) / (timeNow - timeStart);
  uci::npsEst = int32_t(std::clamp(speed, 1.0, double(INT32_MAX)));
  npsMeasured = 1;
}

// Seconds of the side's move by the GUI's own figures: its share of the clock in milliseconds
// (over movestogo, or the moves the allotment assumes), or movetime.
double guiShare(int8_t side) {
  if (!uci::goUseClock) return std::max(uci::movetimeMs, 0) / MILLISECONDS_PER_SECOND;
  const int32_t moves = uci::goMovestogo > 0 ? uci::goMovestogo : MOVES_WITHOUT_MOVESTOGO;
  return std::max(uci::clockMs[side], 0) / MILLISECONDS_PER_SECOND / moves;
}

// The least budget of a move. The floor of MIN_NODE_BUDGET outlasts a clock of a few seconds
// (both credits take the whole allotment of any clock under a minute), and the move would
// spend a large part of the clock; under a clock or movetime the floor buys at most the
// move's share.
int64_t nodeFloor(int8_t side) {
  if (!uci::goClock) return MIN_NODE_BUDGET;
  const int64_t shareNodes = int64_t(guiShare(side) * uci::npsEst);
  return std::clamp(shareNodes, MIN_SHORT_CLOCK_BUDGET, MIN_NODE_BUDGET);
}

// Where the clock guard of the turn starts: when the GUI's go arrived, as the GUI's clock runs
// from then on, or the turn's start without one. An arrival serves one turn.
double guardStart() {
  const double arrival = uci::goArrival;
  uci::goArrival = 0;
  return arrival > 0 && arrival < moveStart ? arrival : moveStart;
}

}  // namespace

double allotment(int8_t side) {
  double seconds = uci::goMovetime;
  if (uci::goUseClock) {
    const int32_t n = uci::goMovestogo;
    const int32_t h = board::gamePly;
    const double reserve = RESERVED_SECONDS * uci::reserve5s;
    if (n == 0) {
      seconds = (uci::clockTime[side] - reserve * (h / 2)) / MOVES_WITHOUT_MOVESTOGO;
    } else {
      seconds = (uci::clockTime[side] - reserve * ((h % n) / 2)) / n;
    }
  }
  return std::max(seconds, uci::kbdCredit + uci::moveCredit);
}

int64_t budgetFor(double allotSeconds) {
  const double nodesBought = (allotSeconds - uci::moveCredit - uci::kbdCredit) * uci::npsEst;
  // The clocks are 32-bit milliseconds, so the product stays far inside 64 bits.
  return std::max(int64_t(nodesBought), nodeFloor(board::sideToMove));
}

int64_t nodeLimitFor(int64_t budget) {
  return nodes + (uci::goClock ? (budget / 100) * LIMIT_PERCENT_OF_BUDGET : int64_t(uci::goNodes));
}

double deadlineFor(int8_t side, double start) {
  if (!uci::goClock) return 0;
  int64_t milliseconds = int64_t(uci::movetimeMs) - MOVETIME_MARGIN_MS;
  if (uci::goUseClock) {
    const int64_t clock = uci::clockMs[side];
    milliseconds = clock - std::max<int64_t>(CLOCK_MARGIN_MS, clock * CLOCK_MARGIN_PERCENT / 100);
  }
  return start + double(std::max<int64_t>(milliseconds, 0)) / MILLISECONDS_PER_SECOND;
}

int8_t engineTurn() {
  const int8_t s = board::sideToMove;
  // 1-2. Allotment, at least both credits.
  uci::allotTime[s] = allotment(s);
  // 3. Node budget.
  nodeBudget = budgetFor(uci::allotTime[s]);
  // 4. Node limit.
  nodeLimit = nodeLimitFor(nodeBudget);
  // 5. Start of the turn, and the hard guard on the real clock, counted from the go's arrival.
  moveStart = timeStart = base::clock();
  hardDeadline = deadlineFor(s, guardStart());
  // 6. Book or search.
  const int8_t r = searchDriver();
  // 7-8. Time charged, increment.
  chargeTime(s);
  // 9. Speed.
  measureSpeed();
  if (uci::searchUntilStop() && !stopReceived) waitForStop();
  // 10.
  return r;
}

void forgetEarlierSearches() {
  hash::clearHashTables();
  for (board::MoveEntry& entry : bestLine) entry = board::MoveEntry{0, 0, 0, 0, &emptyMoveRecord};
  eval::kingDistanceRef = 0;
}

void takeBookMove(const board::MoveEntry& move) {
  bestMove = move;
  ponderMove.kind = records::NO_REPLY_KIND;
  lastScore = 0;
  prevIterScore = 0;
  searchResult = 0;
}

int8_t searchDriver() {
  // 1. A search starts with nothing pending that would end it: the flags left by the last
  // search or set by a position command belong to that one.
  board::newPosition = 0;
  nodesAtStart = nodes;
  startNodeLimit = nodeLimit;
  abortSearch = stopCmd = stopReceived = 0;
  // 2. Book: the random first move, else the book probe.
  if (records::ownBookActive && bookAllowed()) {
    board::MoveEntry bookMove;
    if (records::randomFirstMove(bookMove)) {
      takeBookMove(bookMove);
      return 0;
    }
    if (records::probeBook(bookMove)) {
      takeBookMove(bookMove);
      base::info("\nMove found");
      return searchResult;
    }
  }
  // 3. Ordering tables.
  clearOrderingTables();
  // 4. Start of the search.
  timeNow = searchStart = base::clock();
  uci::setStatus("search");
  // 5. Root search; a mate search is held to the plies its mate needs, for this search only.
  const int8_t keptLevelMax = levelMax;
  if (uci::goMateFlag && uci::goMate >= 1) levelMax = int8_t(std::min<int>(levelMax, matePlies(uci::goMate)));
  searchResult = int8_t(rootSearch(0) & RESULT_CODE_MASK);
  levelMax = keptLevelMax;
  uci::setStatus("end of search");
  return searchResult;
}

void waitForStop() {
  // A new position or go without a stop ends the wait too: the GUI has moved on.
  while (!stopReceived && !uci::positionPending && !uci::goReceived && !uci::goPonderReceived &&
         !shell::inputReader->inputEnded()) {
    uci::poll(uci::POLL_SEARCHING);
    if (!shell::inputReader->hasLine()) base::sleepMilliseconds(1);
  }
}

}  // namespace search
