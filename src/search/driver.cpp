#include "search/driver.h"

#include <algorithm>
#include <cstring>

#include "base/input_reader.h"
#include "base/output.h"
#include "base/platform.h"
#include "board/game.h"
#include "board/state.h"
#include "eval/evaluate.h"
#include "hash/hash.h"
#include "records/book.h"
#include "search/clock.h"
#include "search/fullwidth.h"
#include "search/limits.h"
#include "search/root_moves.h"
#include "search/state.h"

namespace search {

namespace {

constexpr uint32_t RESULT_CODE_MASK = 0xFF;       // the root's result code is its low byte

// The deepest ply a mate in n moves needs: the mating side's n moves and the n - 1 replies
// make 2n - 1 plies, and the mated side's node at ply 2n must still be entered to see that it
// has no move.
int matePlies(int n) { return 2 * n; }

// go infinite and go mate ask for an analysis of the position, which a book move does not give.
bool bookAllowed() { return !untilStop(limits) && !limits.mateGiven && !rootMovesRestricted; }

// Empties the history counts and the killer table, numbering each ply's killer slots.
void clearOrderingTables() {
  std::memset(historyCounts, 0, sizeof historyCounts);
  for (int ply = 0; ply < SEARCH_PLIES; ++ply) {
    for (int k = 0; k < KILLER_SLOTS; ++k) killers[ply][k] = KillerSlot{uint8_t(k), nullptr, 0};
  }
}

// Where the clock guard of the turn starts: when the GUI's go arrived, as the GUI's clock runs
// from then on, or the turn's start without one. An arrival serves one turn.
double guardStart() {
  const double arrival = search::goArrival;
  search::goArrival = 0;
  return arrival > 0 && arrival < moveStart ? arrival : moveStart;
}

// Step 9: the speed of a searched move becomes the estimate. A clock set back meanwhile shows
// no time, or a negative one, and teaches nothing.
void learnSpeed() {
  if (records::ownBookActive || timeNow <= moveStart) return;
  if (measureSpeed(nodes - nodesAtStart, timeNow - timeStart)) npsMeasured = 1;
}

}  // namespace

int8_t engineTurn() {
  const int8_t s = board::sideToMove;
  // 1-2. Allotment.
  allotTime[s] = allotment(limits, s, board::gamePly);
  // 3. Node budget.
  nodeBudget = budgetFor(limits, s, allotTime[s]);
  // 4. Node limit, and the cap of go nodes.
  nodeLimit = nodeLimitFor(limits, nodeBudget, nodes);
  nodeCap = nodeCapFor(limits, nodes);
  // 5. Start of the turn, and the hard guard on the real clock, counted from the go's arrival.
  moveStart = timeStart = base::clock();
  hardDeadline = deadlineFor(limits, s, guardStart());
  // 6. Book or search.
  const int8_t r = searchDriver();
  // 7-8. Time charged, increment.
  timeNow = base::clock();
  chargeAfterSearch(limits, s, timeNow - moveStart);
  // 9. Speed.
  learnSpeed();
  // 10. The result code.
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
  restrictRootMoves();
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
  search::setStatus("search");
  // 5. Root search; a mate search is held to the plies its mate needs, for this search only.
  const int8_t keptLevelMax = levelMax;
  if (limits.mateGiven) levelMax = int8_t(std::min<int>(levelMax, matePlies(limits.mate)));
  searchResult = int8_t(rootSearch(0) & RESULT_CODE_MASK);
  levelMax = keptLevelMax;
  search::setStatus("end of search");
  return searchResult;
}

}  // namespace search
