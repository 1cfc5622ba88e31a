#include "search/tactics.h"

#include <algorithm>
#include <cstdlib>

#include "board/attacks.h"
#include "board/squares.h"
#include "eval/evaluate.h"
#include "search/state.h"

namespace search {

namespace {

constexpr int RAY_COUNT = 16;
constexpr int SINGLE_STEP_RAYS = 8;  // entries 0..7 are the knight jumps

// An exchange is won or lost only when its value passes half a pawn either way.
constexpr int32_t EXCHANGE_MARGIN = 5000;

// One ray of the attacker search from the target square. The board does not change during an
// exchange, so each ray's front (its first piece not yet used) is found once and kept.
struct AttackRay {
  int8_t offset;
  int8_t steps;       // squares walked, 1 at the first square
  int8_t current;     // square of the ray's front
  uint8_t singleStep; // knight jump: only the first square counts
  int8_t colour;      // colour of the piece at the front that takes along the ray, 0 when none
  int32_t value;      // that piece's value
};

AttackRay attackRays[RAY_COUNT] = {
    {12, 1, 0, 1, 0, 0}, {21, 1, 0, 1, 0, 0}, {19, 1, 0, 1, 0, 0}, {8, 1, 0, 1, 0, 0},
    {-12, 1, 0, 1, 0, 0}, {-21, 1, 0, 1, 0, 0}, {-19, 1, 0, 1, 0, 0}, {-8, 1, 0, 1, 0, 0},
    {1, 1, 0, 0, 0, 0}, {-1, 1, 0, 0, 0, 0}, {11, 1, 0, 0, 0, 0}, {-11, 1, 0, 0, 0, 0},
    {10, 1, 0, 0, 0, 0}, {-10, 1, 0, 0, 0, 0}, {9, 1, 0, 0, 0, 0}, {-9, 1, 0, 0, 0, 0},
};

// Squares the attacker search treats as empty: the origin of the piece whose exchange is
// evaluated, and the pawn it takes en passant. 0 when unused.
int8_t vacatedSquares[2] = {0, 0};

constexpr int8_t NO_RAY = -1;

bool isVacated(int square) { return square == vacatedSquares[0] || square == vacatedSquares[1]; }

// Whether the piece met first on a line ray, steps squares from the target, takes on it along
// the ray. A pinned piece takes only along its pin line.
bool takesAlongLine(const board::SquareRecord& at, const AttackRay& ray) {
  const int step = std::abs(ray.offset);
  const int8_t pin = board::plyRecords[board::searchPly].pinDir[at.slot];
  if (pin != 0 && step != pin) return false;
  switch (at.occupant) {
    case board::PAWN:
      // A pawn of colour c takes on t from t - 11c or t + 9c.
      return ray.steps == 1 && (ray.offset == -11 * at.colour || ray.offset == 9 * at.colour);
    case board::BISHOP:
      return step == 9 || step == 11;
    case board::ROOK:
      return step == 1 || step == 10;
    case board::QUEEN:
      return true;
    case board::KING:
      return ray.steps == 1;
    default:
      return false;
  }
}

// Notes whether the ray's first square holds an unpinned knight, which takes on the target; a
// pinned knight has no move.
void findKnight(AttackRay& ray) {
  const int square = ray.current;
  if (square < board::FIRST_SQUARE || square > board::LAST_SQUARE) return;
  const board::SquareRecord& at = board::board[square];
  if (at.occupant != board::KNIGHT || isVacated(square)) return;
  if (board::plyRecords[board::searchPly].pinDir[at.slot] != 0) return;
  ray.colour = at.colour;
  ray.value = at.value;
}

// Walks the ray from its current square to its next piece and notes whether that piece takes
// on the target along the ray. A piece that does not closes the ray for both colours: nothing
// behind it is reached.
void findFront(AttackRay& ray) {
  ray.colour = 0;
  if (ray.singleStep) {
    findKnight(ray);
    return;
  }
  // A ray that starts on the board stays on it: the border stops it. A border square is never
  // taken for a vacated one (an unused vacated entry is 0, a border square).
  if (ray.current < board::FIRST_SQUARE || ray.current > board::LAST_SQUARE) return;
  const board::SquareRecord* at = &board::board[ray.current];
  while (at->occupant == 0 || (at->occupant != board::OFF_BOARD && isVacated(ray.current))) {
    ray.current = int8_t(ray.current + ray.offset);
    ++ray.steps;
    at = &board::board[ray.current];
  }
  if (at->occupant != board::OFF_BOARD && takesAlongLine(*at, ray)) {
    ray.colour = at->colour;
    ray.value = at->value;
  }
}

// Finds every ray's first attacker of the target; the vacated squares are set beforehand.
void resetRays(int8_t target) {
  for (AttackRay& ray : attackRays) {
    ray.steps = 1;
    ray.current = int8_t(target + ray.offset);
    findFront(ray);
  }
}

// The attacker at the ray's front has taken: a knight jump has no second piece, a line the
// piece behind it.
void advanceRay(int8_t index) {
  AttackRay& ray = attackRays[index];
  if (ray.singleStep) {
    ray.colour = 0;
    return;
  }
  ray.current = int8_t(ray.current + ray.offset);
  ++ray.steps;
  findFront(ray);
}

// The ray of the colour's cheapest attacker of the target (the first found wins a tie), or
// NO_RAY; its value goes to value.
int8_t cheapestAttacker(int8_t colour, int32_t& value) {
  int8_t best = NO_RAY;
  for (int r = 0; r < RAY_COUNT; ++r) {
    const AttackRay& ray = attackRays[r];
    if (ray.colour == colour && (best == NO_RAY || ray.value < value)) {
      best = int8_t(r);
      value = ray.value;
    }
  }
  return best;
}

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

// Slots (up to 16 per side, 8 per piece) gathered from the attacked lists, each once.
struct SlotSet {
  int8_t slots[board::PIECE_SLOTS];
  int count = 0;

