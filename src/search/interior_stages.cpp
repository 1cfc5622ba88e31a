// The interior search's move stages: walking the moves (piece list or candidate table) and the
// filter of each stage that decides which moves are searched.
#include <algorithm>
#include <bit>
#include <cassert>
#include <cstddef>
#include <cstdlib>
#include <cstring>

#include "base/output.h"
#include "board/attacks.h"
#include "board/legal_moves.h"
#include "board/move_table.h"
#include "board/occupancy.h"
#include "board/squares.h"
#include "search/interior_node.h"
#include "search/move_lists.h"
#include "search/tactics.h"

namespace search::interior {

namespace {

enum class Verdict { Search, Drop };

bool isBitSet(uint64_t mask, int8_t bit) { return (mask >> bit & 1) != 0; }

bool isPawnOnLastRanks(const board::MoveRecord& m) {
  return m.letter == board::PAWN && (board::rankOf(m.to) == 1 || board::rankOf(m.to) == 8);
}

bool isPawnOnSeventhRanks(const board::MoveRecord& m) {
  return m.letter == board::PAWN && (board::rankOf(m.to) == 2 || board::rankOf(m.to) == 7);
}

// The optimistic test: a move whose value cannot come near the best so far is dropped.
bool hopeless(const InteriorNode& node, int32_t value) {
  return value <= std::max(plyBest[node.ply], node.alpha) - FUTILITY_MARGIN;
}

// The exchange evaluation of the candidate, computed once.
int8_t exchangeOf(InteriorEntry& entry) {
  if (entry.exchange == EXCHANGE_UNKNOWN) entry.exchange = exchangeVerdict(*entry.record);
  return entry.exchange;
}

// An enemy pawn defends the square when it stands where it captures onto it and its pin, if
// any, runs along that capture. Always inlined into the capture tests, its one caller.
[[gnu::always_inline]] inline bool pawnDefends(const InteriorNode& node, int8_t square) {
  constexpr int8_t RIGHT_STEP = 11, LEFT_STEP = 9;
  const board::PlyRecord& record = board::plyRecords[node.ply];
  const auto defends = [&](int8_t at, int8_t pinLine) {
    const board::SquareRecord& q = board::board[at];
    if (q.occupant != board::PAWN || q.colour != -node.sign) return false;
    const int8_t pin = record.pinDir[q.slot];
    return pin == 0 || pin == pinLine;
  };
  return defends(int8_t(square + RIGHT_STEP * node.sign), RIGHT_STEP) ||
         defends(int8_t(square - LEFT_STEP * node.sign), LEFT_STEP);
}

// The piece that stands on the destination after the move gives check from there.
bool givesDirectCheck(const board::MoveRecord& m) {
  const board::PlyRecord& record = board::plyRecords[board::searchPly];
  const int side = board::sideToMove;  // the enemy king's masks
  const uint8_t piece = m.promo != 0 ? m.promo : m.letter;
  switch (piece) {
    case board::KNIGHT: return knightChecks(m.to) != 0;
    case board::KING: return castlingChecks(m) != 0;
    case board::QUEEN: return isBitSet(record.queenCheckMask[side], m.toBit);
    case board::BISHOP: return isBitSet(record.bishopCheckMask[side], m.toBit);
    case board::ROOK: return isBitSet(record.rookCheckMask[side], m.toBit);
    case board::PAWN: return isBitSet(record.pawnCheckMask[side], m.toBit);
    default: return false;
  }
}

// A move of the piece that shields a check, unless it is a pawn that stays on the line.
bool discoversCheck(int8_t ply, const board::MoveRecord& m) {
  if (m.mover != board::discoverPiece[ply]) return false;
  if (m.letter != board::PAWN) return true;
  const int step = std::abs(m.from - m.to);
  const int line = std::abs(board::discoverDir[ply]);
  return step != line && !(step == board::DOUBLE_STEP && line == board::RANK_STEP);
}

// A fork that passed its own test: too weak to matter, seen only at the first interior node.
Verdict forkVerdict(InteriorNode& node, InteriorEntry& entry, int32_t value) {
  if (hopeless(node, value)) {
    entry.tried = TRIED_DROPPED;
    if (value > plyBest[node.ply]) node.futilityRaise = true;
    return Verdict::Drop;
  }
  if (node.ply > selectiveStartPly) {
    if (exchangeOf(entry) == EXCHANGE_LOSES) entry.tried = TRIED_DROPPED;
    return Verdict::Drop;
  }
  return Verdict::Search;
}

// The main stage's tests for a move that wins nothing by itself: check, discovered check,
// pawn fork, knight fork.
Verdict quietTests(InteriorNode& node, InteriorEntry& entry) {
  const board::MoveRecord& m = *entry.record;
  // 1. Direct check.
  if (node.checksAllowed && givesDirectCheck(m)) return Verdict::Search;
  // 2. Discovered check, not for the side that passed in a null-move probe.
  const bool passedSide = nullMode != 0 && nullSign == node.sign;
  if (!passedSide && discoversCheck(node.ply, m)) return Verdict::Search;
  // 3. Pawn fork.
  if (node.pawnForksAllowed && m.letter == board::PAWN &&
      isBitSet(pawnForkSquares[node.ply][board::sideToMove], m.toBit)) {
    return forkVerdict(node, entry, node.eval + FORK_GAIN);
  }
  // 4. Knight fork.
  if (node.knightForksAllowed && m.letter == board::KNIGHT) {
    board::forkTargetValue = FORK_GAIN;
    if (board::knightForkTest(node.sign, m.to, selectiveStartPly)) {
      return forkVerdict(node, entry, node.eval + board::forkTargetValue);
    }
  }
  // 5. Anything else is dropped.
  return Verdict::Drop;
}

// The squares from which a knight attacks two enemy pieces or more of those a knight fork
// counts (bishop, rook, queen, king): no single one of them reaches the fork's total, so the
// knight-fork test fails on every other square.
uint64_t knightForkSquares(int side) {
  const uint64_t* const enemy = board::pieceSets[1 - side];
  uint64_t once = 0, twice = 0;
  uint64_t targets =
      enemy[board::SET_BISHOP] | enemy[board::SET_ROOK] | enemy[board::SET_QUEEN] | enemy[board::SET_KING];
  for (; targets != 0; targets &= targets - 1) {
    const uint64_t jumps = board::rays::STEP_MASKS.knight[std::countr_zero(targets)];
    twice |= once & jumps;
    once |= jumps;
  }
  return twice;
}

// The destinations per piece type where a plain move might pass tests for a direct check and
// the allowed forks (see quietReach in search/state.h).
void buildReach(const InteriorNode& node, bool checks, bool pawnForks, bool knightForks) {
  const board::PlyRecord& record = board::plyRecords[node.ply];
  const int side = board::sideToMove;  // the enemy king's masks
  const int8_t enemyKingBit = board::pieceList[board::kingIndex[1 - side]].bit;
  uint64_t* reach = quietReach[node.ply];
  reach[board::SET_PAWN] =
      (checks ? record.pawnCheckMask[side] : 0) | (pawnForks ? pawnForkSquares[node.ply][side] : 0);
  reach[board::SET_KNIGHT] = (knightForks ? knightForkSquares(side) : 0) |
                             (checks ? board::rays::STEP_MASKS.knight[enemyKingBit] : 0);
  reach[board::SET_BISHOP] = checks ? record.bishopCheckMask[side] : 0;
  reach[board::SET_ROOK] = checks ? record.rookCheckMask[side] : 0;
  reach[board::SET_QUEEN] = checks ? record.queenCheckMask[side] : 0;
  reach[board::SET_KING] = 0;  // a king gives check only by castling
}

// The king's destinations of the side to move's castlings whose rook arrives on a check square,
// as castlingChecks finds them.
uint64_t castlingCheckSquares(const InteriorNode& node) {
  constexpr int8_t WHITE_CASTLINGS[] = {board::CASTLE_WHITE_KING, board::CASTLE_WHITE_QUEEN};
  constexpr int8_t BLACK_CASTLINGS[] = {board::CASTLE_BLACK_KING, board::CASTLE_BLACK_QUEEN};
  constexpr int8_t KING_TARGETS[] = {0, board::G1, board::C1, board::G8, board::C8};  // by special code
  const int side = board::sideToMove;
  const uint64_t rookChecks = board::plyRecords[node.ply].rookCheckMask[side];
  uint64_t squares = 0;
  for (const int8_t special : side == board::WHITE ? WHITE_CASTLINGS : BLACK_CASTLINGS) {
    if ((rookChecks & board::squareBit(board::castlingRook(special).to)) != 0) {
      squares |= board::squareBit(KING_TARGETS[special]);
    }
  }
  return squares;
}

// The quiet tests' destinations per piece type at this node; the king's are those of the
// castlings that give check, where a plain king move passes no test either.
void buildQuietReach(const InteriorNode& node) {
  buildReach(node, node.checksAllowed, node.pawnForksAllowed, node.knightForksAllowed);
  if (node.checksAllowed) quietReach[node.ply][board::SET_KING] = castlingCheckSquares(node);
}

constexpr int8_t LAST_URGENT_ORDER = board::ORDER_SEVENTH;   // big captures, promotions, 7th rank

bool isUrgent(const InteriorEntry& entry) { return entry.order >= 0 && entry.order <= LAST_URGENT_ORDER; }

// The capture stage's tests of a move that is urgent or takes something. Always inlined: the
// capture stage offers its moves through offerCapture, out of its loop, and one call a capture
// is enough.
[[gnu::always_inline]] inline Verdict captureTests(InteriorNode& node, InteriorEntry& entry) {
  const board::MoveRecord& m = *entry.record;
  const int32_t eval = node.eval;
  if (isUrgent(entry)) {
    if (node.inCheck) return Verdict::Search;
    if (isPawnOnLastRanks(m)) return hopeless(node, eval + m.gain) ? Verdict::Drop : Verdict::Search;
    if (isPawnOnSeventhRanks(m)) return hopeless(node, eval + PROMOTION_GAIN) ? Verdict::Drop : Verdict::Search;
    if (node.ply <= FULL_CAPTURE_PLY) return Verdict::Search;
    return hopeless(node, eval + m.gain) ? Verdict::Drop : Verdict::Search;
  }
  if (m.capLetter == 0) return Verdict::Drop;
  if (entry.order == board::ORDER_TAKES_PAWN) {
    if (node.ply > node.captureLimit && !node.inCheck) {
      entry.order = ORDER_NOT_WORTH;
      return Verdict::Drop;
    }
    if (pawnDefends(node, m.to)) {
      entry.order = ORDER_NOT_WORTH;
      entry.exchange = EXCHANGE_LOSES;
      return Verdict::Drop;
    }
  }
  if (node.ownForce && m.capLetter == board::PAWN) return Verdict::Drop;
  if (!node.inCheck) {
    if (isPawnOnLastRanks(m) || isPawnOnSeventhRanks(m)) {
      if (hopeless(node, eval + PROMOTION_GAIN)) return Verdict::Drop;
    } else if (node.ply > FULL_CAPTURE_PLY && hopeless(node, eval + m.gain)) {
      return Verdict::Drop;
    }
  }
  if (node.storedMove != nullptr && sameMove(*node.storedMove, m)) return Verdict::Search;
  return exchangeOf(entry) == EXCHANGE_WINS ? Verdict::Search : Verdict::Drop;
}

// Most moves neither are urgent nor take anything: they are dropped before the tests. Their
// order tells them: a capture's is below castling's (the generator orders every capture of a
// piece other than the king, which the side to move never attacks), and so is an urgent move's.
inline Verdict captureFilter(InteriorNode& node, InteriorEntry& entry) {
  if (entry.order >= board::ORDER_CASTLING) {
    assert(!isUrgent(entry) && entry.record->capLetter == 0);
    return Verdict::Drop;
  }
  return captureTests(node, entry);
}

// The main stage's tests of a move that the quick drop of mainFilter did not settle.
[[gnu::noinline]] Verdict mainTests(InteriorNode& node, InteriorEntry& entry) {
  const board::MoveRecord& m = *entry.record;
  if (node.inCheck) {
    if (m.letter == board::KING && m.capLetter == 0) return Verdict::Drop;
    if (entry.order == ORDER_NOT_WORTH) return Verdict::Drop;
    if (entry.legal != LEGAL_YES && filterLegality(node, entry) != 1) return Verdict::Drop;
    if (exchangeOf(entry) == EXCHANGE_LOSES) {
      entry.order = ORDER_NOT_WORTH;
      return Verdict::Drop;
    }
    return Verdict::Search;
  }
  // A castling is tested for legality only once its quiet tests pass: they write nothing for a
  // king's move, and most castlings give no check.
  if (board::isCastling(m.special)) {
    assert(entry.order >= board::ORDER_CASTLING);
    if (quietTests(node, entry) == Verdict::Drop) return Verdict::Drop;
    return entry.legal == LEGAL_YES || filterLegality(node, entry) == 1 ? Verdict::Search : Verdict::Drop;
  }
  // En passant and promotions are tested for legality before anything else.
  if (m.special != board::SPECIAL_NONE && entry.legal != LEGAL_YES && filterLegality(node, entry) != 1) {
    return Verdict::Drop;
  }
  if (entry.order >= board::ORDER_CASTLING) return quietTests(node, entry);
  const int32_t value = node.eval + m.gain;
  if (m.capLetter != 0 && node.ply > FULL_CAPTURE_PLY && hopeless(node, value)) {
    if (value > plyBest[node.ply]) node.futilityRaise = true;
    entry.order = ORDER_NOT_WORTH;
    return quietTests(node, entry);
  }
  if (exchangeOf(entry) == EXCHANGE_LOSES && (m.letter == board::QUEEN || m.capLetter == board::PAWN)) {
    return quietTests(node, entry);
  }
  return Verdict::Search;
}

// Out of check, most moves of the main stage are plain moves or castlings that the quiet tests
// would drop without a side effect: those of a piece that uncovers nothing, to a square outside
// its type's reach. They are dropped here, in the walk, and everything else goes to mainTests.
static_assert(board::SPECIAL_NONE == 0 && board::CASTLE_BLACK_QUEEN + 1 == board::EN_PASSANT &&
              board::EN_PASSANT < board::PROMOTION);
inline bool quicklyDropped([[maybe_unused]] const InteriorNode& node, const InteriorEntry& entry, int8_t discover,
                           const uint64_t* reach) {
  const board::MoveRecord& m = *entry.record;
  const bool plainOrCastling = m.special < board::EN_PASSANT;
  if (entry.order >= board::ORDER_CASTLING && plainOrCastling && m.mover != discover &&
      !isBitSet(reach[board::setOfLetter(m.letter)], m.toBit)) {
    // The tests that could have passed it, worked out again.
    assert(m.promo == 0 && !(node.checksAllowed && givesDirectCheck(m)));
    assert(!(node.pawnForksAllowed && m.letter == board::PAWN &&
             isBitSet(pawnForkSquares[node.ply][board::sideToMove], m.toBit)));
    assert(!(node.knightForksAllowed && m.letter == board::KNIGHT &&
             board::knightForkTest(node.sign, m.to, selectiveStartPly)));
    return true;
  }
  return false;
}

// The main stage's filter out of check; in check the stage walks with evasionFilter.
inline Verdict mainFilter(InteriorNode& node, InteriorEntry& entry) {
  assert(!node.inCheck);
  if (quicklyDropped(node, entry, board::discoverPiece[node.ply], quietReach[node.ply])) return Verdict::Drop;
  return mainTests(node, entry);
}

// In a single check the main stage drops most moves before mainTests: a king's move that takes
// nothing, a move given up earlier, and another piece's move to a square where it neither takes
// the checker nor blocks the check, which the legality filter would refuse as it does here (en
// passant it tests apart).
inline Verdict evasionFilter(InteriorNode& node, InteriorEntry& entry) {
  const board::MoveRecord& m = *entry.record;
  assert(board::inCheck[node.ply] != board::NOT_IN_CHECK && board::inCheck[node.ply] != board::DOUBLE_CHECK);
  if (m.letter == board::KING) {
    if (m.capLetter == 0) return Verdict::Drop;
  } else if (entry.order == ORDER_NOT_WORTH) {
    return Verdict::Drop;
  } else if (m.special != board::EN_PASSANT && entry.legal != LEGAL_YES &&
             !isBitSet(board::evasionMask[node.ply], m.toBit)) {
    assert(filterLegality(node, entry) != 1);
    entry.legal = LEGAL_NO;
    return Verdict::Drop;
  }
  return mainTests(node, entry);
}

// The checks of a check line: a plain move of a piece that uncovers nothing gives check only
// from a check square of its type (the reach of the stage, built for checks alone).
Verdict checksOnlyFilter(InteriorNode& node, InteriorEntry& entry) {
  const board::MoveRecord& m = *entry.record;
  if (m.special == board::SPECIAL_NONE && m.mover != board::discoverPiece[node.ply]) {
    const bool check = isBitSet(quietReach[node.ply][board::setOfLetter(m.letter)], m.toBit);
    assert(check == (givesDirectCheck(m) || discoversCheck(node.ply, m)));
    return check ? Verdict::Search : Verdict::Drop;
  }
  return givesDirectCheck(m) || discoversCheck(node.ply, m) ? Verdict::Search : Verdict::Drop;
}

Verdict threatReplyFilter(InteriorNode& node, InteriorEntry& entry) {
  const board::MoveRecord& m = *entry.record;
  if (m.from == node.threatTarget) return Verdict::Search;
  if (isBitSet(board::threatSquares[node.ply], m.toBit)) return Verdict::Search;
  if (node.lesserAttacker) return Verdict::Drop;
  const bool castlingOrEnPassant = m.special != board::SPECIAL_NONE && m.special != board::PROMOTION;
  if (castlingOrEnPassant && entry.legal != LEGAL_YES && filterLegality(node, entry) != 1) return Verdict::Drop;
  return parriesThreat(node.threatTarget, m) != 0 ? Verdict::Search : Verdict::Drop;
}

Verdict everythingFilter(InteriorNode&, InteriorEntry&) { return Verdict::Search; }

// A stage's filter, a template argument of the walks so that each walk inlines its own filter.
using StageFilter = Verdict (*)(InteriorNode&, InteriorEntry&);

template <StageFilter filter>
[[gnu::always_inline]] inline Next offer(InteriorNode& node, InteriorEntry& entry) {
  if (filter(node, entry) == Verdict::Drop) return Next::Continue;
  return searchMove(node, entry);
}

// The marks of a move not yet looked at, as the word that follows the record pointer in an
// entry: one store with the order instead of four.
constexpr uint32_t FRESH_MARKS = uint32_t(TRIED_NOT_YET) << 8 | uint32_t(uint8_t(LEGAL_UNKNOWN)) << 16 |
                                 uint32_t(uint8_t(EXCHANGE_UNKNOWN)) << 24;
static_assert(offsetof(InteriorEntry, tried) == offsetof(InteriorEntry, order) + 1 &&
              offsetof(InteriorEntry, legal) == offsetof(InteriorEntry, order) + 2 &&
              offsetof(InteriorEntry, exchange) == offsetof(InteriorEntry, order) + 3);

void makeFresh(InteriorEntry& entry, board::MoveRecord& record) {
  const uint32_t word = uint8_t(record.order) | FRESH_MARKS;
  entry.record = &record;
  std::memcpy(&entry.order, &word, sizeof word);
  assert(entry.order == record.order && entry.tried == TRIED_NOT_YET && entry.legal == LEGAL_UNKNOWN &&
         entry.exchange == EXCHANGE_UNKNOWN);
}

// The scratch entry behind the table's last slot, for a move the full table cannot hold.
InteriorEntry& overflowEntry(InteriorNode& node, board::MoveRecord& record, bool& overflowReported) {
  if (!overflowReported) {
    base::error("\nEx_624 : Err d\xe9p.liste ");
    overflowReported = true;
  }
  InteriorEntry& scratch = interiorCandidates[node.ply][CANDIDATE_SLOTS - 1];
  makeFresh(scratch, record);
  return scratch;
}

// The candidate for the walk's index-th move: the entry an earlier walk made for it, a new
// entry while the table has room, else the scratch entry. The walks stop at node.count, so the
// table needs no terminator.
inline InteriorEntry& candidateFor(InteriorNode& node, int index, board::MoveRecord& record, bool& overflowReported) {
  InteriorEntry* table = interiorCandidates[node.ply];
  if (index < node.count) return table[index];
  if (index >= MAX_CANDIDATES) [[unlikely]]
    return overflowEntry(node, record, overflowReported);
  makeFresh(table[index], record);
  node.count = int16_t(index + 1);
  return table[index];
}

// Visits every usable record of the side to move by the reading contract of the move lists
// until the visit returns true; returns whether it stopped early.
template <typename Visit>
bool forEachUsableRecord(const InteriorNode& node, Visit&& visit) {
  for (int slot = node.firstSlot; slot < node.firstSlot + board::PIECE_SLOTS / 2; ++slot) {
    const board::PieceEntry& piece = board::pieceList[slot];
    if (piece.letter == 0) continue;
    if (board::walkUsableRecords(piece, visit)) return true;
  }
  return false;
}

// The moves from the piece list, from the piece in slot firstSlot + first on, written into the
// candidate table on the way: each move gets the next entry, or the scratch entry once the
// table is full. The entries before `next` are those of the pieces before.
template <StageFilter filter>
Next buildTableFrom(InteriorNode& node, int first, InteriorEntry* next) {
  InteriorEntry* const table = interiorCandidates[node.ply];
  InteriorEntry* const full = table + MAX_CANDIDATES;
  bool overflow = false;
  for (int i = first; i < board::PIECE_SLOTS / 2; ++i) {
    const board::PieceEntry& piece = board::pieceList[node.firstSlot + i];
    if (piece.letter == 0) continue;
    const bool stopped = board::walkUsableRecords(piece, [&](board::MoveRecord& m) {
      InteriorEntry* entry = next;
      if (next != full) [[likely]] {
        makeFresh(*next++, m);
      } else {
        entry = &overflowEntry(node, m, overflow);
      }
      return offer<filter>(node, *entry) == Next::Return;
    });
    if (stopped) {
      node.count = int16_t(next - table);
      return Next::Return;
    }
  }
  node.count = int16_t(next - table);
  if (!overflow) node.tableComplete = true;
  return Next::Continue;
}

// The moves from the piece list, written into the empty candidate table on the way.
template <StageFilter filter>
Next buildTable(InteriorNode& node) {
  return buildTableFrom<filter>(node, 0, interiorCandidates[node.ply]);
}

// The most usable records one piece can have: a queen's 27 moves (a pawn has at most 12, its
// promotions counted four times, a king 10 with castling).
constexpr int MOST_PIECE_RECORDS = 27;

// The capture stage's offer of a move ordered below castling, kept out of the walk's loop.
[[gnu::noinline]] Next offerCapture(InteriorNode& node, InteriorEntry& entry) {
  return offer<captureTests>(node, entry);
}

// The capture stage, the first walk of every node that walks its moves: buildTable with
// captureFilter, its drop by order in the loop and the rest of the filter out of it. While the
// next piece's records all fit into the table, they are written without testing for the
// table's end; the last pieces of a crowded table are walked by buildTableFrom.
Next buildCaptureTable(InteriorNode& node) {
  assert(node.count == 0 && !node.tableMode);
  InteriorEntry* const table = interiorCandidates[node.ply];
  InteriorEntry* next = table;
  for (int i = 0; i < board::PIECE_SLOTS / 2; ++i) {
    const board::PieceEntry& piece = board::pieceList[node.firstSlot + i];
    if (piece.letter == 0) continue;
    if (next > table + (MAX_CANDIDATES - MOST_PIECE_RECORDS)) [[unlikely]]
      return buildTableFrom<captureFilter>(node, i, next);
    const board::PieceActivity& activity = *piece.activity;
    assert(std::popcount(activity.usableRecords) <= MOST_PIECE_RECORDS);
    board::MoveRecord* const lists = activity.lists;
    for (uint64_t usable = activity.usableRecords; usable != 0; usable &= usable - 1) {
      InteriorEntry& entry = *next++;
      makeFresh(entry, lists[uint32_t(std::countr_zero(usable))]);
      if (entry.order >= board::ORDER_CASTLING) [[likely]] {
        assert(captureFilter(node, entry) == Verdict::Drop);
        continue;
      }
      if (offerCapture(node, entry) == Next::Return) {
        node.count = int16_t(next - table);
        return Next::Return;
      }
    }
  }
  node.count = int16_t(next - table);
  node.tableComplete = true;
  return Next::Continue;
}

// The moves from the piece list, building the candidate table on the way.
template <StageFilter filter>
Next walkPieceList(InteriorNode& node) {
  if (node.count == 0) return buildTable<filter>(node);
  int index = 0;
  bool overflow = false;
  const bool stopped = forEachUsableRecord(node, [&](board::MoveRecord& m) {
    InteriorEntry& entry = candidateFor(node, index++, m, overflow);
    return offer<filter>(node, entry) == Next::Return;
  });
  if (stopped) return Next::Return;
  if (!overflow) node.tableComplete = true;
  return Next::Continue;
}

// Whether the entry is still to be offered: neither searched nor dropped (tried), nor found
// illegal. The two marks are read as one word: the entry is offered only while tried is 0 and
// legal is 0 or 1.
static_assert(offsetof(InteriorEntry, legal) == offsetof(InteriorEntry, tried) + 1 && TRIED_NOT_YET == 0 &&
              LEGAL_UNKNOWN == 0 && LEGAL_YES == 1 && uint8_t(LEGAL_NO) == 0xff);
constexpr uint16_t OFFERED_MARKS = 0xfeff;  // any bit set: tried, or legal other than 0 and 1
bool stillOffered(const InteriorEntry& entry) {
  uint16_t marks = 0;
  std::memcpy(&marks, &entry.tried, sizeof marks);
  const bool offered = (marks & OFFERED_MARKS) == 0;
  assert(offered == (entry.legal != LEGAL_NO && entry.tried == TRIED_NOT_YET));
  return offered;
}

// The moves of the complete candidate table not yet searched, dropped or found illegal. The
// table does not change its count while it is walked.
template <StageFilter filter>
Next walkTable(InteriorNode& node) {
  InteriorEntry* const table = interiorCandidates[node.ply];
  const int count = node.count;
  for (int i = 0; i < count; ++i) {
    InteriorEntry& entry = table[i];
    if (!stillOffered(entry)) continue;
    if (offer<filter>(node, entry) == Next::Return) return Next::Return;
  }
  assert(node.count == count);
  return Next::Continue;
}

// The main stage's walk of the complete table out of check, with mainFilter's quick drop in the
// loop and its node values in locals.
Next walkMainTable(InteriorNode& node) {
  InteriorEntry* const table = interiorCandidates[node.ply];
  const int count = node.count;
  const int8_t discover = board::discoverPiece[node.ply];
  const uint64_t* const reach = quietReach[node.ply];
  for (int i = 0; i < count; ++i) {
    InteriorEntry& entry = table[i];
    if (!stillOffered(entry) || quicklyDropped(node, entry, discover, reach)) continue;
    if (offer<mainTests>(node, entry) == Next::Return) return Next::Return;
  }
  assert(node.count == count);
  return Next::Continue;
}

template <StageFilter filter>
Next walk(InteriorNode& node) {
  return node.tableMode ? walkTable<filter>(node) : walkPieceList<filter>(node);
}

}  // namespace

int8_t filterLegality(InteriorNode& node, InteriorEntry& entry) {
  return legalityFilter(*entry.record, playedMove[node.ply], node.legalSeen, entry.legal);
}

Next runStage(InteriorNode& node, int8_t stage) {
  if (stage == STAGE_THREAT_REPLIES) {
    if (threatLineActive == 0) {
      threatLineActive = 1;
      threatLinePly = node.ply;
      threatLineSign = node.sign;
    }
    if (node.threatTarget == 0) return Next::Continue;
  }
  switch (stage) {
    case STAGE_CAPTURES: return buildCaptureTable(node);
    case STAGE_MAIN:
      if (node.inCheck) return walk<evasionFilter>(node);
      buildQuietReach(node);
      return node.tableMode ? walkMainTable(node) : walkPieceList<mainFilter>(node);
    case STAGE_CHECKS_ONLY:
      buildReach(node, true, false, false);
      return walk<checksOnlyFilter>(node);
    case STAGE_THREAT_REPLIES: return walk<threatReplyFilter>(node);
    default: return walk<everythingFilter>(node);
  }
}

bool anyLegalMove(InteriorNode& node) {
  if (node.legalSeen != 0) return true;
  InteriorEntry* table = interiorCandidates[node.ply];
  for (int i = 0; i < node.count; ++i) {
    InteriorEntry& entry = table[i];
    if (entry.legal == LEGAL_YES) return true;
    if (entry.legal == LEGAL_UNKNOWN && filterLegality(node, entry) == 1) return true;
  }
  if (node.tableComplete) return false;
  // Moves the table could not hold, or a table never built.
  return forEachUsableRecord(node, [&](board::MoveRecord& m) {
    int8_t legal = LEGAL_UNKNOWN;
    return legalityFilter(m, playedMove[node.ply], node.legalSeen, legal) == 1;
  });
}

}  // namespace search::interior
