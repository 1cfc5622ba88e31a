#include "search/tactics.h"

#include <algorithm>
#include <bit>
#include <cassert>
#include <cstdlib>

#include "board/attacks.h"
#include "board/occupancy.h"
#include "board/squares.h"
#include "eval/evaluate.h"
#include "search/state.h"

namespace search {

namespace {

// An exchange is won or lost only when its value passes half a pawn either way.
constexpr int32_t EXCHANGE_MARGIN = 5000;

constexpr int NO_ATTACKER = -1;

// Per side index, the two diagonals (indices of board::rays::KING_STEPS) from which a pawn of
// that side takes on the target, in the search's order.
constexpr int PAWN_DIRECTIONS[2][2] = {{board::rays::UP_RIGHT, board::rays::UP_LEFT},
                                       {board::rays::DOWN_LEFT, board::rays::DOWN_RIGHT}};

// The direction index of a square on one of the target's lines, by the difference of the square
// numbers (+77); NO_DIRECTION off the lines. On a board ten squares wide each difference lies on
// one line at most. The index is also the direction's place in the search's order, which decides
// between attackers of equal value.
constexpr int MAX_LINE_DIFFERENCE = 77;

struct LineDirection {
  int8_t of[2 * MAX_LINE_DIFFERENCE + 1];
};

constexpr LineDirection makeLineDirection() {
  LineDirection table{};
  for (int8_t& direction : table.of) direction = board::rays::NO_DIRECTION;
  for (int k = 0; k < board::DIRECTION_SLOTS; ++k) {
    for (int n = 1; n < board::FILES; ++n) table.of[board::rays::KING_STEPS[k] * n + MAX_LINE_DIFFERENCE] = int8_t(k);
  }
  return table;
}

constexpr LineDirection LINE_DIRECTION = makeLineDirection();

constexpr bool linesAreDistinct() {
  int entries = 0;
  for (const int8_t direction : LINE_DIRECTION.of) entries += direction != board::rays::NO_DIRECTION;
  return entries == board::DIRECTION_SLOTS * (board::FILES - 1);
}
static_assert(linesAreDistinct(), "a difference of square numbers lies on two lines");

// Place of each knight jump (knight square minus target, +MAX_JUMP_DIFFERENCE) in the search's
// order, which decides between knights.
constexpr int MAX_JUMP_DIFFERENCE = 21;

struct KnightOrder {
  int8_t of[2 * MAX_JUMP_DIFFERENCE + 1];
};

constexpr KnightOrder makeKnightOrder() {
  KnightOrder table{};
  for (int k = 0; k < board::rays::KNIGHT_JUMPS; ++k)
    table.of[board::rays::KNIGHT_STEPS[k] + MAX_JUMP_DIFFERENCE] = int8_t(k);
  return table;
}

constexpr KnightOrder KNIGHT_ORDER = makeKnightOrder();

// The pieces that may still take on the target: the occupied squares less the vacated ones
// (the mover's origin, the pawn taken en passant) and the attackers already used. A piece met
// first along a line that does not take along it closes the line, since it stays in the set.
struct AttackerSearch {
  int8_t target;
  int8_t targetBit;
  uint64_t present;
  const int8_t* pins;  // the ply's pin line per slot
};

AttackerSearch startSearch(int8_t target, uint64_t vacated) {
  return AttackerSearch{target, board::board[target].bit, board::occupied & ~vacated,
                        board::plyRecords[board::searchPly].pinDir};
}

// A pinned piece takes only along its pin line (pinDir holds the line's step, 0 when unpinned).
bool pinAllows(const AttackerSearch& search, const board::SquareRecord& at, int line) {
  const int8_t pin = search.pins[at.slot];
  return pin == 0 || pin == line;
}

const board::SquareRecord& squareAtBit(int bit) { return board::board[board::squareOfBit(bit)]; }

int lineOf(int direction) { return std::abs(board::rays::KING_STEPS[direction]); }

// Of the colour's pieces that stand where they could take on the target, those present, per kind
// of move: the candidates still have to pass the pin rule, and a slider the line's blockers.
struct Candidates {
  uint64_t pawns;
  uint64_t knights;
  uint64_t sliders;  // bishops and queens on the diagonals, rooks and queens on the straight lines
  uint64_t king;
};

Candidates candidatesOf(const AttackerSearch& search, int side) {
  const uint64_t* sets = board::pieceSets[side];
  const int bit = search.targetBit;
  const board::rays::StepMasks& steps = board::rays::STEP_MASKS;
  const board::rays::LineMasks& lines = board::rays::LINE_MASKS;
  const uint64_t diagonal = (sets[board::SET_BISHOP] | sets[board::SET_QUEEN]) & lines.diagonal[bit];
  const uint64_t straight = (sets[board::SET_ROOK] | sets[board::SET_QUEEN]) & lines.straight[bit];
  return Candidates{sets[board::SET_PAWN] & steps.enemyPawn[1 - side][bit] & search.present,
                    sets[board::SET_KNIGHT] & steps.knight[bit] & search.present,
                    (diagonal | straight) & search.present, sets[board::SET_KING] & steps.king[bit] & search.present};
}

// The candidate pawn that takes from the first of its side's two diagonals.
int pawnAttacker(const AttackerSearch& search, int side, uint64_t pawns) {
  for (const int direction : PAWN_DIRECTIONS[side]) {
    const uint64_t pawn = pawns & board::rays::RAY_MASKS.beyond[search.targetBit][direction];
    if (pawn != 0 && pinAllows(search, squareAtBit(std::countr_zero(pawn)), lineOf(direction)))
      return std::countr_zero(pawn);
  }
  return NO_ATTACKER;
}

// The unpinned candidate knight that comes first in the jump order.
int knightAttacker(const AttackerSearch& search, uint64_t knights) {
  int best = NO_ATTACKER;
  int bestOrder = 0;
  for (; knights != 0; knights &= knights - 1) {
    const int bit = std::countr_zero(knights);
    const board::SquareRecord& at = squareAtBit(bit);
    if (!pinAllows(search, at, 0)) continue;  // a pinned knight has no move
    const int order = KNIGHT_ORDER.of[at.square - search.target + MAX_JUMP_DIFFERENCE];
    if (best == NO_ATTACKER || order < bestOrder) {
      best = bit;
      bestOrder = order;
    }
  }
  return best;
}

// The cheapest candidate slider with nothing present between it and the target that may take
// along its line, the first direction winning a tie; its value goes to value.
[[gnu::always_inline]] inline int sliderAttacker(const AttackerSearch& search, uint64_t sliders, int32_t& value) {
  const board::rays::RayMasks& rays = board::rays::RAY_MASKS;
  int best = NO_ATTACKER;
  int bestDirection = 0;
  int32_t bestValue = 0;
  for (; sliders != 0; sliders &= sliders - 1) {
    const int bit = std::countr_zero(sliders);
    const board::SquareRecord& at = squareAtBit(bit);
    const int direction = LINE_DIRECTION.of[at.square - search.target + MAX_LINE_DIFFERENCE];
    const uint64_t between =
        rays.beyond[search.targetBit][direction] & ~rays.beyond[bit][direction] & ~(uint64_t(1) << bit);
    if ((between & search.present) != 0 || !pinAllows(search, at, lineOf(direction))) continue;
    if (best == NO_ATTACKER || at.value < bestValue || (at.value == bestValue && direction < bestDirection)) {
      best = bit;
      bestDirection = direction;
      bestValue = at.value;
    }
  }
  value = bestValue;
  return best;
}

// The candidate king, when its step is allowed.
int kingAttacker(const AttackerSearch& search, uint64_t king) {
  const int bit = std::countr_zero(king);
  const board::SquareRecord& at = squareAtBit(bit);
  return pinAllows(search, at, std::abs(at.square - search.target)) ? bit : NO_ATTACKER;
}

// The bit of the colour's cheapest attacker of the target, NO_ATTACKER when it has none; its
// value goes to value. Pawns, knights, sliders and the king are tried in the order of their
// values, and within a kind the first in the search's order wins a tie.
[[gnu::always_inline]] inline int cheapestAttacker(const AttackerSearch& search, int8_t colour, int32_t& value) {
  const int side = board::sideOfColour(colour);
  const Candidates candidates = candidatesOf(search, side);
  if ((candidates.pawns | candidates.knights | candidates.sliders | candidates.king) == 0) return NO_ATTACKER;
  int bit = NO_ATTACKER;
  if (candidates.pawns != 0 && (bit = pawnAttacker(search, side, candidates.pawns)) != NO_ATTACKER) {
    value = board::PAWN_VALUE;
    return bit;
  }
  if (candidates.knights != 0 && (bit = knightAttacker(search, candidates.knights)) != NO_ATTACKER) {
    value = board::KNIGHT_VALUE;
    return bit;
  }
  if (candidates.sliders != 0 && (bit = sliderAttacker(search, candidates.sliders, value)) != NO_ATTACKER)
    return bit;
  value = board::KING_VALUE;
  return candidates.king != 0 ? kingAttacker(search, candidates.king) : NO_ATTACKER;
}

// The attacker has taken: the line behind it opens.
void removeAttacker(AttackerSearch& search, int bit) { search.present &= ~(uint64_t(1) << bit); }

int32_t letterValue(uint8_t letter) {
  switch (letter) {
    case board::PAWN:
      return board::PAWN_VALUE;
    case board::KNIGHT:
      return board::KNIGHT_VALUE;
    case board::BISHOP:
      return board::BISHOP_VALUE;
    case board::ROOK:
      return board::ROOK_VALUE;
    case board::QUEEN:
      return board::QUEEN_VALUE;
    default:
      return board::KING_VALUE;
  }
}

// What the move wins on its destination before any reply: the piece taken (a pawn for en
// passant, whose record carries no gain) plus the promotion gain of a promotion.
int32_t immediateGain(const board::MoveRecord& move) {
  if (move.special == board::EN_PASSANT) return board::PAWN_VALUE;
  if (move.capLetter != 0 || move.special == board::PROMOTION) return move.gain;
  return 0;
}

bool isKnightJump(int distance) {
  return distance == 8 || distance == 12 || distance == 19 || distance == 21;
}

// Slots (up to 16 per side, 8 per piece) gathered from the attacked lists, each once, in the
// order first met.
struct SlotSet {
  int8_t slots[board::PIECE_SLOTS];
  int count = 0;
  uint32_t members = 0;  // bit per slot held

