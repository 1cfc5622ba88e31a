#include "search/root.h"

#include <algorithm>
#include <cstdlib>
#include <string>

#include "base/output.h"
#include "board/game.h"
#include "board/legal_moves.h"
#include "board/play.h"
#include "eval/evaluate.h"
#include "hash/hash.h"
#include "search/limits.h"
#include "search/lines.h"
#include "search/fullwidth.h"
#include "search/ordering.h"
#include "search/root_moves.h"
#include "search/state.h"

namespace search {

namespace {

using board::MoveEntry;

constexpr int8_t FIRST_PROBE_DEPTH = 1;
constexpr int8_t RESTART_DEPTH = 3;
constexpr int32_t ASPIRATION = 2000;
constexpr int32_t WINDOW_EDGE = 999998;        // a window edge beyond this is the full window
constexpr int32_t FULL_WINDOW = 999999;
constexpr int32_t MATE_IN_ONE = 998998;        // a root score above this mates at once
constexpr int32_t QUICK_MOVE_GAIN = 8000;      // material the last capture left the side ahead
constexpr int32_t ROOT_BONUS_MARGIN = 20000;
constexpr int32_t ROOT_BONUS = 2000;
constexpr int QUICK_MOVE_SHARE = 4;            // a quick move gets a quarter of the budget
// Budget fractions (per cent): after a failed window, after an iteration.
constexpr int64_t FAILED_NO_NEW = 20;
constexpr int64_t ITERATION_NO_NEW = 30;
constexpr int64_t BUDGET_FINISH = 50;
constexpr int32_t HASHFULL_MAX = 999;
constexpr int32_t PER_MILLE = 1000;
constexpr int16_t DEPTH_TENTHS = 10;

// Legal moves of the root position, counted when the best line is seeded.
int rootLegalMoves = 0;

int8_t rootSide() { return plySign[ROOT_PLY] > 0 ? board::WHITE : board::BLACK; }

bool isRealMove(const MoveEntry& entry) {
  return entry.kind < board::KIND_LIST_END && entry.move != nullptr;
}

bool isNullMove(const MoveEntry& entry) {
  return entry.kind == board::KIND_NULL_MOVE || entry.kind == board::KIND_NULL_THREAT;
}

void setIterationDepth(int depth) {
  iterationDepth = int8_t(depth);
  depthLimit[ROOT_PLY] = depthTarget[ROOT_PLY] = iterationDepth;
}

// The budget tests apply to searches limited by a clock or nodes, not to movetime, infinite,
// depth or mate.
bool budgetApplies() { return hasBudget(limits); }

bool ponderingBeforeHit() { return pondering != 0 && ponderhit == 0; }

int64_t nodesUsed() { return nodes - nodesAtStart; }
int64_t budgetNodes() { return nodeLimit - nodesAtStart; }

// Seeds the best line with the hint when it is legal, else the first legal move, so that a
// search stopped at once never answers an earlier search's move; both among the moves the root
// may search (go searchmoves).
void seedBestLine(const board::MoveRecord* hint) {
  MoveEntry chosen{};
  bool found = false;
  bool hintTaken = false;
  rootLegalMoves = 0;
  board::forEachLegalMove(playedMove[ROOT_PLY], [&](const MoveEntry& entry) {
    ++rootLegalMoves;
    const board::MoveRecord& move = *entry.move;
    if (rootMoveExcluded(move)) return;
    const bool isHint = hint != nullptr && move.from == hint->from && move.to == hint->to && move.promo == hint->promo;
    if (!found || (isHint && !hintTaken)) chosen = entry;
    found = true;
    hintTaken = hintTaken || isHint;
  });
  if (found)
    bestLine[0] = chosen;
  else
    bestLine[0].kind = END_NO_LINE;
  bestLine[1].kind = END_NO_LINE;
}


// The pv line of the root's best move.
// A further MultiPV line as its pass found it: sent once the iteration's lines are all found,
// in the order of their scores.
struct OtherLine {
  int32_t score;
  std::string head;   // "depth D seldepth S"
  std::string tail;   // " time ... pv ..."
};
OtherLine otherLines[MULTIPV_MAX];

void sendPvLine(const FullWidthNode& node) {
  timeNow = base::clock();
  const int32_t best = plyBest[ROOT_PLY];
  std::string head = "depth " + std::to_string(iterationDepth);
  if (selDepth > 0) head += " seldepth " + std::to_string(selDepth);
  std::string text = " time " + std::to_string(int64_t((timeNow - moveStart) * 1000));
  text += " nodes " + std::to_string(nodesUsed());
  text += scoreText(best, best <= node.alpha  ? ScoreBound::UPPER
                          : best >= node.beta ? ScoreBound::LOWER
                                              : ScoreBound::EXACT);
  // While pondering too the line starts at the root: the GUI reads it from the position it sent
  // with go ponder, which already holds the move pondered on.
  text += " pv ";
  for (int i = 0; i < LINE_LENGTH; ++i) {
    const MoveEntry& entry = pvLines[ROOT_PLY][i];
    if (entry.kind >= board::KIND_LIST_END || isNullMove(entry)) break;
    text += board::moveText(entry) + " ";
  }
  if (multiPvLine > 1) {
    otherLines[multiPvLine - 1] = OtherLine{best, head, text};
    return;
  }
  if (multiPv > 1) head += " multipv 1";
  base::info((head + text).c_str());
}

// The bonus for a root move that keeps a material gain the previous search did not expect.
void applyRootBonus() {
  const int32_t expected = eval::expectedMaterialGain;
  const int32_t sign = plySign[ROOT_PLY];
  const int32_t material = plyBestMaterial[ROOT_PLY];
  const int32_t childGain = (plySign[ROOT_PLY + 1] * plyMaterial[ROOT_PLY + 1] - sign * plyMaterial[ROOT_PLY]) - expected;
  if (std::abs(plyBest[ROOT_PLY]) < MATE_THRESHOLD && material > ROOT_BONUS_MARGIN &&
      material - sign * expected - plyMaterial[ROOT_PLY] > ROOT_BONUS_MARGIN && childGain * sign > ROOT_BONUS_MARGIN) {
    plyBest[ROOT_PLY] += ROOT_BONUS;
  }
}

// Step 16: the same depth again with the full window.
bool restartFullWindow(FullWidthNode& node) {
  plyWindow[ROOT_PLY] = Window{-FULL_WINDOW, FULL_WINDOW};
  aspirationFailed = 0;
  windowReSearch = 1;
  node.newIteration = false;
  return true;
}

// Step 18: the depth statistics of the side, kept across searches.
bool finishSearch() {
  if (!pondering && !quickMove[ROOT_PLY] && !ponderhit) {
    int reached = iterationDepth;
    if (stopCmd || !rootExact) --reached;
    if (overrunRestarted) --reached;
    reached = std::max(reached, 1);
    const int side = rootSide();
    search::depthAverage[side] = int16_t((3 * search::depthAverage[side] + DEPTH_TENTHS * reached) / 4);
    if (search::sideDepthRef[side] < reached && reached < levelMax)
      ++search::sideDepthRef[side];
    else if (search::sideDepthRef[side] > reached)
      --search::sideDepthRef[side];
  }
  if (!rootExact) --iterationDepth;
  return false;
}

// Whether go mate has its mate: the root side mates within the moves asked.
bool mateFound() {
  if (!limits.mateGiven || !iterationDone) return false;
  return plySign[ROOT_PLY] * lastScore >= MATE_SCORE - 2 * int32_t(limits.mate);
}

// Whether the move of a go movetime search can no longer change, so that it may answer before
// its time: the only legal move, or a mate for the root side that the iteration searched
// through (its plies within the iteration's depth).
bool movetimeSettled() {
  if (!limits.movetimeGiven || budgetApplies() || !iterationDone) return false;
  if (rootLegalMoves == 1) return true;
  const int32_t score = plySign[ROOT_PLY] * lastScore;
  return score > MATE_THRESHOLD && MATE_SCORE - score - 1 <= iterationDepth;
}

// Step 13 on a pass outside its window: the budget tests, then the full-window re-search.
bool afterFailedWindow(FullWidthNode& node) {
  const int64_t used = nodesUsed();
  if (iterationDone && !stopCmd && !ponderingBeforeHit() && budgetApplies() &&
      std::abs(plyBest[ROOT_PLY]) < MATE_THRESHOLD) {
    const int64_t budget = budgetNodes();
    if (used > (budget / 100) * FAILED_NO_NEW) noNewIteration = 1;
    if (used > (budget * BUDGET_FINISH) / 100) return finishSearch();
  }
  // A ponder search keeps the limit of its move: the nodes pondered before ponderhit buy no
  // more time after it.
  if (!ponderingBeforeHit() && budgetApplies()) nodeLimit = startNodeLimit + used;
  return restartFullWindow(node);
}

}  // namespace

bool lastMoveWonMaterial() {
  const MoveEntry& last = board::lastGameMove;
  const bool captured = last.capLetter != 0 && last.capLetter != board::NO_SLOT;
  // The set-up's placeholder move carries promo 99: only a promotion's special says it is one.
  const bool promoted = last.move != nullptr && last.move->special == board::PROMOTION;
  return captured || promoted;
}

void setFirstIterationDepth() {
  board::sideToMove = int8_t(1 - board::sideToMove);
  const uint64_t key = hash::positionKey(search::nullMode);
  board::sideToMove = int8_t(1 - board::sideToMove);
  hash::ttProbe(key, FIRST_PROBE_DEPTH, 0);
  const bool stored = hash::ttMove != nullptr && hash::ttDepthLeft >= 1;
  hash::ttMove = nullptr;
  setIterationDepth(std::min<int>(stored ? hash::ttDepthLeft : 1, iterationCap()));
}

int8_t iterationCap() {
  int cap = std::max<int>(levelMax, 1);
  if (limits.depthGiven) cap = std::min<int>(cap, std::clamp<int>(limits.depth, 1, cap));
  if (limits.mateGiven && limits.mate >= 1) cap = std::min<int>(cap, 2 * limits.mate - 1);
  return int8_t(cap);
}

void resetRootFlags() {
  iterationDone = windowReSearch = stopCmd = abortSearch = overrunRestarted = firstIterationOverrun = 0;
  aspirationFailed = noNewIteration = hardStop = 0;
}

bool prepareRoot(FullWidthNode& node) {
  // 2. Flags of the search.
  resetRootFlags();
  // 3. Hint, and the best line seeded with a legal move.
  const MoveEntry& previous = bestLine[pondering ? 2 : 1];
  node.hint = previous.move != nullptr && previous.move->from != 0 ? previous.move : nullptr;
  seedBestLine(node.hint);
  // 4. Quick move after a capture that leaves the side far ahead.
  if (plySign[ROOT_PLY] * eval::expectedMaterialGain > QUICK_MOVE_GAIN && lastMoveWonMaterial()) {
    startNodeLimit = nodesAtStart + (startNodeLimit - nodesAtStart) / QUICK_MOVE_SHARE;
    nodeLimit = startNodeLimit;
    quickMove[ROOT_PLY] = 1;
  }
  // 5. Limit check.
  node.newIteration = true;
  limitCheck();
  return abortSearch == 0;
}

bool startRootPass(FullWidthNode& node) {
  // 6. Aspiration window of a new iteration.
  if (node.newIteration) {
    const int32_t centre = plySign[ROOT_PLY] * lastScore;
    int32_t low = centre - ASPIRATION;
    int32_t high = centre + ASPIRATION;
    if (low < -WINDOW_EDGE) low = -FULL_WINDOW;
    if (high > WINDOW_EDGE) high = FULL_WINDOW;
    plyWindow[ROOT_PLY] = Window{low, high};
    hash::ttStores = hash::ttDisplaced = hash::pawnStores = hash::pawnDisplaced = 0;
    selDepth = 0;
  }
  node.alpha = node.entryAlpha = plyWindow[ROOT_PLY].alpha;
  node.beta = plyWindow[ROOT_PLY].beta;
  // 7. Input.
  if (nodes % POLL_INTERVAL == 0) pollForInput();
  if (abortSearch) return false;
  // 8. The pass starts with no root move scored.
  rootExact = 0;
  rootMovesDone = 0;
  return true;
}

void reportCurrentMove(const MoveEntry& move, int number) {
  if (iterationDepth < search::sideDepthRef[1 - rootSide()] - 1) return;
  std::string text = "currmove " + board::moveText(move) + " currmovenumber " + std::to_string(number);
  base::info(text.c_str());
  timeNow = base::clock();
  const double elapsed = std::max(timeNow - searchStart, 0.001);
  text = " hashfull " + std::to_string(hashfull()) + " nps " + std::to_string(int64_t(double(nodesUsed()) / elapsed)) +
         " nodes " + std::to_string(nodesUsed());
  base::info(text.c_str());
}

void rootMoveImproved(FullWidthNode& node) {
  applyRootBonus();
  const int32_t best = plyBest[ROOT_PLY];
  if (node.alpha < best && best < node.beta) rootExact = 1;
  replayLine(pvLines[ROOT_PLY], 0);
  sendPvLine(node);
  // Until an iteration completes, the best move so far is the answer to an early stop.
  if (!iterationDone) copyBestLine();
}

// MultiPV: the iteration's further lines, each a full-window pass at the same depth without the
// first moves of the lines before it; each sends its own pv line. The pass's own state, the
// best line and the candidates' scores the next iteration orders by, is kept aside and put
// back, so that the first line goes on as without MultiPV.
namespace {

void searchOtherLines(FullWidthNode& node) {
  static MoveEntry keptLine[LINE_LENGTH];
  static CandidateEntry keptCandidates[CANDIDATE_SLOTS];
  std::copy(std::begin(pvLines[ROOT_PLY]), std::end(pvLines[ROOT_PLY]), keptLine);
  std::copy(std::begin(candidates[ROOT_PLY]), std::end(candidates[ROOT_PLY]), keptCandidates);
  const int32_t keptBest = plyBest[ROOT_PLY], keptMaterial = plyBestMaterial[ROOT_PLY];
  const Window keptWindow = plyWindow[ROOT_PLY];
  const FullWidthNode keptNode = node;
  const uint8_t keptExact = rootExact;
  const int8_t keptMovesDone = rootMovesDone;
  excludedRootMoveCount = 0;
  int found = 1;
  for (multiPvLine = 2; multiPvLine <= multiPv && !abortSearch; ++multiPvLine) {
    const MoveEntry& first = pvLines[ROOT_PLY][0];
    if (!isRealMove(first)) break;
    excludedRootMoves[excludedRootMoveCount++] = first.move;
    plyWindow[ROOT_PLY] = Window{-FULL_WINDOW, FULL_WINDOW};
    node.alpha = node.entryAlpha = -FULL_WINDOW;
    node.beta = FULL_WINDOW;
    searchRootPass(node);
    // A pass cut short found no line; a pass with no move left means every move has its line.
    if (abortSearch || !node.moveSearched) break;
    ++found;
  }
  // The passes search with different bounds, so a later line may score above an earlier one.
  std::stable_sort(otherLines + 1, otherLines + found,
                   [](const OtherLine& a, const OtherLine& b) { return a.score > b.score; });
  for (int k = 1; k < found; ++k) {
    const OtherLine& line = otherLines[k];
    base::info((line.head + " multipv " + std::to_string(k + 1) + line.tail).c_str());
  }
  excludedRootMoveCount = 0;
  multiPvLine = 1;
  node = keptNode;
  rootMovesDone = keptMovesDone;
  rootExact = keptExact;
  plyWindow[ROOT_PLY] = keptWindow;
  plyBest[ROOT_PLY] = keptBest, plyBestMaterial[ROOT_PLY] = keptMaterial;
  std::copy(std::begin(keptCandidates), std::end(keptCandidates), candidates[ROOT_PLY]);
  std::copy(std::begin(keptLine), std::end(keptLine), pvLines[ROOT_PLY]);
}

}  // namespace

bool endRootPass(FullWidthNode& node) {
  // 12. First-iteration overrun: restart at depth 3 with a quarter of the budget more.
  if (firstIterationOverrun && !hardStop) {
    abortSearch = 0;
    nodeLimit = nodes + (startNodeLimit - nodesAtStart) / OVERRUN_SHARE;
    firstIterationOverrun = 0;
    overrunRestarted = 1;
    setIterationDepth(std::min<int>(RESTART_DEPTH, iterationCap()));
    return restartFullWindow(node);
  }
  // 13. The window.
  const int32_t best = plyBest[ROOT_PLY];
  if (windowReSearch) {
    windowReSearch = 0;
    if (abortSearch && !rootExact) return finishSearch();
  } else if (best <= node.alpha || best >= node.beta) {
    aspirationFailed = 1;
    if (!abortSearch) return afterFailedWindow(node);
  } else {
    aspirationFailed = 0;
  }
  // 14. The iteration's result.
  if (rootExact && !aspirationFailed) {
    copyBestLine();
    lastScore = plySign[ROOT_PLY] * best;
    prevIterScore = plySign[ROOT_PLY] * plyBestMaterial[ROOT_PLY];
    iterationDone = 1;
    if (multiPv > 1 && !abortSearch) searchOtherLines(node);
  }
  // 15. The budget.
  if (!ponderingBeforeHit() && budgetApplies()) {
    const int64_t used = nodesUsed();
    const int64_t budget = budgetNodes();
    if (used > (budget / 100) * ITERATION_NO_NEW) noNewIteration = 1;
    if (used > (budget / 100) * BUDGET_FINISH) return finishSearch();
  }
  const MoveEntry& first = pvLines[ROOT_PLY][0];
  if (rootExact && isRealMove(first)) ++historyCounts[rootSide()][first.move->from][first.move->to];
  if (abortSearch) return finishSearch();
  // 17. The next iteration. A root without a legal move has nothing deeper to find.
  const bool noMove = first.kind == END_MATE || first.kind == END_STALEMATE;
  if (iterationDepth + 1 > iterationCap() || stopCmd || noNewIteration || best > MATE_IN_ONE || mateFound() || noMove ||
      movetimeSettled()) {
    return finishSearch();
  }
  setIterationDepth(iterationDepth + 1);
  base::info(("depth " + std::to_string(iterationDepth)).c_str());
  node.newIteration = true;
  return true;
}

uint32_t rootResultCode() {
  constexpr int32_t WINS_AT_ONCE = 998999;   // the opponent mated at ply 2
  constexpr int32_t MATED_AT_ROOT = 999000;  // the root side mated at ply 1
  if (lastScore == WINS_AT_ONCE) return 1;
  if (lastScore == -WINS_AT_ONCE) return 2;
  if (lastScore == MATED_AT_ROOT) return 3;
  if (lastScore == -MATED_AT_ROOT) return 4;
  if (bestMove.kind == END_STALEMATE) return 5;
  if (bestMove.kind < board::KIND_LIST_END) {
    if (ponderMove.kind == END_REPETITION) return 6;
    if (ponderMove.kind == END_FIFTY_MOVES) return 7;
  }
  return 0;
}

namespace {

// The smallest magnitude of a mate score: a side mated at the deepest ply of the search.
constexpr int32_t LONGEST_MATE = MATE_SCORE - (SEARCH_PLIES - 1);

// A score that lies between the centipawn and the mate scores is moved to the nearest edge
// of them on the side the bound leaves open: an upper bound down, a lower bound up.
int32_t scoreInRange(int32_t score, ScoreBound bound) {
  const int32_t magnitude = std::abs(score);
  if (magnitude <= MATE_THRESHOLD || magnitude >= LONGEST_MATE) return score;
  const int32_t sign = score < 0 ? -1 : 1;
  const bool towardMate = (bound == ScoreBound::LOWER && sign > 0) || (bound == ScoreBound::UPPER && sign < 0);
  return sign * (towardMate ? LONGEST_MATE : MATE_THRESHOLD);
}

}  // namespace

std::string scoreText(int32_t score, ScoreBound bound) {
  score = scoreInRange(score, bound);
  const char* boundText = bound == ScoreBound::UPPER ? " upperbound" : bound == ScoreBound::LOWER ? " lowerbound" : "";
  if (std::abs(score) <= MATE_THRESHOLD) return " score cp " + std::to_string(score / 100) + boundText;
  const int32_t moves = (MATE_SCORE - std::abs(score)) / 2;
  return " score mate " + std::to_string(score < 0 ? -moves : moves) + boundText;
}

int32_t hashfull() {
  const int64_t figure = int64_t(hash::ttDisplaced) * PER_MILLE / (int64_t(hash::ttStores) + 1);
  return int32_t(std::min<int64_t>(figure, HASHFULL_MAX));
}

void sendPeriodicLine() {
  timeNow = base::clock();
  const int64_t seconds = int64_t(timeNow - timeStart + 1);
  const int64_t used = nodesUsed();
  const std::string text = " nps " + std::to_string(used / std::max<int64_t>(seconds, 1)) + " nodes " +
                           std::to_string(used) + " hashfull " + std::to_string(hashfull());
  base::info(text.c_str());
}

}  // namespace search
