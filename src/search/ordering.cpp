#include "search/ordering.h"

#include <algorithm>

#include "base/output.h"
#include "board/attacks.h"
#include "board/legal_moves.h"
#include "board/squares.h"
#include "search/move_lists.h"
#include "search/tactics.h"

namespace search {

namespace {

constexpr int8_t UNKNOWN = -1;
constexpr uint8_t NO_CAPTURE_LETTER = 99;

// Class screening: a move whose optimistic value stays this far under the window is searched
// as a quiet move; this much under alpha or under the best move it is doubtful; an exchange
// that loses more than this makes a quiet move bad.
constexpr int32_t SCREEN_MARGIN = 2000;
constexpr int32_t HOPELESS_MARGIN = 20000;
constexpr int32_t EXCHANGE_LOSS_LIMIT = -20001;
// A node at its frontier that is this far ahead after the captures searches nothing else.
constexpr int32_t FRONTIER_LEAD = 50000;

// Every field 0 except the score and the two tests not yet run.
constexpr CandidateEntry candidateTemplate() {
  CandidateEntry entry{};
  entry.score = NO_SCORE;
  entry.givesCheckCache = UNKNOWN;
  entry.maskTested = UNKNOWN;
  return entry;
}

int ownFirstSlot() { return board::sideToMove == board::WHITE ? board::WHITE_FIRST_SLOT : board::BLACK_FIRST_SLOT; }
int opponentFirstSlot() { return board::PIECE_SLOTS / 2 - ownFirstSlot(); }

bool atFrontier(const FullWidthNode& node) { return node.ply == depthLimit[node.ply]; }

// The mover of a candidate at the node (the record's mover slot is the piece that generated it).
const board::PieceEntry& moverOf(const board::MoveRecord& move) { return *board::board[move.from].piece; }

bool sameSquaresAndKind(const board::MoveRecord& a, const board::MoveRecord& b) {
  return a.from == b.from && a.to == b.to && a.special == b.special && a.promo == b.promo;
}

// Runs the legality filter unless the candidate is known legal; false for an illegal move.
bool legalCandidate(FullWidthNode& node, CandidateEntry& entry) {
  if (entry.legal == 1) return true;
  if (entry.legal == board::REFUSED_FLAG) return false;
  return legalityFilter(*entry.record, playedMove[node.ply], node.legalSeen, entry.legal) == 1;
}

int8_t exchangeOf(CandidateEntry& entry) { return exchangeEval(*entry.record); }

bool takesPawn(const board::MoveRecord& move) { return move.capLetter == board::PAWN; }

// Candidate entries of the table walk that may still be offered, from the node's cursor on.
int8_t nextUntried(FullWidthNode& node) {
  CandidateEntry* table = candidates[node.ply];
  while (node.cursor < candidateCount[node.ply]) {
    const int index = node.cursor++;
    if (table[index].tried == 0 && table[index].legal != board::REFUSED_FLAG) return int8_t(index);
  }
  return NO_ENTRY;
}

// --- Building the candidate table ---

CandidateEntry& appendCandidate(FullWidthNode& node, board::MoveRecord& move) {
  const int index = candidateCount[node.ply]++;
  CandidateEntry& entry = candidates[node.ply][index];
  entry = candidateTemplate();
  entry.record = &move;
  entry.order = move.order;
  entry.index = int8_t(index);
  return entry;
}

// Appends every usable record of the own pieces, in slot and list order, after the hint.
void buildTable(FullWidthNode& node) {
  candidateCount[node.ply] = node.hintFound ? 1 : 0;
  const int8_t phase = board::plyRecords[node.ply].phase;
  const board::MoveRecord* hint = node.hintFound ? candidates[node.ply][0].record : nullptr;
  bool full = false;
  const int first = ownFirstSlot();
  for (int slot = first; slot < first + board::PIECE_SLOTS / 2 && !full; ++slot) {
    const board::PieceEntry& piece = board::pieceList[slot];
    if (piece.letter == 0) continue;
    board::forEachPseudoLegalMove(piece, [&](board::MoveRecord& move) {
      if (full || &move == hint) return;
      if (candidateCount[node.ply] == MAX_CANDIDATES) {
        base::error("\nEx_625 : Err d\xe9p.liste ");
        full = true;
        return;
      }
      CandidateEntry& entry = appendCandidate(node, move);
      // Past the opening every quiet move is ordered as a listed one.
      if (phase > 0 && entry.order > CLASS_LISTED) {
        entry.order = CLASS_LISTED;
        entry.ordered = 1;
      }
    });
  }
  candidates[node.ply][candidateCount[node.ply]].record = nullptr;
}

// --- The attack masks of the node and the mask test ---

void buildMasks(FullWidthNode& node) {
  node.pawnAttacks = node.minorAttacks = node.rookAttacks = node.allAttacks = node.forkTargets = 0;
  const int first = opponentFirstSlot();
  for (int slot = first; slot < first + board::PIECE_SLOTS / 2; ++slot) {
    const board::PieceEntry& piece = board::pieceList[slot];
    if (piece.letter == 0) continue;
    const uint64_t mask = piece.activity->moveMask;
    switch (piece.letter) {
      case board::PAWN:
        node.pawnAttacks |= mask;
        [[fallthrough]];
      case board::KNIGHT:
      case board::BISHOP:
        node.minorAttacks |= mask;
        [[fallthrough]];
      case board::ROOK:
        node.rookAttacks |= mask;
        break;
      default:
        break;
    }
    node.allAttacks |= mask;
    node.forkTargets |= piece.activity->forkMask;
  }
  const board::PlyRecord& record = board::plyRecords[node.ply];
  const int side = board::sideToMove;
  pawnAttackSquares[node.ply][side] = record.pawnThreatLeft[side] | record.pawnThreatRight[side];
  node.masksBuilt = true;
}

// Marks a move the node gives up on; at the frontier it is never searched in this pass, except
// in check, where every evasion is searched. Returns true when it was dropped for the pass.
bool demote(FullWidthNode& node, CandidateEntry& entry, int8_t newClass) {
  entry.order = newClass;
  if (!atFrontier(node) || node.inCheck) return false;
  entry.tried = 2;
  node.frontierSkip = true;
  return true;
}

// Whether the destination is attacked by an enemy piece cheaper than the mover.
template <Stage STAGE>
void maskTest(FullWidthNode& node, CandidateEntry& entry) {
  if (STAGE == Stage::CAPTURES || !node.masksBuilt || entry.maskTested != UNKNOWN) return;
  entry.maskTested = 1;
  const board::MoveRecord& move = *entry.record;
  const uint8_t letter = moverOf(move).letter;
  // Pawn takes pawn and captures of pieces are decided by the exchange, not by the masks.
  if (isCapture(move) && (!takesPawn(move) || letter == board::PAWN)) return;
  const uint64_t destination = uint64_t(1) << move.toBit;
  if ((node.allAttacks & destination) == 0) {
    entry.safe = 1;
    return;
  }
  bool unsafe = false;
  switch (letter) {
    case board::KNIGHT:
    case board::BISHOP:
      unsafe = (node.pawnAttacks & destination) != 0;
      break;
    case board::ROOK:
      unsafe = (node.minorAttacks & destination) != 0;
      break;
    case board::QUEEN:
      unsafe = (node.rookAttacks & destination) != 0;
      break;
    default:
      break;
  }
  if (!unsafe) return;
  entry.unsafe = 1;
  if (isCapture(move))
    entry.order = CLASS_DOUBTFUL;
  else
    demote(node, entry, CLASS_BAD);
}

// --- Class screening ---

enum class Offer { SEARCH, WAIT, DROPPED };

// A move made doubtful or bad: dropped at the frontier, searched at once in the repeated pass,
// left for a later stage elsewhere.
template <Stage STAGE>
Offer demoted(FullWidthNode& node, CandidateEntry& entry, int8_t newClass, int8_t& moveClass) {
  if (demote(node, entry, newClass)) return Offer::DROPPED;
  if (STAGE != Stage::REPEATED) return Offer::WAIT;
  moveClass = newClass;
  return Offer::SEARCH;
}

// The optimistic test: a move that cannot reach the window is searched as a quiet move.
void quietIfHopeless(const FullWidthNode& node, int32_t optimistic, int8_t& moveClass) {
  if (moveClass != CLASS_QUIET && optimistic + SCREEN_MARGIN < std::max(node.alpha, plyBest[node.ply])) {
    moveClass = CLASS_QUIET;
  }
}

template <Stage STAGE>
Offer screen(FullWidthNode& node, CandidateEntry& entry, int8_t& moveClass) {
  if (STAGE == Stage::ALL || node.inCheck || entry.scoreValid || moveClass <= CLASS_THREAT_REPLY ||
      moveClass >= CLASS_DOUBTFUL) {
    return Offer::SEARCH;
  }
  const board::MoveRecord& move = *entry.record;
  const int ply = node.ply;
  const int32_t optimistic = plyEval[ply] + move.gain;
  // 1. Far below a best move that already beats alpha.
  if (node.hasBest && plyBest[ply] > node.alpha &&
      (optimistic < node.alpha - HOPELESS_MARGIN || optimistic + HOPELESS_MARGIN < plyBest[ply]) &&
      !candidateGivesCheck(entry)) {
    return demoted<STAGE>(node, entry, CLASS_DOUBTFUL, moveClass);
  }
  // 2. A good capture was found: quiet play can wait.
  if (node.goodCapture && !candidateGivesCheck(entry)) return demoted<STAGE>(node, entry, CLASS_DOUBTFUL, moveClass);
  // 3. Pawn moves and safe moves keep their class; others must not lose much in the exchange.
  if (moverOf(move).letter == board::PAWN || entry.safe) {
    quietIfHopeless(node, optimistic, moveClass);
    return Offer::SEARCH;
  }
  exchangeOf(entry);
  if (exchangeValue > EXCHANGE_LOSS_LIMIT || (!isCapture(move) && candidateGivesCheck(entry))) {
    quietIfHopeless(node, optimistic, moveClass);
    return Offer::SEARCH;
  }
  if (!isCapture(move)) return demoted<STAGE>(node, entry, CLASS_BAD, moveClass);
  entry.order = moveClass = CLASS_QUIET;
  return Offer::SEARCH;
}

// Gives the candidate a class, marks it ordered, and hands it to the search.
int8_t selected(CandidateEntry& entry, int8_t moveClass, int8_t& outClass) {
  entry.order = outClass = moveClass;
  entry.ordered = 1;
  return entry.index;
}

// --- Stage 1: the hint ---

int8_t hintMove(FullWidthNode& node, int8_t& moveClass) {
  if (node.hint == nullptr) return NO_ENTRY;
  CandidateEntry& first = candidates[node.ply][0];
  if (!node.hintFound) {
    if (node.tableComplete) return NO_ENTRY;
    const board::MoveRecord& hint = *node.hint;
    const board::SquareRecord& from = board::board[hint.from];
    if (from.occupant == 0 || from.side != board::sideToMove) return NO_ENTRY;
    board::MoveRecord* found = findUsableRecord(from.slot, hint.from, hint.to, hint.special, hint.promo);
    if (found == nullptr) return NO_ENTRY;
    node.hintFound = true;
    candidateCount[node.ply] = 0;
    appendCandidate(node, *found);
    candidates[node.ply][1].record = nullptr;
  }
  if (first.tried != 0 || first.legal == board::REFUSED_FLAG) return NO_ENTRY;
  return selected(first, CLASS_GOOD, moveClass);
}

// --- Stage 2: captures and remembered moves ---

bool isKiller(const FullWidthNode& node, const board::MoveRecord& move) {
  for (const KillerSlot& killer : killers[node.ply]) {
    if (killer.move == nullptr) return false;
    if (sameSquaresAndKind(*killer.move, move)) return true;
  }
  return false;
}

void noteGoodCapture(FullWidthNode& node, const board::MoveRecord& move) {
  if (!takesPawn(move)) node.goodCapture = true;
}

Offer captureFilter(FullWidthNode& node, CandidateEntry& entry, int8_t& moveClass) {
  const board::MoveRecord& move = *entry.record;
  if (entry.order <= CLASS_GOOD) {
    if (!legalCandidate(node, entry)) return Offer::DROPPED;
    const bool winsPiece = entry.order == CLASS_WINNING_CAPTURE && isCapture(move) && !takesPawn(move);
    if (winsPiece || (move.special == board::PROMOTION && exchangeOf(entry) == 1)) node.goodCapture = true;
    moveClass = entry.order;
    return Offer::SEARCH;
  }
  const board::MoveRecord* previous = previousBest[node.ply];
  if (node.ply >= 2 && previous != nullptr && sameSquaresAndKind(*previous, move)) {
    selected(entry, CLASS_GOOD, moveClass);
    return Offer::SEARCH;
  }
  if (move.to == node.recaptureSquare && exchangeOf(entry) == 1) {
    if (!legalCandidate(node, entry)) return Offer::DROPPED;
    noteGoodCapture(node, move);
    selected(entry, CLASS_GOOD, moveClass);
    return Offer::SEARCH;
  }
  if (isKiller(node, move)) {
    if (!legalCandidate(node, entry)) {
      entry.order = CLASS_BAD;
      return Offer::DROPPED;
    }
    selected(entry, CLASS_GOOD, moveClass);
    return Offer::SEARCH;
  }
  return Offer::WAIT;
}

// --- Stage 3: threats and the ordering lists ---

// The exchange decides once whether the move's destination is safe; an unsafe capture that
// gives no check becomes bad.
bool decideSafe(FullWidthNode& node, CandidateEntry& entry) {
  if (entry.safe) return true;
  if (entry.unsafe) return false;
  if (exchangeOf(entry) < 0) {
    entry.unsafe = 1;
    if (isCapture(*entry.record) && !candidateGivesCheck(entry)) demote(node, entry, CLASS_BAD);
    return false;
  }
  entry.safe = 1;
  return true;
}

// Inserts the candidate into a list of up to four kept highest first; false when its value is
// not above the lowest listed one of a full list.
bool insertListed(OrderListEntry* list, int8_t& count, uint8_t candidate, int16_t value) {
  if (count == ORDER_LIST_SLOTS && value <= list[count - 1].value) return false;
  int at = count < ORDER_LIST_SLOTS ? count++ : ORDER_LIST_SLOTS - 1;
  while (at > 0 && list[at - 1].value < value) {
    list[at] = list[at - 1];
    --at;
  }
  list[at] = OrderListEntry{candidate, value};
  if (count < ORDER_LIST_SLOTS) list[count].value = ORDER_LIST_END;
  return true;
}

int16_t lowestListed(const OrderListEntry* list, int8_t count) {
  return count < ORDER_LIST_SLOTS ? ORDER_LIST_END : list[count - 1].value;
}

// Puts a quiet move into the first ordering list it qualifies for; it waits either way.
void listQuietMove(FullWidthNode& node, CandidateEntry& entry) {
  const board::MoveRecord& move = *entry.record;
  if (isCapture(move)) return;
  const int ply = node.ply;
  const int side = board::sideToMove;
  if (moverOf(move).letter == board::PAWN && (pawnAttackSquares[ply][side] & (uint64_t(1) << move.toBit)) != 0) {
    if (node.pawnListCount < ORDER_LIST_SLOTS) threatPawnMoves[ply][node.pawnListCount++] = uint8_t(entry.index);
    return;
  }
  const int16_t count = historyCounts[side][move.from][move.to];
  if (count > 0 && count > lowestListed(historyMoves[ply], node.historyListCount) &&
      insertListed(historyMoves[ply], node.historyListCount, uint8_t(entry.index), count)) {
    return;
  }
  const int16_t gain = board::pstGainOf(move, side);
  if (gain <= lowestListed(gainMoves[ply], node.gainListCount)) return;
  const bool special = board::isCastling(move.special) || move.special == board::EN_PASSANT ||
                       move.special == board::PROMOTION;
  if (special && !legalCandidate(node, entry)) return;
  insertListed(gainMoves[ply], node.gainListCount, uint8_t(entry.index), gain);
}

// The threat target of the node: the most valuable own piece found lost, with its lines.
void takeThreat(FullWidthNode& node) {
  if (node.threatTaken) return;
  node.threatTaken = true;
  board::scanThreatLines(node.threatSquare);
}

Offer threatFilter(FullWidthNode& node, CandidateEntry& entry, int8_t& moveClass) {
  const board::MoveRecord& move = *entry.record;
  if (move.special == board::SPECIAL_NONE && isCapture(move) && exchangeOf(entry) == 1) {
    if (!legalCandidate(node, entry)) return Offer::DROPPED;
    noteGoodCapture(node, move);
    selected(entry, CLASS_WINNING_CAPTURE, moveClass);
    return Offer::SEARCH;
  }
  const uint64_t fromBit = board::squareBit(move.from);
  const auto reply = [&]() {
    if (!decideSafe(node, entry)) return Offer::WAIT;
    selected(entry, CLASS_THREAT_REPLY, moveClass);
    return Offer::SEARCH;
  };
  // 1. A piece escaping a fork.
  if ((node.forkTargets & fromBit) != 0) return reply();
  // 2. A threatened piece moving away.
  const int8_t moverSlot = moverOf(move).slot;
  if ((threatTargets[node.ply] >> moverSlot & 1) != 0) {
    takeThreat(node);
    return reply();
  }
  // 3. A move that blocks the threat or guards the threatened piece.
  if (node.threatTaken) {
    const bool onLine = (board::threatSquares[node.ply] & (uint64_t(1) << move.toBit)) != 0;
    const bool isReply = onLine ? moverSlot != node.threatSlot : parriesThreat(node.threatSquare, move) != 0;
    if (isReply && !entry.unsafe && decideSafe(node, entry)) {
      selected(entry, CLASS_THREAT_REPLY, moveClass);
      return Offer::SEARCH;
    }
  }
  // 4. The ordering lists.
  listQuietMove(node, entry);
  return Offer::WAIT;
}

// --- Stages 6 to 12 ---

// The next candidate of the stage's list not yet searched.
template <Stage STAGE>
int8_t nextListed(FullWidthNode& node) {
  const int ply = node.ply;
  for (;;) {
    const int at = node.cursor++;
    int8_t index = NO_ENTRY;
    if (STAGE == Stage::PAWN_THREATS) {
      if (at >= node.pawnListCount) return NO_ENTRY;
      index = int8_t(threatPawnMoves[ply][at]);
    } else {
      const OrderListEntry* list = STAGE == Stage::HISTORY ? historyMoves[ply] : gainMoves[ply];
      const int8_t count = STAGE == Stage::HISTORY ? node.historyListCount : node.gainListCount;
      if (at >= count) return NO_ENTRY;
      index = int8_t(list[at].candidate);
    }
    const CandidateEntry& entry = candidates[ply][index];
    if (entry.tried == 0 && entry.legal != board::REFUSED_FLAG) return index;
  }
}

template <Stage STAGE>
Offer lateFilter(CandidateEntry& entry, int8_t& moveClass) {
  moveClass = entry.order;
  switch (STAGE) {
    case Stage::CHECKS:
      if (entry.order >= 5 && entry.order <= CLASS_LISTED) return Offer::SEARCH;
      return candidateGivesCheck(entry) ? Offer::SEARCH : Offer::WAIT;
    case Stage::QUIET:
      return entry.order <= CLASS_QUIET ? Offer::SEARCH : Offer::WAIT;
    default:
      return Offer::SEARCH;
  }
}

// --- The stage controller ---

// Moves on to the stage; it starts when its first move is asked for.
void enterStage(FullWidthNode& node, Stage stage) {
  node.stage = stage;
  node.stageStarted = false;
}

void startStage(FullWidthNode& node) {
  Stage stage = node.stage;
  if (node.inCheck && stage >= Stage::PAWN_THREATS && stage <= Stage::CHECKS) stage = Stage::QUIET;
  if (stage == Stage::ALL && !node.inCheck && atFrontier(node)) stage = Stage::DONE;
  node.stage = stage;
  node.stageStarted = true;
  node.cursor = 0;
  switch (stage) {
    case Stage::CAPTURES:
      if (!node.tableComplete) buildTable(node);
      break;
    case Stage::THREATS:
      if (!node.masksBuilt) buildMasks(node);
      node.pawnListCount = node.historyListCount = node.gainListCount = 0;
      historyMoves[node.ply][0].value = gainMoves[node.ply][0].value = ORDER_LIST_END;
      break;
    default:
      break;
  }
}

// After the captures and after the threats, a node at its frontier that is far ahead stops.
bool frontierSettled(const FullWidthNode& node) {
  return !node.inCheck && atFrontier(node) && plyBest[node.ply] > FRONTIER_LEAD;
}

void endStage(FullWidthNode& node) {
  switch (node.stage) {
    case Stage::HINT:
      enterStage(node, Stage::CAPTURES);
      break;
    case Stage::CAPTURES:
      node.tableComplete = true;
      evaluateThreats(node);
      enterStage(node, frontierSettled(node) ? Stage::DONE : Stage::THREATS);
      break;
    case Stage::THREATS:
      enterStage(node, frontierSettled(node) ? Stage::DONE : Stage::PAWN_THREATS);
      break;
    case Stage::PAWN_THREATS:
      enterStage(node, Stage::HISTORY);
      break;
    case Stage::HISTORY:
      enterStage(node, Stage::GAIN);
      break;
    case Stage::GAIN:
      enterStage(node, Stage::CHECKS);
      break;
    case Stage::CHECKS:
      enterStage(node, Stage::QUIET);
      break;
    case Stage::QUIET:
      enterStage(node, Stage::ALL);
      break;
    default:
      node.stage = Stage::DONE;
      break;
  }
}

// The repeated pass: the previous best, then moves that were ordered or improved, then the rest.
int8_t nextRepeated(FullWidthNode& node) {
  if (node.repeatedGroup == 0) {
    node.repeatedGroup = 1;
    const int8_t best = node.previousBestEntry;
    if (best != NO_ENTRY && candidates[node.ply][best].tried == 0 && candidates[node.ply][best].legal != board::REFUSED_FLAG) {
      return best;
    }
  }
  while (node.repeatedGroup == 1) {
    const int8_t index = nextUntried(node);
    if (index == NO_ENTRY) {
      node.repeatedGroup = 2;
      node.cursor = 0;
      break;
    }
    const CandidateEntry& entry = candidates[node.ply][index];
    if (entry.ordered || entry.improved) return index;
  }
  return nextUntried(node);
}

// Offers one candidate of the stage: mask test, the stage's filter, class screening.
template <Stage STAGE>
Offer offer(FullWidthNode& node, CandidateEntry& entry, int8_t& moveClass) {
  maskTest<STAGE>(node, entry);
  if (entry.tried != 0) return Offer::DROPPED;
  Offer decision = Offer::SEARCH;
  moveClass = entry.order;
  switch (STAGE) {
    case Stage::CAPTURES:
      decision = captureFilter(node, entry, moveClass);
      break;
    case Stage::THREATS:
      if (node.inCheck) return Offer::WAIT;
      decision = threatFilter(node, entry, moveClass);
      break;
    case Stage::PAWN_THREATS:
    case Stage::HISTORY:
    case Stage::GAIN:
      selected(entry, CLASS_LISTED, moveClass);
      break;
    case Stage::CHECKS:
    case Stage::QUIET:
    case Stage::ALL:
      decision = lateFilter<STAGE>(entry, moveClass);
      break;
    default:
      break;
  }
  if (decision != Offer::SEARCH) return decision;
  return screen<STAGE>(node, entry, moveClass);
}

// The stage's next candidate to search, NO_ENTRY once its walk is over. The stage is a
// template parameter: it stays fixed during the walk, and the entries' byte stores would
// otherwise make every test of it reload the node's.
template <Stage STAGE>
int8_t walkStage(FullWidthNode& node, int8_t& moveClass) {
  constexpr bool LISTED = STAGE == Stage::PAWN_THREATS || STAGE == Stage::HISTORY || STAGE == Stage::GAIN;
  for (;;) {
    const int8_t index = STAGE == Stage::REPEATED ? nextRepeated(node)
                         : LISTED                 ? nextListed<STAGE>(node)
                                                  : nextUntried(node);
    if (index == NO_ENTRY) return NO_ENTRY;
    if (offer<STAGE>(node, candidates[node.ply][index], moveClass) == Offer::SEARCH) return index;
  }
}

}  // namespace

bool isCapture(const board::MoveRecord& move) {
  return move.capLetter != 0 && move.capLetter != NO_CAPTURE_LETTER;
}

bool candidateGivesCheck(CandidateEntry& entry) {
  if (entry.givesCheckCache == UNKNOWN) entry.givesCheckCache = int8_t(givesCheck(*entry.record));
  return entry.givesCheckCache == 1;
}

void evaluateThreats(FullWidthNode& node) {
  if (node.threatEvalDone) return;
  node.threatEvalDone = true;
  const int8_t first = int8_t(opponentFirstSlot());
  threatEval(first, int8_t(first + board::PIECE_SLOTS / 2 - 1), &threatTargets[node.ply]);
  node.threatSquare = search::threatSquare;
  node.threatSlot = search::threatSlot;
}

void startOrdering(FullWidthNode& node, bool repeated) {
  const int ply = node.ply;
  if (node.tableComplete) {
    for (int i = 0; i < candidateCount[ply]; ++i) {
      CandidateEntry& entry = candidates[ply][i];
      entry.tried = 0;
      entry.prevScore = entry.score;
      entry.score = NO_SCORE;
      entry.scoreValid = 0;
    }
  } else {
    candidateCount[ply] = 0;
    node.hintFound = false;
  }
  node.previousBestEntry = node.bestEntry;
  node.bestEntry = NO_ENTRY;
  node.repeatedGroup = 0;
  if (repeated && node.tableComplete)
    enterStage(node, Stage::REPEATED);
  else
    enterStage(node, node.hint != nullptr ? Stage::HINT : Stage::CAPTURES);
}

int8_t nextMove(FullWidthNode& node, int8_t& moveClass) {
  for (;;) {
    if (!node.stageStarted) startStage(node);
    int8_t index = NO_ENTRY;
    switch (node.stage) {
      case Stage::DONE:
        return NO_ENTRY;
      case Stage::HINT:
        index = hintMove(node, moveClass);
        endStage(node);
        if (index != NO_ENTRY) return index;
        continue;
      case Stage::REPEATED:
        index = walkStage<Stage::REPEATED>(node, moveClass);
        if (index == NO_ENTRY) node.stage = Stage::DONE;
        return index;
      case Stage::CAPTURES:
        index = walkStage<Stage::CAPTURES>(node, moveClass);
        break;
      case Stage::THREATS:
        index = walkStage<Stage::THREATS>(node, moveClass);
        break;
      case Stage::PAWN_THREATS:
        index = walkStage<Stage::PAWN_THREATS>(node, moveClass);
        break;
      case Stage::HISTORY:
        index = walkStage<Stage::HISTORY>(node, moveClass);
        break;
      case Stage::GAIN:
        index = walkStage<Stage::GAIN>(node, moveClass);
        break;
      case Stage::CHECKS:
        index = walkStage<Stage::CHECKS>(node, moveClass);
        break;
      case Stage::QUIET:
        index = walkStage<Stage::QUIET>(node, moveClass);
        break;
      default:
        index = walkStage<Stage::ALL>(node, moveClass);
        break;
    }
    if (index != NO_ENTRY) return index;
    endStage(node);
  }
}

void recordKiller(int8_t ply, board::MoveRecord* move) {
  KillerSlot* slots = killers[ply];
  for (int k = 0; k < KILLER_SLOTS; ++k) {
    if (slots[k].move == nullptr) {
      slots[k].move = move;
      slots[k].count = 1;
      return;
    }
    if (slots[k].move != move) continue;
    ++slots[k].count;
    if (k > 0 && slots[k].count > slots[k - 1].count) std::swap(slots[k], slots[k - 1]);
    return;
  }
}

}  // namespace search
