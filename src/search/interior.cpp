// The interior search: entry, stand pat and the null move, searching one move, the stage
// controller, finish and exit. The stage filters are in interior_stages.cpp.
#include "search/interior.h"

#include <algorithm>
#include <cassert>

#include "base/output.h"
#include "board/attacks.h"
#include "board/game.h"
#include "board/make_move.h"
#include "board/refresh.h"
#include "board/setup.h"
#include "eval/evaluate.h"
#include "eval/pawns.h"
#include "hash/hash.h"
#include "search/interior_node.h"
#include "search/limits.h"
#include "search/lines.h"
#include "search/repetition.h"
#include "search/root.h"
#include "search/tactics.h"

namespace search::interior {

namespace {

constexpr int64_t PERIODIC_LINE_MASK = (int64_t(1) << 21) - 1;  // a progress line every 2^21 nodes
constexpr int64_t POLL_MASK = POLL_INTERVAL - 1;
constexpr int8_t NO_DISCOVERY = 99;
// A node writes its children's slots at ply + 2, so no node may stand deeper than this.
constexpr int8_t LAST_NODE_PLY = SEARCH_PLIES - 3;
constexpr int8_t NULL_PROBE = 2;                 // nullMode while a null-move probe is searched
constexpr int8_t NO_NULL_PLY = -1;
constexpr int8_t NULL_HISTORY_SQUARE = 98;       // from and to of a null move in the history
// The null move: a pass that loses this much shows a threat.
constexpr int32_t NULL_THREAT_MARGIN = 4500;
// Inside a probe, the side that passed and stands this much better needs no search.
constexpr int32_t NULL_PROBE_MARGIN = 2000;
constexpr int32_t NULL_PROBE_CUT_MARGIN = 1000;
// Far above beta the null move cannot tell anything.
constexpr int32_t NULL_RANGE = board::QUEEN_VALUE;
constexpr int8_t THREAT_FORCE = 2;               // enemy attacks on two dearer pieces
constexpr int THREATENED_PIECES = 2;
// A node this far ahead of the game's score, and clearly winning, is good enough.
constexpr int32_t AHEAD_OF_GAME = 30000;
constexpr int32_t CLEARLY_WINNING = 20000;
// In check, a position this far below alpha keeps alpha once a move has been found.
constexpr int32_t CHECK_FAIL_LOW_MARGIN = 5000;
constexpr int8_t FORK_PLIES = 3;                 // forks are searched this far into the subtree
constexpr int8_t CHECK_LINE_PLIES = 15;
constexpr int32_t CHECK_BUDGET = 4;
constexpr int8_t NO_LIMIT = 99;
constexpr int8_t FULL_REPLY_FREE_PLY = 3;        // below this ply a full reply may repeat

bool isNullMove(const board::MoveEntry& entry) {
  return entry.kind == board::KIND_NULL_MOVE || entry.kind == board::KIND_NULL_THREAT;
}

bool isCapture(uint8_t capLetter) { return capLetter != 0 && capLetter != uint8_t(board::NO_SLOT); }

// Writes a line-end code into the node's line and into its child slot.
void endOwnLine(int8_t ply, uint8_t code) {
  pvLines[ply][0].kind = code;
  playedMove[ply + 1].kind = code;
}

// Writes a line-end code into the child's line and into the child's child slot.
void endChildLine(int8_t ply, uint8_t code) {
  pvLines[ply + 1][0].kind = code;
  playedMove[ply + 2].kind = code;
}

// The node's best score is already far enough above the game's score.
bool farAhead(const InteriorNode& node) {
  const int32_t best = plyBest[node.ply];
  return (node.sign * best - referenceScore) * node.sign > AHEAD_OF_GAME && best > CLEARLY_WINNING;
}

// Writes the move of the history entry at the ply's index and marks the entry after it as the end.
void writeHistory(int8_t ply, int8_t from, int8_t to, uint8_t letter, int8_t sign) {
  const int index = ply + board::gamePly - board::historyBase;
  if (index < 0 || index >= board::GAME_HISTORY_SIZE) return;
  board::gameHistory[index] = board::RepetitionEntry{from, to, letter, sign, 0};
  if (index + 1 < board::GAME_HISTORY_SIZE) {
    board::gameHistory[index + 1].from = board::HISTORY_END;
    board::gameHistory[index + 1].to = board::HISTORY_END;
  }
}

// The line of a child whose score came from the table: the stored move, if any, then 'p'. The
// captured letter and slot are read on the board; en passant takes the pawn behind `to`.
void writeTableLine(int8_t childPly) {
  board::MoveEntry* line = pvLines[childPly];
  board::MoveRecord* move = hash::ttMove;
  if (move == nullptr) {
    line[0].kind = END_IN_TABLE;
    return;
  }
  const board::SquareRecord& from = board::board[move->from];
  const board::SquareRecord& to = board::board[move->to];
  line[0] = board::MoveEntry{KIND_INTERIOR, from.slot, to.occupant, to.slot, move};
  if (move->special == board::EN_PASSANT) {
    line[0].capLetter = board::PAWN;
    line[0].capSlot = board::board[move->to - from.colour].slot;
  }
  line[1].kind = END_IN_TABLE;
}

// --- Entry ---

// Castling rights and the refresh of the entering move (a null move only clears the check).
void completeEnteringMove(int8_t ply) {
  board::MoveEntry& entering = playedMove[ply];
  if (!isNullMove(entering)) {
    const board::MoveRecord& m = *entering.move;
    board::updateCastling(entering.mover, m.from, m.to);
  }
  board::refreshMoves(entering);
}

bool touchesPawns(const board::MoveEntry& entering) {
  if (isNullMove(entering)) return false;
  const board::MoveRecord& m = *entering.move;
  return m.letter == board::PAWN || entering.capLetter == board::PAWN || m.special == board::PROMOTION;
}

void forkRule(InteriorNode& node) {
  if (threatLineActive != 0 && node.ply > threatLinePly + 1) {
    node.knightForksAllowed = node.pawnForksAllowed = false;
  } else if (nullMode == 0 || nullSign != node.sign) {
    node.knightForksAllowed = node.pawnForksAllowed = node.ply <= node.forkLimit;
  } else {
    node.knightForksAllowed = node.pawnForksAllowed = false;
  }
}

// The selective horizon and the stage permissions of the node.
void setPermissions(InteriorNode& node) {
  const int8_t side = board::sideToMove;
  if (nullMode == 0) {
    node.captureLimit = NO_LIMIT;
    node.forkLimit = int8_t(selectiveStartPly + FORK_PLIES);
    node.checkLineLimit = std::max<int8_t>(CHECK_LINE_PLIES, node.forkLimit);
    node.checkBudget = board::plyRecords[selectiveStartPly].checkCount[side] -
                       board::plyRecords[node.ply].checkCount[side] + CHECK_BUDGET;
  } else {
    node.captureLimit = node.forkLimit = nullPly;
    node.checkBudget = NO_LIMIT;
    node.checkLineLimit = CHECK_LINE_PLIES;
  }
  node.checksAllowed = true;
  node.pawnForksAllowed = true;
  if (checkLineActive != 0 && nullMode == 0) {
    if (checkLineSign != node.sign) node.checksAllowed = false;
    if (node.inCheck) {
      node.knightForksAllowed = node.pawnForksAllowed = false;
    } else {
      forkRule(node);
    }
  } else if (node.inCheck) {
    node.checksAllowed = node.knightForksAllowed = node.pawnForksAllowed = false;
  } else {
    if ((nullMode != 0 && nullSign == node.sign) || node.ply > node.forkLimit || node.checkBudget < 1) {
      node.checksAllowed = false;
    }
    forkRule(node);
  }
}

// Entry steps up to the stages; Return when the node leaves at once.
Next enterNode(InteriorNode& node) {
  // 1. The ply and the side to move.
  const int8_t ply = int8_t(board::searchPly + 1);
  node.ply = ply;
  node.sign = board::sideToMove == board::WHITE ? 1 : -1;
  node.firstSlot = board::sideToMove == board::WHITE ? board::WHITE_FIRST_SLOT : board::BLACK_FIRST_SLOT;
  plySign[ply] = node.sign;
  board::searchPly = ply;
  if (ply > selDepth) selDepth = ply;
  // Every entry from the full-width search names the subtree's first ply; without one this
  // node opens the subtree, so that the check budget reads a record of this line.
  if (selectiveStartPly < 1 || selectiveStartPly > ply) {
    selectiveStartPly = ply;
    node.ownsSelectiveStart = true;
  }
  // 2. Per-ply resets and local state.
  depthTarget[ply] = depthTarget[ply - 1];
  board::discoverPiece[ply] = NO_DISCOVERY;
  board::regenList[ply][0] = 0;
  pvLines[ply][0].move = &emptyMoveRecord;
  node.alpha = plyWindow[ply].alpha;
  node.beta = plyWindow[ply].beta;
  node.storedMove = hash::ttMove;
  node.ownForce = board::plyRecords[ply].E_force[board::sideToMove] > 0;
  // 3. Progress line.
  if ((nodes & PERIODIC_LINE_MASK) == 0) search::sendPeriodicLine();
  // 4. Ply limit: a node deeper than allowed is reported and scored by its static value below.
  const bool beyondLevelMax = ply > levelMax || ply > LAST_NODE_PLY;
  if (beyondLevelMax) base::error("\nErr EX_002");
  // 5. Input.
  if ((nodes & POLL_MASK) == 0) {
    pollForInput();
    if (abortSearch != 0) return Next::Return;
  }
  // 6.-9. The entering move completed, fork squares, check counter, pawn structure.
  completeEnteringMove(ply);
  board::PlyRecord& record = board::plyRecords[ply];
  const int8_t side = board::sideToMove;
  pawnForkSquares[ply][side] = record.pawnThreatLeft[side] & record.pawnThreatRight[side];
  node.inCheck = board::inCheck[ply] != board::NOT_IN_CHECK;
  if (node.inCheck) ++record.checkCount[side];
  if (touchesPawns(playedMove[ply]) && record.phase != eval::PHASE_PAWNS_ONLY) eval::pawnStructure();
  // 10. Static values.
  node.eval = plyEval[ply] = eval::evaluate(ply) * node.sign;
  plyMaterial[ply] = record.E_materiel * node.sign;
  if (beyondLevelMax) {
    plyBest[ply] = node.eval;
    plyBestMaterial[ply] = plyMaterial[ply];
    endOwnLine(ply, END_LEVEL_MAX);
    node.hasResult = true;
    return Next::Return;
  }
  // 11. Inside a null-move probe the side that passed may already stand well enough.
  if (nullMode != 0 && nullSign == node.sign && !node.inCheck && node.eval > plyEval[nullPly] + NULL_PROBE_MARGIN) {
    plyBest[ply] = std::min(node.eval, node.beta);
    plyBestMaterial[ply] = plyMaterial[ply];
    endOwnLine(ply, END_NULL_PROBE);
    node.hasResult = true;
    return Next::Return;
  }
  // 12. Limits: the clock until the speed is known, then the node budget.
  realTimeCheck();
  limitCheck();
  if (abortSearch != 0) return Next::Return;
  // 13.-14.
  setPermissions(node);
  plyBest[ply] = plyBestMaterial[ply] = NO_SCORE;
  plyStage[ply] = STAGE_ENTRY;
  pvLines[ply][0].kind = END_NO_LINE;
  return Next::Continue;
}

// --- Stand pat and the null move ---

// Stands pat on the static value with the code; Return when that reaches beta.
Next standPat(InteriorNode& node, uint8_t code) {
  const int8_t ply = node.ply;
  endOwnLine(ply, code);
  plyBestMaterial[ply] = plyMaterial[ply];
  plyBest[ply] = node.eval;
  node.hasResult = true;
  if (node.eval >= node.beta) {
    plyBest[ply] = node.beta;
    return Next::Return;
  }
  return Next::Continue;
}

// The opponent threatens enough material that a null move may show it.
bool opponentThreatens(const InteriorNode& node) {
  const int opponent = 1 - board::sideToMove;
  const board::PlyRecord& record = board::plyRecords[node.ply];
  if (record.E_force[opponent] >= THREAT_FORCE || record.E_promo[opponent] > 0) return true;
  const int8_t first = int8_t(opponent == board::WHITE ? board::WHITE_FIRST_SLOT : board::BLACK_FIRST_SLOT);
  threatCount(first, int8_t(first + board::PIECE_SLOTS / 2 - 1));
  return threatPawns + threatPieces >= THREATENED_PIECES && node.beta > node.eval - threatLargest;
}

bool nullMoveAllowed(const InteriorNode& node) {
  return !node.moveImproved && !node.nullTried && !node.stoodPat && !node.inCheck && fullReplyActive == 0 &&
         threatLineActive == 0 && node.ply < board::MAX_SEARCH_PLY && node.ply < levelMax &&
         node.alpha < node.eval;
}

// The reply to the pass takes a piece: its square is the threat's target.
void noteThreatTarget(InteriorNode& node) {
  const board::MoveEntry& reply = pvLines[node.ply + 1][0];
  if (reply.kind >= board::KIND_LIST_END || !isCapture(reply.capLetter)) return;
  node.threatTarget = reply.move->to;
  board::scanThreatLines(node.threatTarget);
  const uint8_t attacker = reply.move->letter;
  const uint8_t victim = reply.capLetter;
  const bool dearVictim = victim == board::ROOK || victim == board::QUEEN;
  node.lesserAttacker = ((attacker == board::KNIGHT || attacker == board::BISHOP) && dearVictim) ||
                        (attacker == board::PAWN && victim != board::PAWN) ||
                        (attacker == board::ROOK && victim == board::QUEEN);
}

// Passes and searches the opponent's reply; Return when the node is done.
Next nullMove(InteriorNode& node) {
  const int8_t ply = node.ply;
  // 19. The pass, answered by the table or searched.
  node.nullTried = true;
  const int32_t nullAlpha = std::min(node.alpha, node.eval - NULL_THREAT_MARGIN);
  const int32_t nullBeta = std::min(node.eval, node.beta);
  plyWindow[ply + 1] = Window{-nullBeta, -nullAlpha};
  nullPly = ply;
  ++nodes;
  playedMove[ply + 1].kind = board::KIND_NULL_THREAT;
  playedMove[ply + 2].kind = END_DESCENT;
  nullMode = NULL_PROBE;
  nullSign = node.sign;
  writeHistory(ply, NULL_HISTORY_SQUARE, NULL_HISTORY_SQUARE, 0, node.sign);
  // The key of the position with the other side to move and no en passant square.
  board::sideToMove = int8_t(1 - board::sideToMove);
  board::epBit[ply] = 0;
  const uint64_t key = hash::positionKey(search::nullMode);
  const uint8_t probe = hash::ttProbe(key, 0, uint8_t(NULL_PROBE + 2));
  const bool fromTable =
      probe == hash::TT_EXACT ||
      (probe == hash::TT_BOUND && ((hash::ttBound == hash::BOUND_UPPER && hash::ttScore <= nullAlpha) ||
                                   (hash::ttBound == hash::BOUND_LOWER && hash::ttScore >= nullBeta)));
  if (fromTable) {
    plyBest[ply + 1] = plyBestMaterial[ply + 1] = -hash::ttScore;
    writeTableLine(int8_t(ply + 1));
  } else {
    board::copyPlyRecord(ply);
    interiorSearch();
  }
  board::sideToMove = int8_t(1 - board::sideToMove);
  nullMode = 0;
  nullPly = NO_NULL_PLY;
  nullSign = 0;
  if (abortSearch != 0) return Next::Return;
  // 20. Store.
  const int32_t s = -plyBest[ply + 1];
  const uint8_t bound = s <= nullAlpha ? hash::BOUND_UPPER : s >= nullBeta ? hash::BOUND_LOWER : hash::BOUND_EXACT;
  if (!fromTable) hash::ttStore(key, s, 0, 1, uint8_t(NULL_PROBE), bound, pvLines[ply + 1][0]);
  // 21. A pass that loses something shows what the opponent threatens.
  if (s >= nullBeta) return Next::Continue;
  endOwnLine(ply, END_THREAT);
  node.hasResult = true;
  node.nullFailedLow = true;
  node.threat = s < node.eval - NULL_THREAT_MARGIN;
  plyBest[ply] = plyBestMaterial[ply] = std::max(s, node.alpha);
  if (plyBest[ply] >= node.beta || farAhead(node)) return Next::Return;
  if (node.threat) noteThreatTarget(node);
  return Next::Continue;
}

// Stage 0: stand pat, the null move, or both; Return when the node is done.
Next standPatAndNullMove(InteriorNode& node) {
  // 15.-17. Stand pat at once unless a null move may show a threat.
  const bool considerNull = threatLineActive == 0 && fullReplyActive == 0 && nullMode == 0 &&
                            node.alpha < node.eval && node.eval - node.beta < NULL_RANGE;
  if (!considerNull || !opponentThreatens(node)) {
    node.stoodPat = true;
    if (standPat(node, END_STAND_PAT) == Next::Return) return Next::Return;
  }
  // 18.-21.
  if (nullMoveAllowed(node)) {
    if (nullMove(node) == Next::Return) return Next::Return;
    if (node.nullFailedLow) return Next::Continue;
  }
  // 22. Stand pat after a pass that showed nothing.
  if (!node.nullFailedLow && !node.threat && !node.inCheck && plyBest[node.ply] < node.eval) {
    if (standPat(node, END_STAND_PAT_NULL) == Next::Return) return Next::Return;
    if (farAhead(node)) return Next::Return;
  }
  return Next::Continue;
}

// --- Searching a move ---

void drawChild(int8_t ply, uint8_t code) {
  plyBest[ply + 1] = plyBestMaterial[ply + 1] = 0;
  endChildLine(ply, code);
}

// The line-end code of a repetition draw of the child, 0 when it is none.
uint8_t repetitionCode(const InteriorNode& node) {
  constexpr uint8_t REPEATED_ONCE = 1, REPEATED_TWICE = 2, DRAWN = 3;
  const uint8_t result = repetition(board::plyRecords[node.ply + 1].lastIrreversiblePly);
  if (result == DRAWN) return END_REPETITION;
  if (result == REPEATED_TWICE || (result == REPEATED_ONCE && node.eval > 0)) return END_DRAW;
  return 0;
}

bool tableAnswers(const InteriorNode& node, uint8_t probe) {
  if (probe == hash::TT_EXACT) return true;
  if (probe != hash::TT_BOUND) return false;
  const int32_t floor = std::max(plyBest[node.ply], node.alpha);
  return (hash::ttBound == hash::BOUND_UPPER && hash::ttScore <= floor) ||
         (hash::ttBound == hash::BOUND_LOWER && hash::ttScore >= node.beta);
}

// At levelMax the child is scored by its static value; the node's best may take it.
Next staticChild(InteriorNode& node, const board::MoveEntry& move) {
  const int8_t ply = node.ply;
  const board::MoveRecord& m = *move.move;
  // The child's own record gets its castling rights and is evaluated at its own ply.
  ++board::searchPly;
  board::updateCastling(move.mover, m.from, m.to);
  const int32_t value = eval::evaluate(int8_t(ply + 1));
  --board::searchPly;
  const int8_t childSign = int8_t(-node.sign);
  plyBest[ply + 1] = value * childSign;
  plyBestMaterial[ply + 1] = board::plyRecords[ply + 1].E_materiel * childSign;
  playedMove[ply + 2].kind = END_LEVEL_MAX;
  board::unmakeMove(playedMove[ply + 1], 0);
  const int32_t score = -plyBest[ply + 1];
  if (score > plyBest[ply]) {
    plyBestMaterial[ply] = -plyBestMaterial[ply + 1];
    pvLines[ply][0] = move;
    pvLines[ply][1].kind = END_LEVEL_MAX;
    plyBest[ply] = score;
    node.hasResult = true;
    if (score >= node.beta) return Next::Return;
  }
  return Next::Continue;
}

// Searches the child in the window above the best so far, opening a check line when the node
// answers a check quietly.
void searchChild(InteriorNode& node, const board::MoveEntry& move, int32_t alpha) {
  const int8_t ply = node.ply;
  plyWindow[ply + 1] = Window{-node.beta, -alpha};
  playedMove[ply + 2].kind = END_DESCENT;
  if (node.inCheck && checkLineActive == 0 && board::plyRecords[ply].phase < eval::PHASE_MIDDLE && nullMode == 0 &&
      !isCapture(move.capLetter) && node.forkLimit <= ply) {
    checkLineSign = int8_t(-node.sign);
    checkLineActive = 1;
    checkLinePly = ply;
  }
  interiorSearch();
  if (board::searchPly == checkLinePly) {
    checkLineActive = 0;
    checkLineSign = 0;
    checkLinePly = 0;
  }
}

// Scores the child, stores it, and takes it as the node's best when it is; Return on a cut-off.
Next scoreChild(InteriorNode& node, const board::MoveEntry& move, uint64_t key, int32_t alpha, bool fromTable) {
  const int8_t ply = node.ply;
  // 32. The bound.
  int32_t s = -plyBest[ply + 1];
  uint8_t bound = hash::BOUND_EXACT;
  if (s <= alpha) {
    bound = hash::BOUND_UPPER;
    if (node.futilityRaise) {
      plyBest[ply + 1] = -alpha;
      s = alpha;
    }
  } else if (s >= node.beta) {
    bound = hash::BOUND_LOWER;
  }
  // 33. Store.
  if (!fromTable) hash::ttStore(key, s, 0, 1, uint8_t(nullMode), bound, pvLines[ply + 1][0]);
  // 34.-35. A better move.
  if (s <= plyBest[ply] && node.hasResult) return Next::Continue;
  plyBest[ply] = s;
  plyBestMaterial[ply] = -plyBestMaterial[ply + 1];
  node.moveImproved = true;
  pvLines[ply][0] = move;
  copyLine();
  if (node.threat && plyBest[ply] >= std::min(node.eval - NULL_THREAT_MARGIN, node.beta)) {
    node.threat = false;
    node.threatParried = true;
  }
  node.hasResult = true;
  // 36. Cut-offs.
  if (bound == hash::BOUND_LOWER || farAhead(node)) return Next::Return;
  if (nullMode == NULL_PROBE && nullSign == node.sign && plyBest[ply] > plyEval[nullPly] - NULL_PROBE_CUT_MARGIN) {
    return Next::Return;
  }
  if (!node.inCheck && node.threatParried && !node.threat && plyStage[ply] >= STAGE_THREAT_REPLIES) {
    return Next::Return;
  }
  return Next::Continue;
}

// --- Stage controller, finish ---

// The stage after the one that has run out of moves, or STAGE_FINISH or STAGE_RETURN.
int8_t nextStage(InteriorNode& node, int8_t stage) {
  const int8_t ply = node.ply;
  const bool improvedEnough = node.moveImproved && node.eval - FUTILITY_MARGIN < plyBest[ply];
  switch (stage) {
    case STAGE_ENTRY:
      if (checkLineActive != 0 && checkLineSign == node.sign && nullMode == 0) {
        return ply > node.checkLineLimit ? STAGE_FINISH : STAGE_CHECKS_ONLY;
      }
      return STAGE_CAPTURES;
    case STAGE_CAPTURES:
      node.tableMode = node.tableComplete;
      if (!node.inCheck) return STAGE_MAIN;
      if (node.moveImproved && node.eval < node.alpha - CHECK_FAIL_LOW_MARGIN && plyBest[ply] > -MATE_THRESHOLD) {
        plyBest[ply] = std::max(plyBest[ply], node.alpha);
        return STAGE_RETURN;
      }
      if (improvedEnough) return STAGE_RETURN;
      return board::inCheck[ply] == board::DOUBLE_CHECK ? STAGE_EVERYTHING : STAGE_MAIN;
    case STAGE_MAIN:
      if (node.inCheck) return improvedEnough ? STAGE_RETURN : STAGE_EVERYTHING;
      return node.threat ? STAGE_THREAT_REPLIES : STAGE_FINISH;
    case STAGE_THREAT_REPLIES:
      if (node.threat && (fullReplyActive == 0 || ply < FULL_REPLY_FREE_PLY)) {
        fullReplyActive = 1;
        if (fullReplyPly == 0) fullReplyPly = ply;
        return STAGE_EVERYTHING;
      }
      return STAGE_FINISH;
    default:
      return STAGE_FINISH;
  }
}

// A node without a result scores stand pat, stalemate or mate.
void finish(InteriorNode& node) {
  if (node.hasResult) return;
  const int8_t ply = node.ply;
  const bool legalMove = anyLegalMove(node);
  uint8_t code = END_MATE;
  if (!node.inCheck && legalMove) {
    plyBest[ply] = plyBestMaterial[ply] = std::max(node.eval, node.alpha);
    code = END_NO_BETTER;
  } else if (!node.inCheck) {
    plyBest[ply] = plyBestMaterial[ply] = 0;
    code = END_STALEMATE;
  } else if (legalMove) {
    return;
  } else {
    plyBest[ply] = plyBestMaterial[ply] = ply - MATE_SCORE;
  }
  node.hasResult = true;
  endOwnLine(ply, code);
}

void runStages(InteriorNode& node) {
  int8_t stage = node.inCheck ? STAGE_CAPTURES : STAGE_ENTRY;
  for (;;) {
    plyStage[node.ply] = stage;
    const Next next = stage == STAGE_ENTRY ? standPatAndNullMove(node) : runStage(node, stage);
    if (next == Next::Return) return;
    stage = nextStage(node, stage);
    if (stage == STAGE_RETURN) return;
    if (stage == STAGE_FINISH) {
      finish(node);
      return;
    }
  }
}

void exitNode(const InteriorNode& node) {
  const int8_t ply = node.ply;
  if (abortSearch == 0) {
    if (pvLines[ply][0].kind == END_NO_LINE) base::error("\nErr Ex_298");
    if (!node.hasResult) base::error("\nErr Ex_299");
  }
  if (board::searchPly == fullReplyPly) {
    fullReplyActive = 0;
    fullReplyPly = 0;
  }
  if (board::searchPly == threatLinePly) {
    threatLineActive = 0;
    threatLinePly = 0;
    threatLineSign = 0;
  }
  if (node.ownsSelectiveStart) selectiveStartPly = NO_SELECTIVE_PLY;
  --board::searchPly;
  board::unmakeMove(playedMove[ply], 1);
}

}  // namespace

Next searchMove(InteriorNode& node, InteriorEntry& entry) {
  const int8_t ply = node.ply;
  board::MoveRecord& m = *entry.record;
  // The child's table slots are fetched while the move is tested and made: the wait for their
  // line costs more than the keys of the moves the test refuses.
  const uint64_t foreseenKey = hash::keyAfter(m, search::nullMode);
  hash::prefetchSlots(foreseenKey);
  eval::prefetchPawnSlots(m);
  // 23. Legality.
  if (node.tableMode) entry.tried = TRIED_SEARCHED;
  if (entry.legal != LEGAL_YES && filterLegality(node, entry) != 1) return Next::Continue;
  // 24. The move made, the child's position probed.
  const board::MoveEntry move{KIND_INTERIOR, m.mover, m.capLetter, m.capSlot, &m};
  playedMove[ply + 1] = move;
  ++nodes;
  board::copyPlyRecord(ply);
  board::makeMove(m.mover, m.from, m.to, m.special, m.promo, 1);
  // The key foreseen before the move is the child's: it is not worked out a second time.
  assert(foreseenKey == hash::positionKey(search::nullMode));
  const uint8_t probe = hash::ttProbe(foreseenKey, 0, uint8_t(nullMode + 2));
  // 25. Fifty-move base and the history entry.
  board::PlyRecord& child = board::plyRecords[ply + 1];
  if (board::isIrreversible(m.letter, m.special, move.capLetter)) {
    child.lastIrreversiblePly = int16_t(board::gamePly + ply);
  }
  writeHistory(ply, m.from, m.to, board::board[m.to].occupant, node.sign);
  // 26.-28. Draws and the table answer without a search; 29. levelMax; 30. the search.
  int32_t alpha = node.alpha;
  bool fromTable = false;
  uint8_t drawCode = 0;
  if (nullMode == 0 && board::gamePly - child.lastIrreversiblePly + ply >= board::FIFTY_MOVE_PLIES) {
    drawChild(ply, END_FIFTY_MOVES);
    board::unmakeMove(playedMove[ply + 1], 0);
  } else if ((drawCode = repetitionCode(node)) != 0) {
    drawChild(ply, drawCode);
    board::unmakeMove(playedMove[ply + 1], 0);
  } else if (tableAnswers(node, probe)) {
    plyBest[ply + 1] = plyBestMaterial[ply + 1] = -hash::ttScore;
    writeTableLine(int8_t(ply + 1));
    board::unmakeMove(playedMove[ply + 1], 0);
    fromTable = true;
  } else if (ply >= levelMax) {
    return staticChild(node, move);
  } else {
    alpha = std::max(node.alpha, plyBest[ply]);
    searchChild(node, move, alpha);
    // 31. A stopped search returns at once.
    if (abortSearch != 0) return Next::Return;
  }
  return scoreChild(node, move, foreseenKey, alpha, fromTable);
}

}  // namespace search::interior

namespace search {

void interiorSearch() {
  using namespace interior;
  InteriorNode node{};
  if (board::searchPly >= board::MAX_SEARCH_PLY) {
    // No per-ply slot exists for a deeper node: report and take the move back.
    base::error("\nErr EX_002");
    board::unmakeMove(playedMove[board::searchPly + 1], 1);
    return;
  }
  if (enterNode(node) == Next::Continue) runStages(node);
  exitNode(node);
}

}  // namespace search
