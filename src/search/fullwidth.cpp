#include "search/fullwidth.h"

#include <algorithm>
#include <cassert>

#include "base/output.h"
#include "board/game.h"
#include "board/legal_moves.h"
#include "board/make_move.h"
#include "board/play.h"
#include "board/refresh.h"
#include "board/setup.h"
#include "eval/evaluate.h"
#include "eval/pawns.h"
#include "hash/hash.h"
#include "search/interior.h"
#include "search/limits.h"
#include "search/lines.h"
#include "search/move_lists.h"
#include "search/node.h"
#include "search/ordering.h"
#include "search/repetition.h"
#include "search/root.h"
#include "search/root_moves.h"
#include "search/state.h"
#include "search/tactics.h"

namespace search {

namespace {

using board::MoveEntry;
using board::MoveRecord;

constexpr int8_t CHECK_EXTENSION = 2;
constexpr int8_t CAPTURE_EXTENSION = 1;
// A node this many plies above its limit is searched to ply + 5 first, then to its limit.
constexpr int8_t SHALLOW_PLIES = 5;
constexpr int8_t REDUCTION = 4;
constexpr int32_t SCOUT_LIMIT = 900001;        // no null window around a mate score
constexpr int32_t PROMOTION_THREAT = 85000;    // what an enemy pawn about to promote may gain
constexpr int32_t LOST_GROUND = 15000;         // quickMove below the root
constexpr int32_t HORIZON_MARGIN = 2000;
constexpr int32_t HORIZON_MARGIN_ODD = 25000;  // two plies above the limit, at the root side's plies
constexpr int32_t TABLE_MARGIN_EVEN = 25000;
constexpr int32_t TABLE_MARGIN_ODD = 4000;
constexpr int32_t TABLE_SHORTEN_MARGIN = 15000;
constexpr int TABLE_SKIP_BASE = 5;             // plies a table skip must save at least
constexpr int64_t PERIODIC_INTERVAL = int64_t(1) << 21;
constexpr uint8_t PASS_SKIPPED = 2;            // CandidateEntry::tried of a move skipped this pass

// What a searched move did to the node.
enum class Outcome { NEXT, CUTOFF, ABORTED };

// The table information for the child of the move being searched.
struct ChildProbe {
  uint8_t result = hash::TT_MISS;
  bool fresh = false;              // probed now, not taken from the candidate's cache
  uint64_t key = 0;
  int32_t score = 0;
  uint8_t bound = 0;
  int8_t depthLeft = 0;
  MoveRecord* move = nullptr;
};

int8_t sideSign() { return board::sideToMove == board::WHITE ? 1 : -1; }
int opponentSide() { return 1 - board::sideToMove; }

bool isPromotion(const MoveRecord& move) { return move.special == board::PROMOTION; }
bool movesPawn(const MoveRecord& move) { return move.letter == board::PAWN; }

// Polls the input when the node count is at a multiple of 65536.
void pollInput() {
  if (nodes % POLL_INTERVAL == 0) pollForInput();
}

// Takes back the move made at the node's ply for a child that was not entered.
void takeBack(int8_t ply, uint8_t popActivities) { board::unmakeMove(playedMove[ply + 1], popActivities); }

// The child's result and line when it ends where it stands.
void setChildResult(int8_t ply, int32_t score, int32_t material, uint8_t code) {
  plyBest[ply + 1] = score;
  plyBestMaterial[ply + 1] = material;
  pvLines[ply + 1][0].kind = code;
  playedMove[ply + 2].kind = code;
}

// The node's own result when it has no best move, with its code in its line and child slot.
void setNodeResult(int8_t ply, int32_t score, int32_t material, uint8_t code) {
  plyBest[ply] = score;
  plyBestMaterial[ply] = material;
  pvLines[ply][0].kind = code;
  playedMove[ply + 1].kind = code;
}

bool hasLegalMove(int8_t ply) {
  bool found = false;
  board::forEachLegalMove(playedMove[ply], [&](const MoveEntry&) { found = true; });
  return found;
}

// --- Node entry ---

// The root position is the game position: its record, check state and en-passant square are
// those of ply 0, and its entering move is the game's last move.
void enterRoot() {
  resetRootFlags();
  board::enterSearchRoot();
  plySign[0] = int8_t(-plySign[ROOT_PLY]);
  playedMove[ROOT_PLY] = board::lastGameMove;
  board::PlyRecord& record = board::plyRecords[ROOT_PLY];
  record.checkCount[0] = record.checkCount[1] = 0;
  record.searchByte = 0;
}

// Depth limit of a node below the root: the move's depth with its extensions, the extension
// above the iteration depth capped by how deep the iteration is.
void setDepthLimit(const FullWidthNode& node, bool captureExtended) {
  const int ply = node.ply;
  int limit = moveDepth[ply - 1] + (node.inCheck ? CHECK_EXTENSION : 0) + (captureExtended ? CAPTURE_EXTENSION : 0);
  limit = std::max(limit, ply);
  const int cap = iterationDepth <= 1 ? 1 : iterationDepth <= 3 ? 3 : 4;
  limit = std::min(limit, iterationDepth + cap);
  depthLimit[ply] = int8_t(std::max(limit, ply));
}

// Depth target: a quiet node well above beta is searched less deep; a deep node is first
// searched to ply + 5.
void setDepthTarget(FullWidthNode& node) {
  const int ply = node.ply;
  const int limit = depthLimit[ply];
  depthTarget[ply] = int8_t(limit);
  node.reducedDepth = NOT_REDUCED;
  const board::PlyRecord& record = board::plyRecords[ply];
  const int opponent = opponentSide();
  if (!node.opponentActive) {
    const int reduced = std::max(ply + SHALLOW_PLIES, limit - REDUCTION);
    const bool promotionThreat = record.E_menace_promo[opponent] > 0 || record.E_promo[opponent] > 0;
    bool reduce = reduced < limit && plyEval[ply] > node.beta && !node.inCheck &&
                  !(promotionThreat && plyEval[ply] - PROMOTION_THREAT <= node.beta);
    if (reduce && node.oddPly) {
      evaluateThreats(node);
      reduce = plyEval[ply] - threatLargest > node.beta;
    }
    if (reduce) {
      depthTarget[ply] = int8_t(reduced);
      node.reducedDepth = int8_t(reduced);
      return;
    }
  }
  if (limit - ply > SHALLOW_PLIES) depthTarget[ply] = int8_t(ply + SHALLOW_PLIES);
}

// Steps 1 to 16 of a node; false when a limit ended the search before the first pass.
bool enterNode(FullWidthNode& node, uint8_t scout) {
  // 1. Ply, side, and the capture count of the line.
  const int8_t ply = int8_t(board::searchPly + 1);
  node.ply = ply;
  plySign[ply] = sideSign();
  board::searchPly = ply;
  bool captureExtended = false;
  if (ply == ROOT_PLY) {
    enterRoot();
  } else {
    const MoveEntry& entering = playedMove[ply];
    const uint8_t taken = entering.capLetter;
    const bool takesPiece = taken != 0 && taken != uint8_t(board::NO_SLOT) && taken != board::PAWN;
    if (takesPiece || entering.move->order == 0) {
      ++board::plyRecords[ply].searchByte;
      captureExtended = true;
    }
  }
  board::PlyRecord& record = board::plyRecords[ply];
  // 2. Recapture square, the hint left by the parent's probe, quick move.
  node.recaptureSquare = playedMove[ply].move->to;
  node.hint = hash::ttMove;
  hash::ttMove = nullptr;
  quickMove[ply] = 0;
  // 3. Scout window.
  node.alpha = node.entryAlpha = plyWindow[ply].alpha;
  node.beta = plyWindow[ply].beta;
  node.scout = node.beta < SCOUT_LIMIT && scout == 1;
  if (node.scout) node.alpha = node.beta - 1;
  // 4. Per-node state; the root keeps the game position's discovered-check candidate.
  if (ply != ROOT_PLY) board::discoverPiece[ply] = board::NO_SLOT;
  board::regenList[ply][0] = 0;
  node.oddPly = (ply & 1) != 0;
  pvLines[ply][0].move = &emptyMoveRecord;
  // 5. Real-time check and periodic line.
  realTimeCheck();
  if (nodes % PERIODIC_INTERVAL == 0) sendPeriodicLine();
  // The root goes on to its preparation, which seeds the best line with a move of this
  // position: the input read here may end the search at once.
  if (abortSearch && ply != ROOT_PLY) return false;
  // 6. Complete the entering move.
  const MoveEntry& entering = playedMove[ply];
  board::updateCastling(entering.mover, entering.move->from, entering.move->to);
  if (ply != ROOT_PLY) board::refreshMoves(entering);
  node.inCheck = board::inCheck[ply] != 0;
  // 7-8. Opponent's force; check count.
  const int opponent = opponentSide();
  node.opponentActive = record.E_promo[opponent] > 0 || record.E_force[opponent] > 0;
  if (node.inCheck) ++record.checkCount[board::sideToMove];
  // 9-11. Pawn structure, king distance, static values.
  const MoveRecord& move = *entering.move;
  if (record.phase != eval::PHASE_PAWNS_ONLY &&
      (ply == ROOT_PLY || movesPawn(move) || entering.capLetter == board::PAWN || isPromotion(move))) {
    eval::pawnStructure();
  }
  if (record.phase > 0) {
    if (ply == ROOT_PLY) eval::kingDistanceRef = 0;
    if (ply == ROOT_PLY + 1) kingDistance();
  }
  plyEval[ply] = eval::evaluate(ply) * plySign[ply];
  plyMaterial[ply] = record.E_materiel * plySign[ply];
  // 12-15. Depths: at the root from the table, below it from the parent's move.
  if (ply == ROOT_PLY) {
    setFirstIterationDepth();
  } else {
    setDepthLimit(node, captureExtended);
    setDepthTarget(node);
    if (plyEval[ply] < node.alpha - LOST_GROUND) quickMove[ply] = 1;
  }
  // 16. Limit check; the root's preparation clears what it may have set and checks again.
  limitCheck();
  if (ply == ROOT_PLY) return prepareRoot(node);
  return abortSearch == 0;
}

// --- Searching a move ---

// Move depth of a candidate from the node's depth target and the candidate's class.
int moveDepthFor(const FullWidthNode& node, CandidateEntry& entry, int8_t moveClass) {
  const int ply = node.ply;
  const int target = depthTarget[ply];
  const MoveRecord& move = *entry.record;
  int depth = target;
  if (!node.inCheck) {
    const int8_t phase = board::plyRecords[ply].phase;
    if (moveClass == CLASS_DOUBTFUL) {
      depth = ply + (target - ply) / 2;
    } else if (moveClass == CLASS_QUIET && phase <= eval::PHASE_MIDDLE) {
      depth = std::max(ply, target - (movesPawn(move) ? 2 : 1));
    } else if (moveClass == CLASS_WINNING_CAPTURE && (move.capLetter == board::QUEEN || movesPawn(move))) {
      depth = std::max(ply, target - 1);
    }
  }
  if (candidateGivesCheck(entry)) depth = target;
  if (depth < ply) return depth;
  if (moveClass != CLASS_BAD) depth = std::max(depth, iterationDepth / 2);
  return depth;
}

int32_t tableMargin(const FullWidthNode& node) { return node.oddPly ? TABLE_MARGIN_ODD : TABLE_MARGIN_EVEN; }

// Whether stored information says the move is hopeless enough to skip: the stored depth must
// cover a fair part of the move's depth.
bool hopelessByTable(const FullWidthNode& node, int depth, int32_t score, int8_t storedDepth) {
  const int ply = node.ply;
  const int remaining = depth - ply;
  const int needed = remaining / 4 + TABLE_SKIP_BASE;
  return ply + needed < depth && needed <= storedDepth &&
         score < std::max(node.alpha, plyBest[ply]) - tableMargin(node);
}

bool tablePruningAllowed(const FullWidthNode& node, const MoveRecord& move) {
  const bool kingOrPawn = move.letter == board::KING || move.letter == board::PAWN;
  return !node.inCheck && node.moveSearched && (board::plyRecords[node.ply].phase < eval::PHASE_ENDING || !kingOrPawn);
}

// Table pruning before the move is made, from what an earlier pass cached in the candidate.
bool skippedBeforeMove(const FullWidthNode& node, CandidateEntry& entry, int depth) {
  const bool cached = entry.probeResult == hash::TT_EXACT || entry.probeResult == hash::TT_SHALLOW ||
                      entry.probeResult == hash::TT_BOUND;
  const bool upperOrExact = entry.probeBound == hash::BOUND_UPPER || entry.probeBound == hash::BOUND_EXACT;
  if (!cached || !upperOrExact || !tablePruningAllowed(node, *entry.record)) return false;
  if (!hopelessByTable(node, depth, entry.probeScore, entry.probeDepth)) return false;
  entry.tried = PASS_SKIPPED;
  entry.scoreValid = 1;
  entry.score = entry.probeScore;
  return true;
}

// Table information for the child, whose key was foreseen before the move: the candidate's cache
// when deep enough, else a probe.
ChildProbe probeChild(const FullWidthNode& node, CandidateEntry& entry, uint64_t key) {
  const int ply = node.ply;
  ChildProbe probe;
  const bool cachedUsable = entry.probeResult == hash::TT_EXACT || entry.probeResult == hash::TT_BOUND;
  if (cachedUsable && depthTarget[ply] - ply <= entry.probeDepth) {
    probe.result = uint8_t(entry.probeResult);
    probe.score = entry.probeScore;
    probe.bound = uint8_t(entry.probeBound);
    probe.depthLeft = entry.probeDepth;
    return probe;
  }
  probe.fresh = true;
  assert(key == hash::positionKey(search::nullMode));
  probe.key = key;
  probe.result = hash::ttProbe(probe.key, moveDepth[ply], 0);
  probe.score = hash::ttScore;
  probe.bound = hash::ttBound;
  probe.depthLeft = hash::ttDepthLeft;
  probe.move = hash::ttMove;
  if (probe.result == hash::TT_MISS) {
    entry.probeResult = 0;
    moveDepth[ply] = int8_t(std::min<int>(moveDepth[ply], ply + SHALLOW_PLIES));
  } else {
    entry.probeResult = int8_t(probe.result);
    entry.probeBound = int8_t(probe.bound);
    entry.probeScore = probe.score;
    entry.probeDepth = probe.depthLeft;
  }
  return probe;
}

// Table pruning after the move is made, on a shallow entry: skips a hopeless move, or shortens
// a poor one to ply + 5. True when the move was taken back and skipped.
bool skippedAfterMove(const FullWidthNode& node, CandidateEntry& entry, const ChildProbe& probe, int8_t moveClass) {
  const int ply = node.ply;
  if (probe.result != hash::TT_SHALLOW || (probe.bound != hash::BOUND_EXACT && probe.bound != hash::BOUND_UPPER) ||
      node.inCheck || !node.moveSearched) {
    return false;
  }
  const bool kingOrPawn = entry.record->letter == board::KING || entry.record->letter == board::PAWN;
  if ((board::plyRecords[ply].phase < eval::PHASE_ENDING || !kingOrPawn) &&
      hopelessByTable(node, moveDepth[ply], probe.score, probe.depthLeft)) {
    takeBack(node.ply, 0);
    entry.scoreValid = 1;
    entry.score = probe.score;
    return true;
  }
  const bool poor = probe.score < std::max(node.alpha, plyBest[ply]) - TABLE_SHORTEN_MARGIN;
  if (ply + SHALLOW_PLIES < moveDepth[ply] && (poor || moveClass == CLASS_BAD)) moveDepth[ply] = int8_t(ply + SHALLOW_PLIES);
  return false;
}

// The move's history entry for the repetition test, and the end mark after it.
void writeHistory(int8_t ply, const MoveRecord& move) {
  const int index = ply + board::gamePly - board::historyBase;
  if (index < 0 || index >= board::GAME_HISTORY_SIZE) return;
  board::gameHistory[index] =
      board::RepetitionEntry{move.from, move.to, board::board[move.to].occupant, plySign[ply], 0};
  if (index + 1 < board::GAME_HISTORY_SIZE) {
    board::gameHistory[index + 1].from = board::HISTORY_END;
    board::gameHistory[index + 1].to = board::HISTORY_END;
  }
}

// Whether the move just made mates: the child is in check with no legal move. Refreshes the
// child's ply, so the caller takes the move back with its activities.
bool childIsMated(int8_t ply) {
  board::searchPly = int8_t(ply + 1);
  board::regenList[ply + 1][0] = 0;
  board::refreshMoves(playedMove[ply + 1]);
  const bool mated = board::inCheck[ply + 1] != 0 && !hasLegalMove(int8_t(ply + 1));
  board::searchPly = ply;
  return mated;
}

// The child's line when its score came from the table: the stored move, then the table code.
void tableLine(int8_t ply, MoveRecord* stored) {
  MoveEntry* line = pvLines[ply + 1];
  if (stored == nullptr) {
    line[0].kind = END_IN_TABLE;
    return;
  }
  const board::SquareRecord& from = board::board[stored->from];
  const board::SquareRecord& to = board::board[stored->to];
  line[0] = MoveEntry{board::KIND_PLAYED, from.slot, to.occupant, to.slot, stored};
  line[1].kind = END_IN_TABLE;
}

bool probeUsable(const FullWidthNode& node, const ChildProbe& probe) {
  if (!probe.fresh) return false;
  if (probe.result == hash::TT_EXACT) return true;
  if (probe.result != hash::TT_BOUND) return false;
  const int32_t bar = std::max(plyBest[node.ply], node.alpha);
  return (probe.bound == hash::BOUND_UPPER && probe.score <= bar) ||
         (probe.bound == hash::BOUND_LOWER && probe.score >= node.beta);
}

// Which shortcut scored the child without searching it.
enum class Shortcut : uint8_t { NONE, RULE, TABLE };

// Shortcuts that score the child without searching it: the fifty-move rule, repetitions and a
// usable table entry. The move is taken back when one applied.
Shortcut childShortcut(const FullWidthNode& node, const ChildProbe& probe) {
  const int8_t ply = node.ply;
  const board::PlyRecord& child = board::plyRecords[ply + 1];
  if (board::gamePly - child.lastIrreversiblePly + ply >= board::FIFTY_MOVE_PLIES && nullMode == 0) {
    // A mate on the hundredth ply is still a mate.
    if (childIsMated(ply)) {
      const int32_t mated = ply + 1 - MATE_SCORE;
      setChildResult(ply, mated, mated, END_MATE);
    } else {
      setChildResult(ply, 0, -plyMaterial[ply], END_FIFTY_MOVES);
    }
    takeBack(ply, 1);
    return Shortcut::RULE;
  }
  const uint8_t repeated = repetition(child.lastIrreversiblePly);
  if (repeated == 3 || repeated == 2 || (repeated == 1 && plyEval[ply] > 0)) {
    setChildResult(ply, 0, 0, repeated == 3 ? END_REPETITION : END_DRAW);
    takeBack(ply, 0);
    return Shortcut::RULE;
  }
  if (probeUsable(node, probe)) {
    plyBest[ply + 1] = plyBestMaterial[ply + 1] = -probe.score;
    tableLine(ply, probe.move);
    takeBack(ply, 0);
    return Shortcut::TABLE;
  }
  return Shortcut::NONE;
}

// The node takes a move whose score beats its best: its line, its best, and the root's part.
void takeAsBest(FullWidthNode& node, CandidateEntry& entry, int32_t score) {
  const int8_t ply = node.ply;
  entry.order = CLASS_GOOD;
  node.hasBest = true;
  node.bestEntry = entry.index;
  plyBest[ply] = score;
  plyBestMaterial[ply] = -plyBestMaterial[ply + 1];
  const MoveRecord& move = *entry.record;
  pvLines[ply][0] = MoveEntry{board::KIND_PLAYED, move.mover, move.capLetter, move.capSlot, entry.record};
  copyLine();
}

// At levelMax the child is scored by its static evaluation; the node may take it as best.
Outcome staticChild(FullWidthNode& node, CandidateEntry& entry) {
  const int8_t ply = node.ply;
  const int8_t childSign = int8_t(-plySign[ply]);
  const MoveRecord& move = *entry.record;
  board::searchPly = int8_t(ply + 1);
  board::updateCastling(move.mover, move.from, move.to);
  const int32_t value = eval::evaluate(int8_t(ply + 1)) * childSign;
  board::searchPly = ply;
  const int32_t childMaterial = board::plyRecords[ply + 1].E_materiel * childSign;
  plyBest[ply + 1] = value;
  plyBestMaterial[ply + 1] = childMaterial;
  playedMove[ply + 2].kind = END_LEVEL_MAX;
  takeBack(ply, 0);
  node.moveSearched = true;
  if (node.hasBest && -value <= plyBest[ply]) return Outcome::NEXT;
  pvLines[ply + 1][0].kind = END_LEVEL_MAX;
  takeAsBest(node, entry, -value);
  if (ply == ROOT_PLY) rootMoveImproved(node);
  return plyBest[ply] >= node.beta ? Outcome::CUTOFF : Outcome::NEXT;
}

// Whether the child, near the limit, is answered well enough by the interior search.
bool horizonChild(const FullWidthNode& node, const MoveRecord& move, int32_t beta) {
  if (node.inCheck) return false;
  const int ply = node.ply;
  const int32_t optimistic = plyEval[ply] + move.gain;
  if (ply == depthLimit[ply] - 1 && beta <= optimistic - HORIZON_MARGIN) return true;
  const int32_t margin = node.oddPly ? HORIZON_MARGIN_ODD : HORIZON_MARGIN;
  return ply > ROOT_PLY && ply == depthLimit[ply] - 2 && beta <= optimistic - margin;
}

void searchInterior(int8_t ply) {
  selectiveStartPly = int8_t(ply + 1);
  interiorSearch();
  selectiveStartPly = NO_SELECTIVE_PLY;
}

// Searches the child in the window (alpha, beta) of the node's view.
void searchChild(FullWidthNode& node, CandidateEntry& entry, const ChildProbe& probe, int32_t alpha, int32_t beta) {
  const int8_t ply = node.ply;
  const uint8_t childScout = node.hasBest && beta - 1 > alpha;
  plyWindow[ply + 1] = Window{-beta, -alpha};
  playedMove[ply + 2].kind = END_DESCENT;
  previousBest[ply + 1] = entry.childBest;
  // The child's hint is the stored move of its own position.
  hash::ttMove = probe.move;
  if (ply < moveDepth[ply] && !horizonChild(node, *entry.record, beta))
    rootSearch(childScout);
  else
    searchInterior(ply);
  if (ply == ROOT_PLY && !abortSearch) ++rootMovesDone;
}

uint8_t boundOf(int32_t score, int32_t alpha, int32_t beta) {
  if (score <= alpha) return hash::BOUND_UPPER;
  return score >= beta ? hash::BOUND_LOWER : hash::BOUND_EXACT;
}

// Steps 18 to 32 for one candidate of the node.
Outcome searchMove(FullWidthNode& node, int8_t index, int8_t moveClass) {
  const int8_t ply = node.ply;
  CandidateEntry& entry = candidates[ply][index];
  MoveRecord& move = *entry.record;
  // The child's table slots are fetched while the move is tested and made.
  const uint64_t childKey = hash::keyAfter(move, search::nullMode);
  hash::prefetchSlots(childKey);
  eval::prefetchPawnSlots(move);
  // 18. Legality.
  entry.tried = 1;
  if (entry.legal != board::LEGAL && legalityFilter(move, playedMove[ply], node.legalSeen, entry.legal) != board::LEGAL) {
    return Outcome::NEXT;
  }
  if (ply == ROOT_PLY && rootMoveExcluded(move)) return Outcome::NEXT;   // searchmoves, MultiPV
  // 19. The move into the child's slot.
  playedMove[ply + 1] = MoveEntry{board::KIND_PLAYED, move.mover, move.capLetter, move.capSlot, &move};
  ++nodes;
  // 20. Move depth, and the table pruning before the move from an earlier pass.
  const int depth = moveDepthFor(node, entry, moveClass);
  if (depth < ply) return Outcome::NEXT;
  moveDepth[ply] = int8_t(depth);
  if (skippedBeforeMove(node, entry, depth)) return Outcome::NEXT;
  const int32_t nodeAlpha = node.alpha;
  ChildProbe probe;
  bool again = false;
  for (;;) {
    // 21. Make the move.
    board::copyPlyRecord(ply);
    board::makeMove(move.mover, move.from, move.to, move.special, move.promo, 1);
    if (ply == ROOT_PLY) {
      if (!again) ++node.currmoveCount;
      reportCurrentMove(playedMove[ply + 1], node.currmoveCount);
    }
    // 22-23. Table information and the table pruning after the move.
    if (!again) {
      probe = probeChild(node, entry, childKey);
      if (skippedAfterMove(node, entry, probe, moveClass)) return Outcome::NEXT;
    }
    // 24. Fifty-move base and history entry.
    if (board::isIrreversible(move.letter, move.special, move.capLetter)) board::plyRecords[ply + 1].lastIrreversiblePly = int16_t(board::gamePly + ply);
    writeHistory(ply, move);
    // 24-27. The child's score: a shortcut, its static value at levelMax, or its search.
    int32_t alpha = nodeAlpha;
    int32_t beta = node.beta;
    const Shortcut shortcut = childShortcut(node, probe);
    if (shortcut == Shortcut::NONE) {
      if (ply >= levelMax) return staticChild(node, entry);
      alpha = std::max(nodeAlpha, plyBest[ply]);
      searchChild(node, entry, probe, alpha, beta);
    }
    // 28. The score. A bound from the table stays the bound it is: an upper bound at or below
    // the node's best may lie above the node's alpha, and would otherwise be taken, and stored
    // again, as an exact score.
    if (abortSearch) return Outcome::ABORTED;
    node.moveSearched = true;
    const int32_t score = -plyBest[ply + 1];
    const bool tableBound = shortcut == Shortcut::TABLE && probe.result == hash::TT_BOUND;
    const uint8_t bound = tableBound ? probe.bound : boundOf(score, alpha, beta);
    // 29. An improving move searched short of the target is searched again to the limit.
    const bool improved = score > plyBest[ply] || !node.hasBest;
    if (improved && moveDepth[ply] < depthTarget[ply]) {
      moveDepth[ply] = depthLimit[ply];
      again = true;
      continue;
    }
    if (improved) entry.improved = 1;
    // 30. Store, and keep the score in the candidate.
    const MoveEntry& reply = pvLines[ply + 1][0];
    if (probe.fresh && probe.result != hash::TT_EXACT) {
      hash::ttStore(probe.key, score, moveDepth[ply], 0, 0, bound, reply);
    }
    entry.score = score;
    entry.scoreBound = bound;
    entry.scoreValid = 1;
    if (reply.kind < board::KIND_LIST_END && reply.move != nullptr) entry.childBest = reply.move;
    // 31. A new best.
    if (!improved) return Outcome::NEXT;
    takeAsBest(node, entry, score);
    if (ply == ROOT_PLY) {
      rootMoveImproved(node);
      // The root's bonus may lift the best to beta: that is a fail high too, or the next moves
      // would be searched in a window whose alpha lies above its beta.
      if (plyBest[ply] >= node.beta) return Outcome::CUTOFF;
    }
    // 32. Cut-off, with a killer for the shallower passes.
    if (bound != hash::BOUND_LOWER) return Outcome::NEXT;
    if (depthTarget[ply] < depthLimit[ply] && move.to != node.recaptureSquare) recordKiller(ply, &move);
    return Outcome::CUTOFF;
  }
}

// --- Finish and exit ---

// What a node returns when no move reached alpha: alpha, or its static value under a full window.
void setFailLow(const FullWidthNode& node) {
  const int8_t ply = node.ply;
  if (node.alpha > NO_SCORE)
    setNodeResult(ply, node.alpha, node.alpha, END_NO_SUITE);
  else
    setNodeResult(ply, plyEval[ply], plyMaterial[ply], END_NO_SUITE);
}

// Step 33: a node without a best move is mated, stalemated or failed low.
void finishNode(const FullWidthNode& node) {
  if (node.hasBest) return;
  const int8_t ply = node.ply;
  const bool legalMoveExists = node.legalSeen != 0 || hasLegalMove(ply);
  if (!legalMoveExists) {
    if (node.inCheck) {
      const int32_t mated = ply - MATE_SCORE;
      setNodeResult(ply, mated, mated, END_MATE);
    } else {
      setNodeResult(ply, 0, 0, END_STALEMATE);
    }
    if (ply == ROOT_PLY) rootExact = 1;
    return;
  }
  if (node.inCheck && node.legalSeen == 0) base::error("\nS_471");
  setFailLow(node);
}

// Steps 17 to 33: one pass over the node's moves.
void searchPass(FullWidthNode& node, bool repeated) {
  // 17. Pass start.
  const int8_t ply = node.ply;
  plyBest[ply] = plyBestMaterial[ply] = NO_SCORE;
  pvLines[ply][0].kind = END_NO_LINE;
  node.hasBest = node.moveSearched = node.frontierSkip = false;
  node.currmoveCount = 0;
  startOrdering(node, repeated);
  int8_t moveClass = 0;
  for (;;) {
    const int8_t index = nextMove(node, moveClass);
    if (index == NO_ENTRY) break;
    if (searchMove(node, index, moveClass) != Outcome::NEXT) return;
  }
  finishNode(node);
}

// Step 34 below the root: a node first searched short of its limit is searched again to it,
// unless it was reduced and failed high.
bool deepenNode(const FullWidthNode& node) {
  const int8_t ply = node.ply;
  if (abortSearch || depthTarget[ply] + 1 > levelMax) return false;
  if (node.reducedDepth != NOT_REDUCED && plyBest[ply] >= node.beta) return false;
  if (depthTarget[ply] == depthLimit[ply]) return false;
  depthTarget[ply] = depthLimit[ply];
  return true;
}

// Step 36: a scout result inside the entry window is searched again with that window.
bool researchScout(FullWidthNode& node) {
  const int8_t ply = node.ply;
  if (abortSearch || !node.scout || node.searchedAgain) return false;
  if (plyBest[ply] <= node.entryAlpha || plyBest[ply] >= node.beta) return false;
  node.alpha = node.entryAlpha;
  node.searchedAgain = true;
  pvLines[ply][0].kind = END_NO_LINE;
  return true;
}

// The pass start's poll below the root, and the root's own pass start; false when it aborted.
bool passMayStart(FullWidthNode& node) {
  if (node.ply == ROOT_PLY) return startRootPass(node);
  pollInput();
  return !abortSearch;
}

}  // namespace

void searchRootPass(FullWidthNode& node) { searchPass(node, true); }

uint32_t rootSearch(uint8_t scout) {
  FullWidthNode node;
  if (enterNode(node, scout)) {
    bool repeated = false;
    for (;;) {
      if (passMayStart(node)) {
        searchPass(node, node.ply == ROOT_PLY ? iterationDone != 0 : repeated);
        // 34. Another pass: the root's next iteration or re-search, a node's full depth.
        const bool again = node.ply == ROOT_PLY ? endRootPass(node) : deepenNode(node);
        repeated = true;
        if (again) continue;
      } else if (node.ply == ROOT_PLY) {
        endRootPass(node);
      }
      // 35. A move skipped at the frontier might have reached alpha.
      if (!node.inCheck && node.frontierSkip && plyBest[node.ply] < node.alpha) {
        plyBest[node.ply] = plyBestMaterial[node.ply] = node.alpha;
      }
      if (!researchScout(node)) break;
    }
  }
  // 37. Back to the parent.
  board::searchPly = int8_t(node.ply - 1);
  if (node.ply == ROOT_PLY) return rootResultCode();
  board::unmakeMove(playedMove[node.ply], 1);
  return 0;
}

}  // namespace search