  void add(int8_t slot) {
    const uint32_t bit = uint32_t(1) << slot;
    if ((members & bit) != 0 || count == board::PIECE_SLOTS) return;
    members |= bit;
    slots[count++] = slot;
  }
};

// Every distinct slot in the attacked lists of the live pieces in slots first..last.
void collectAttacked(int8_t first, int8_t last, SlotSet& attacked) {
  for (int slot = first; slot <= last; ++slot) {
    const board::PieceEntry& piece = board::pieceList[slot];
    if (piece.letter == 0) continue;
    for (const int8_t victim : piece.activity->attacked) {
      if (victim == board::UNUSED_ENTRY) break;
      attacked.add(victim);
    }
  }
}

// Whether the live pieces in slots first..last have two distinct fork squares or more.
bool twoForkSquares(int8_t first, int8_t last) {
  uint64_t squares = 0;
  for (int slot = first; slot <= last; ++slot) {
    const board::PieceEntry& piece = board::pieceList[slot];
    if (piece.letter == 0) continue;
    for (const int8_t square : piece.activity->forkSquare) {
      if (square != board::UNUSED_ENTRY) squares |= board::squareBit(square);
    }
  }
  return (squares & (squares - 1)) != 0;
}

// The attacked piece is counted lost when it is still on the board and pieceLost says so.
bool attackedPieceLost(int8_t slot) {
  const board::PieceEntry& piece = board::pieceList[slot];
  return piece.letter != 0 && pieceLost(piece.square) != 0;
}

void countLost(const board::PieceEntry& piece) {
  if (piece.letter == board::PAWN)
    ++threatPawns;
  else
    ++threatPieces;
}

// Whether square d lies on the threat square's line list (filled by scanThreatLines).
bool onThreatLine(int line, int8_t d) {
  int8_t* list = board::threatLines[board::searchPly][line];
  list[board::THREAT_LINE_LENGTH - 1] = board::LIST_END_SQUARE;
  for (int i = 0; list[i] != board::LIST_END_SQUARE; ++i) {
    if (list[i] == d) return true;
  }
  return false;
}

constexpr int DIAGONAL_LINE = 0;       // steps -9, +9
constexpr int ANTI_DIAGONAL_LINE = 1;  // steps -11, +11
constexpr int FILE_LINE = 2;           // steps -1, +1
constexpr int RANK_LINE = 3;           // steps -10, +10

// A slider arriving on d guards T along one of T's lines; a queen only when it was not on that
// line already (excludeFrom is then its origin).
bool sliderGuards(int8_t threat, int8_t d, bool diagonals, bool straights, int8_t excludeFrom) {
  const board::SquareRecord& t = board::board[threat];
  const board::SquareRecord& at = board::board[d];
  const board::SquareRecord* from = excludeFrom != 0 ? &board::board[excludeFrom] : nullptr;
  if (diagonals) {
    if (at.diag == t.diag && (from == nullptr || from->diag != t.diag) && onThreatLine(DIAGONAL_LINE, d))
      return true;
    if (at.antiDiag == t.antiDiag && (from == nullptr || from->antiDiag != t.antiDiag) &&
        onThreatLine(ANTI_DIAGONAL_LINE, d))
      return true;
  }
  if (straights) {
    if (at.file == t.file && (from == nullptr || from->file != t.file) && onThreatLine(FILE_LINE, d))
      return true;
    if (at.rank == t.rank && (from == nullptr || from->rank != t.rank) && onThreatLine(RANK_LINE, d))
      return true;
  }
  return false;
}

// The bounds of an exchange's value: each side may stop taking, so the value stays between them.
// The upper bound only falls and the lower only rises.
struct ExchangeBounds {
  int32_t lower;
  int32_t upper;
};

int8_t verdictOf(const ExchangeBounds& bounds) {
  if (bounds.lower < -EXCHANGE_MARGIN) return -1;
  return bounds.upper > EXCHANGE_MARGIN ? 1 : 0;
}

// Whether the verdict is the same whatever the captures still to come bring, since the bounds
// only close in.
bool verdictSettled(const ExchangeBounds& bounds) {
  return bounds.upper < -EXCHANGE_MARGIN || bounds.lower > EXCHANGE_MARGIN ||
         (bounds.lower >= -EXCHANGE_MARGIN && bounds.upper <= EXCHANGE_MARGIN);
}

// The bounds of the exchange the move starts on its destination, final, or with UNTIL_SETTLED
// only as far as the verdict needs.
template <bool UNTIL_SETTLED>
[[gnu::always_inline]] inline ExchangeBounds exchangeBounds(const board::MoveRecord& move) {
  const int8_t target = move.to;
  const board::SquareRecord& origin = board::board[move.from];
  const int8_t colour = origin.colour;
  // 1. The piece that will stand on the target, and the bounds of the exchange's value.
  int32_t onTarget = move.promo != 0 ? letterValue(move.promo) : origin.value;
  int32_t balance = immediateGain(move);
  ExchangeBounds bounds{balance - onTarget, balance};
  int32_t& lower = bounds.lower;
  int32_t& upper = bounds.upper;
  // A capture of a piece dearer than the capturer by the margin wins whatever follows.
  if (UNTIL_SETTLED && verdictSettled(bounds)) return bounds;
  uint64_t vacated = uint64_t(1) << origin.bit;
  if (move.special == board::EN_PASSANT) vacated |= uint64_t(1) << board::board[target - colour].bit;
  AttackerSearch search = startSearch(target, vacated);
  // 2. Captures alternate; each side may stop, so the value stays between the bounds.
  for (;;) {
    int32_t theirs = 0;
    const int theirBit = cheapestAttacker(search, int8_t(-colour), theirs);
    if (theirBit == NO_ATTACKER) {
      lower = std::min(std::max(lower, balance), upper);
      break;
    }
    removeAttacker(search, theirBit);
    balance -= onTarget;
    if (balance > upper) {
      lower = upper;
      break;
    }
    int32_t ours = 0;
    const int ourBit = cheapestAttacker(search, colour, ours);
    lower = std::min(std::max(lower, balance), upper);
    if (ourBit == NO_ATTACKER) {
      upper = std::max(std::min(upper, balance), lower);
      break;
    }
    removeAttacker(search, ourBit);
    balance += theirs;
    onTarget = ours;
    if (balance < lower) {
      upper = lower;
      break;
    }
    upper = std::max(std::min(upper, balance), lower);
    if (UNTIL_SETTLED && verdictSettled(bounds)) break;
  }
  return bounds;
}

}  // namespace

// Both stay out of line, and the verdict opaque to the callers' optimiser: inlined, or known to
// write no memory, they make the move filters that call them keep more values in saved
// registers on every call, not only on those that reach the exchange.
[[gnu::noinline]] int8_t exchangeEval(const board::MoveRecord& move) {
  const ExchangeBounds bounds = exchangeBounds<false>(move);
  exchangeValue = bounds.upper;
  return verdictOf(bounds);
}

[[gnu::noipa]] int8_t exchangeVerdict(const board::MoveRecord& move) {
  const ExchangeBounds bounds = exchangeBounds<true>(move);
  assert(verdictOf(bounds) == verdictOf(exchangeBounds<false>(move)));
  return verdictOf(bounds);
}

int8_t pieceLost(int8_t square) {
  constexpr int8_t LOST = -1;
  constexpr int8_t NOT_LOST = 0;
  const board::SquareRecord& at = board::board[square];
  const int8_t colour = at.colour;
  int32_t balance = 0;
  int32_t current = at.value;
  AttackerSearch search = startSearch(square, 0);
  for (;;) {
    int32_t enemy = 0;
    const int enemyBit = cheapestAttacker(search, int8_t(-colour), enemy);
    if (enemyBit == NO_ATTACKER) return balance < -EXCHANGE_MARGIN ? LOST : NOT_LOST;
    removeAttacker(search, enemyBit);
    balance -= current;
    if (balance + enemy < -EXCHANGE_MARGIN) return LOST;
    if (balance >= 0) return NOT_LOST;
    int32_t own = 0;
    const int ownBit = cheapestAttacker(search, colour, own);
    if (ownBit == NO_ATTACKER) return balance < -EXCHANGE_MARGIN ? LOST : NOT_LOST;
    removeAttacker(search, ownBit);
    balance += enemy;
    if (balance - own >= 0) return NOT_LOST;
    current = own;
  }
}

void threatCount(int8_t first, int8_t last) {
  threatPawns = threatPieces = 0;
  threatLargest = 0;
  SlotSet attacked;
  collectAttacked(first, last, attacked);
  // Two fork squares or fewer than two attacked pieces: the threat is left to the null move.
  if (attacked.count < 2 || twoForkSquares(first, last)) return;
  for (int i = 0; i < attacked.count; ++i) {
    if (!attackedPieceLost(attacked.slots[i])) continue;
    const board::PieceEntry& piece = board::pieceList[attacked.slots[i]];
    countLost(piece);
    threatLargest = std::max(threatLargest, std::abs(piece.value));
  }
}

void threatEval(int8_t first, int8_t last, uint64_t* out) {
  threatPawns = threatPieces = 0;
  threatLargest = 0;
  *out = 0;
  SlotSet attacked;
  collectAttacked(first, last, attacked);
  for (int i = 0; i < attacked.count; ++i) {
    const int8_t slot = attacked.slots[i];
    if (!attackedPieceLost(slot)) continue;
    const board::PieceEntry& piece = board::pieceList[slot];
    *out |= uint64_t(1) << slot;
    countLost(piece);
    if (std::abs(piece.value) > threatLargest) {
      threatLargest = std::abs(piece.value);
      threatSquare = piece.square;
      threatSlot = slot;
    }
  }
}

uint8_t parriesThreat(int8_t threatSq, const board::MoveRecord& move) {
  // The arriving square and piece: the rook for castling, the new piece for a promotion.
  int8_t arrival = move.to;
  uint8_t letter = board::board[move.from].occupant;
  int8_t colour = board::board[move.from].colour;
  if (board::isCastling(move.special)) {
    arrival = board::castlingRook(move.special).to;
    letter = board::ROOK;
  } else if (move.promo != 0) {
    letter = move.promo;
  }
  const int distance = threatSq - arrival;
  switch (letter) {
    case board::KNIGHT:
      return isKnightJump(std::abs(distance));
    case board::PAWN:
      return distance * colour == 11 || distance * colour == -9;
    case board::KING: {
      const int step = std::abs(distance);
      return step == 1 || step == 9 || step == 10 || step == 11;
    }
    case board::BISHOP:
      return sliderGuards(threatSq, arrival, true, false, 0);
    case board::ROOK:
      return sliderGuards(threatSq, arrival, false, true, 0);
    case board::QUEEN:
      return sliderGuards(threatSq, arrival, true, true, move.from);
    default:
      return 0;
  }
}

uint8_t knightChecks(int8_t square) {
  const board::PieceEntry& king = board::pieceList[board::kingIndex[1 - board::sideToMove]];
  return isKnightJump(std::abs(king.square - square));
}

uint8_t castlingChecks(const board::MoveRecord& move) {
  // Only castling moves a rook; any other king move gives no check from here.
  if (!board::isCastling(move.special)) return 0;
  const int8_t rookTo = board::castlingRook(move.special).to;
  const uint64_t mask = board::plyRecords[board::searchPly].rookCheckMask[board::sideToMove];
  return (mask & board::squareBit(rookTo)) != 0;
}

uint8_t givesCheck(const board::MoveRecord& move) {
  const board::PlyRecord& record = board::plyRecords[board::searchPly];
  const int8_t enemyKing = board::sideToMove;  // the masks of the king of the side not to move
  const uint64_t toBit = uint64_t(1) << move.toBit;
  const uint8_t mover = board::board[move.from].occupant;
  const uint8_t arriving = move.promo != 0 ? move.promo : mover;
  bool direct = false;
  switch (arriving) {
    case board::KNIGHT:
      direct = knightChecks(move.to);
      break;
    case board::KING:
      direct = castlingChecks(move);
      break;
    case board::QUEEN:
      direct = (record.queenCheckMask[enemyKing] & toBit) != 0;
      break;
    case board::BISHOP:
      direct = (record.bishopCheckMask[enemyKing] & toBit) != 0;
      break;
    case board::ROOK:
      direct = (record.rookCheckMask[enemyKing] & toBit) != 0;
      break;
    case board::PAWN:
      direct = (record.pawnCheckMask[enemyKing] & toBit) != 0;
      break;
    default:
      break;
  }
  if (direct) return 1;
  // Discovered check: the candidate moves off the line, a pawn not along it.
  if (board::board[move.from].slot != board::discoverPiece[board::searchPly]) return 0;
  if (mover != board::PAWN) return 1;
  const int distance = std::abs(move.from - move.to);
  const int line = std::abs(board::discoverDir[board::searchPly]);
  return distance != line && !(distance == board::DOUBLE_STEP && line == board::RANK_STEP);
}

uint8_t sameMove(const board::MoveRecord& a, const board::MoveRecord& b) {
  return a.from == b.from && a.to == b.to && a.promo == b.promo && a.special == b.special;
}

void kingDistance() {
  const board::PieceEntry& white = board::pieceList[board::kingIndex[board::WHITE]];
  const board::PieceEntry& black = board::pieceList[board::kingIndex[board::BLACK]];
  eval::kingDistanceRef = int8_t(std::abs(white.file - black.file) + std::abs(white.rank - black.rank));
}

}  // namespace search