  bool contains(int8_t slot) const { return std::find(slots, slots + count, slot) != slots + count; }
  void add(int8_t slot) {
    if (!contains(slot) && count < board::PIECE_SLOTS) slots[count++] = slot;
  }
};

constexpr int ATTACKED_ENTRIES = 8;
constexpr int FORK_ENTRIES = 2;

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

// Number of distinct fork squares of the live pieces in slots first..last.
int countForkSquares(int8_t first, int8_t last) {
  SlotSet squares;
  for (int slot = first; slot <= last; ++slot) {
    const board::PieceEntry& piece = board::pieceList[slot];
    if (piece.letter == 0) continue;
    for (int i = 0; i < FORK_ENTRIES; ++i) {
      if (piece.activity->forkSquare[i] != board::UNUSED_ENTRY) squares.add(piece.activity->forkSquare[i]);
    }
  }
  return squares.count;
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

}  // namespace

void initAttackRays() {
  constexpr int8_t OFFSETS[RAY_COUNT] = {12, 21, 19, 8, -12, -21, -19, -8, 1, -1, 11, -11, 10, -10, 9, -9};
  for (int r = 0; r < RAY_COUNT; ++r) {
    attackRays[r] = AttackRay{OFFSETS[r], 1, 0, uint8_t(r < SINGLE_STEP_RAYS), 0, 0};
  }
}

int8_t exchangeEval(const board::MoveRecord& move) {
  const int8_t target = move.to;
  const board::SquareRecord& origin = board::board[move.from];
  const int8_t colour = origin.colour;
  // 1. The piece that will stand on the target, and the bounds of the exchange's value.
  int32_t onTarget = move.promo != 0 ? letterValue(move.promo) : origin.value;
  int32_t balance = immediateGain(move);
  int32_t upper = balance;
  int32_t lower = balance - onTarget;
  vacatedSquares[0] = move.from;
  vacatedSquares[1] = move.special == board::EN_PASSANT ? int8_t(target - colour) : int8_t(0);
  resetRays(target);
  // 2. Captures alternate; each side may stop, so the value stays between the bounds.
  for (;;) {
    int32_t theirs = 0;
    const int8_t theirRay = cheapestAttacker(int8_t(-colour), theirs);
    upper = std::max(std::min(upper, balance), lower);
    if (theirRay == NO_RAY) {
      lower = std::min(std::max(lower, balance), upper);
      break;
    }
    advanceRay(theirRay);
    balance -= onTarget;
    if (balance > upper) {
      lower = upper;
      break;
    }
    int32_t ours = 0;
    const int8_t ourRay = cheapestAttacker(colour, ours);
    lower = std::min(std::max(lower, balance), upper);
    if (ourRay == NO_RAY) {
      upper = std::max(std::min(upper, balance), lower);
      break;
    }
    advanceRay(ourRay);
    balance += theirs;
    onTarget = ours;
    if (balance < lower) {
      upper = lower;
      break;
    }
  }
  vacatedSquares[0] = vacatedSquares[1] = 0;
  // 3. The value and the verdict.
  exchangeValue = upper;
  if (lower < -EXCHANGE_MARGIN) return -1;
  return upper > EXCHANGE_MARGIN ? 1 : 0;
}

int8_t pieceLost(int8_t square) {
  constexpr int8_t LOST = -1;
  constexpr int8_t NOT_LOST = 0;
  const board::SquareRecord& at = board::board[square];
  const int8_t colour = at.colour;
  int32_t balance = 0;
  int32_t current = at.value;
  resetRays(square);
  for (;;) {
    int32_t enemy = 0;
    const int8_t enemyRay = cheapestAttacker(int8_t(-colour), enemy);
    if (enemyRay == NO_RAY) return balance < -EXCHANGE_MARGIN ? LOST : NOT_LOST;
    advanceRay(enemyRay);
    balance -= current;
    if (balance + enemy < -EXCHANGE_MARGIN) return LOST;
    if (balance >= 0) return NOT_LOST;
    int32_t own = 0;
    const int8_t ownRay = cheapestAttacker(colour, own);
    if (ownRay == NO_RAY) return balance < -EXCHANGE_MARGIN ? LOST : NOT_LOST;
    advanceRay(ownRay);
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
  if (countForkSquares(first, last) >= 2 || attacked.count < 2) return;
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
