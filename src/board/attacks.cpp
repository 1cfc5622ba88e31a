#include "board/attacks.h"

#include <bit>
#include <cassert>
#include <cstdlib>
#include <cstring>

#include "board/occupancy.h"
#include "board/refresh.h"
#include "board/squares.h"

namespace board {

KingScan kingScan{};
int8_t attackCount = 0;
int32_t forkTargetValue = 0;
uint64_t threatSquares[PLY_RECORDS];
int8_t threatLines[PLY_RECORDS][THREAT_LINES][THREAT_LINE_LENGTH];

namespace {

constexpr int8_t BISHOP_STEPS[4] = {-9, 9, -11, 11};
constexpr int8_t ROOK_STEPS[4] = {-1, 1, -10, 10};

bool isSliderOfRule(uint8_t occupant, char rule) {
  return occupant == QUEEN || occupant == (rule == BISHOP_RULE ? BISHOP : ROOK);
}

// The two squares diagonally in front of a king of colour c: (S - O) * c is +11 or -9.
bool isPawnStep(int n, int d, int colour) { return n == 1 && (d * colour == 11 || d * colour == -9); }

bool attacksOrigin(const SquareRecord& enemy, char rule, int n, int d, int colour) {
  if (isSliderOfRule(enemy.occupant, rule)) return true;
  if (enemy.occupant == PAWN) return isPawnStep(n, d, colour);
  return enemy.occupant == KING && n == 1;
}

void countAttacker(PieceEntry* attacker, int8_t d) {
  ++attackCount;
  checkDir = d;
  if (checker == nullptr)
    checker = attacker;
  else if (checker != attacker)
    secondChecker = attacker;
}

// The rays of attackedBySideNotToMove, read once an enemy slider stands on a line of the square:
// the first piece of every ray attacks when it is an enemy slider of its kind. Out of line, so
// that the common answer, that none stands on a line, saves no registers.
[[gnu::noinline]] bool attackedAlongLines(int bit, uint64_t straight, uint64_t diagonal) {
  const uint64_t pieces = occupied & ~pieceSets[sideToMove][SET_KING];
  const uint64_t* ray = rays::RAY_MASKS.beyond[bit];
  // A ray's first piece is the lowest bit of its pieces on a rising step, the highest on a falling one.
  if (straight != 0) {
    const uint64_t straightFirst = lowestBit(ray[rays::UP] & pieces) | highestBit(ray[rays::DOWN] & pieces) |
                                   lowestBit(ray[rays::RIGHT] & pieces) | highestBit(ray[rays::LEFT] & pieces);
    if ((straightFirst & straight) != 0) return true;
  }
  if (diagonal == 0) return false;
  const uint64_t diagonalFirst = lowestBit(ray[rays::UP_RIGHT] & pieces) | highestBit(ray[rays::DOWN_LEFT] & pieces) |
                                 lowestBit(ray[rays::DOWN_RIGHT] & pieces) | highestBit(ray[rays::UP_LEFT] & pieces);
  return (diagonalFirst & diagonal) != 0;
}

}  // namespace

// Read from the sets of occupied squares: the jumps and steps at once, then the enemy sliders
// that stand on a line of the square.
bool attackedBySideNotToMove(int bit) {
  assert(occupancyMatchesBoard());
  const int8_t side = sideToMove;
  const uint64_t* enemy = pieceSets[1 - side];
  const uint64_t stepping = (rays::STEP_MASKS.knight[bit] & enemy[SET_KNIGHT]) |
                            (rays::STEP_MASKS.king[bit] & enemy[SET_KING]) |
                            (rays::STEP_MASKS.enemyPawn[side][bit] & enemy[SET_PAWN]);
  if (stepping != 0) return true;
  // Most squares lie on no enemy slider's line; the rays of a kind are read only when one does.
  const uint64_t straight = (enemy[SET_ROOK] | enemy[SET_QUEEN]) & rays::LINE_MASKS.straight[bit];
  const uint64_t diagonal = (enemy[SET_BISHOP] | enemy[SET_QUEEN]) & rays::LINE_MASKS.diagonal[bit];
  if ((straight | diagonal) == 0) return false;
  return attackedAlongLines(bit, straight, diagonal);
}

namespace {

bool staysOnPinLine(const MoveRecord& record, int8_t pinStep) {
  const SquareRecord& from = board[record.from];
  const SquareRecord& to = board[record.to];
  switch (pinStep) {
    case 1:
      return from.file == to.file;
    case 9:
      return from.diag == to.diag;
    case 10:
      return from.rank == to.rank;
    default:
      return from.antiDiag == to.antiDiag;
  }
}

bool isNullMove(const MoveEntry& entry) {
  return entry.kind == KIND_NULL_MOVE || entry.kind == KIND_NULL_THREAT;
}

// The step that leads from one square to the other along a rank, a file or a diagonal; 0
// when they share no line.
int8_t lineStep(int8_t from, int8_t to) {
  const int files = fileOf(to) - fileOf(from);
  const int ranks = rankOf(to) - rankOf(from);
  const int fileStep = (files > 0) - (files < 0);
  const int rankStep = (ranks > 0) - (ranks < 0);
  if (files != 0 && ranks != 0 && std::abs(files) != std::abs(ranks)) return 0;
  return int8_t(10 * fileStep + rankStep);
}

// True when the en passant capture opens the line from the king through the taken pawn to an
// enemy slider: both pawns leave their squares and the capturing pawn stands on its target.
// The capturing pawn's own lines are its pin, tested before.
bool uncoversKing(const MoveRecord& record, int8_t victimSquare, int8_t kingSquare, int8_t colour) {
  const int8_t d = lineStep(kingSquare, victimSquare);
  if (d == 0) return false;
  const char rule = isDiagonalStep(d) ? BISHOP_RULE : ROOK_RULE;
  for (int s = kingSquare + d; board[s].occupant != OFF_BOARD; s += d) {
    if (s == record.to) return false;
    if (s == record.from || s == victimSquare || board[s].occupant == 0) continue;
    return board[s].colour != colour && isSliderOfRule(board[s].occupant, rule);
  }
  return false;
}

// Checks that the en passant capture answers the enemy's double step just made and uncovers
// no line to the own king; sets the record's capSlot.
bool enPassantAllowed(MoveRecord& record, int8_t kingSlot, const MoveEntry& lastMove, int8_t colour) {
  if (isNullMove(lastMove) || lastMove.move == nullptr) return false;
  const MoveRecord& last = *lastMove.move;
  const int8_t victimSquare = int8_t(record.to - colour);
  if (last.to != victimSquare) return false;
  if (lastMove.mover < 0 || lastMove.mover >= PIECE_SLOTS || pieceList[lastMove.mover].letter != PAWN)
    return false;
  const int enemyStartRank = colour > 0 ? RANKS - 1 : 2;
  if (last.from < 0 || last.from >= BOARD_SQUARES || board[last.from].rank != enemyStartRank) return false;
  if (uncoversKing(record, victimSquare, pieceList[kingSlot].square, colour)) return false;
  record.capSlot = board[victimSquare].slot;
  return true;
}

bool castlingAllowed(const MoveRecord& record, uint8_t checkState) {
  if (checkState != NOT_IN_CHECK) return false;
  const PlyRecord& current = plyRecords[searchPly];
  const int8_t side = sideToMove;
  if (current.castleK[side] != CASTLE_K_ALLOWED && current.castleQ[side] != CASTLE_Q_ALLOWED) return false;
  const auto empty = [](int square) { return board[square].occupant == 0; };
  // The square the king passes over must not be attacked; its destination is tested by the caller.
  switch (record.special) {
    case CASTLE_WHITE_KING:
      return current.castleK[WHITE] == CASTLE_K_ALLOWED && empty(F1) && empty(G1) &&
             !attackedBySideNotToMove(bitIndex(F1));
    case CASTLE_WHITE_QUEEN:
      return current.castleQ[WHITE] == CASTLE_Q_ALLOWED && empty(B1) && empty(C1) && empty(D1) &&
             !attackedBySideNotToMove(bitIndex(D1));
    case CASTLE_BLACK_KING:
      return current.castleK[BLACK] == CASTLE_K_ALLOWED && empty(F8) && empty(G8) &&
             !attackedBySideNotToMove(bitIndex(F8));
    default:
      return current.castleQ[BLACK] == CASTLE_Q_ALLOWED && empty(B8) && empty(C8) && empty(D8) &&
             !attackedBySideNotToMove(bitIndex(D8));
  }
}

}  // namespace

namespace {

// The attack test's scan: counts the first piece on the ray when it is an enemy that attacks
// the origin; the own king is transparent.
void scanForAttacker(char rule, int8_t d) {
  const int8_t colour = kingScan.colour;
  int n = 1;
  for (int s = kingScan.origin + d; board[s].occupant != OFF_BOARD; s += d, ++n) {
    const SquareRecord& square = board[s];
    if (square.occupant == 0) continue;
    if (square.colour == colour) {
      if (square.occupant == KING) continue;
      return;
    }
    if (attacksOrigin(square, rule, n, d, colour)) countAttacker(square.piece, d);
    return;
  }
}

// What the full scans of one king read, taken once for all its rays: the king's bit and side,
// the occupied squares, its own pieces and the enemy's sliders along each kind of line. Few
// enough for the compiler to hold them in registers.
struct ScanSets {
  uint64_t pieces;
  uint64_t own;
  uint64_t enemyStraight;
  uint64_t enemyDiagonal;
  int originBit;
  int8_t side;
};

// The king's check masks while its rays are scanned, written back once after the last ray: every
// pin stored on the way is a byte store after which the compiler would read them back.
struct ScanMasks {
  uint64_t pawn;
  uint64_t bishop;
  uint64_t rook;
};

[[gnu::always_inline]] inline ScanSets scanSetsOf(int8_t side) {
  const uint64_t* mine = pieceSets[side];
  const uint64_t* theirs = pieceSets[1 - side];
  const uint64_t own =
      mine[SET_PAWN] | mine[SET_KNIGHT] | mine[SET_BISHOP] | mine[SET_ROOK] | mine[SET_QUEEN] | mine[SET_KING];
  return {occupied,
          own,
          theirs[SET_ROOK] | theirs[SET_QUEEN],
          theirs[SET_BISHOP] | theirs[SET_QUEEN],
          pieceList[kingIndex[side]].bit,
          side};
}

// The masks' element 0 belongs to the white king.
[[gnu::always_inline]] inline void storeMasks(int8_t side, const ScanMasks& masks, PlyRecord& record) {
  const int king = 1 - side;
  record.pawnCheckMask[king] = masks.pawn;
  record.bishopCheckMask[king] = masks.bishop;
  record.rookCheckMask[king] = masks.rook;
}

// The bit of the set nearest to a ray's origin, 0 for an empty set: the lowest on a rising step,
// the highest on a falling one.
template <bool rising>
uint64_t nearestOnRay(uint64_t set) {
  if constexpr (rising) return lowestBit(set);
  return highestBit(set);
}

// Whether the enemy piece first met at distance 1 or beyond (n) along step d attacks the king:
// read from the sets, the board being read only for the rare attacker.
template <int8_t d>
bool attacksKing(const ScanSets& sets, uint64_t firstBit, int n) {
  constexpr bool diagonal = isDiagonalStep(d);
  if ((firstBit & (diagonal ? sets.enemyDiagonal : sets.enemyStraight)) != 0) return true;
  if (n != 1) return false;
  const uint64_t* enemy = pieceSets[1 - sets.side];
  if ((firstBit & enemy[SET_KING]) != 0) return true;
  return (firstBit & enemy[SET_PAWN]) != 0 && isPawnStep(1, d, colourOfSide(sets.side));
}

// The full scan reads the ray from the sets of occupied squares: the empty squares up to the
// first piece join the slider mask (and an own first piece with them: it may be pinned). The
// second piece tells whether the first is pinned (an own piece) or a discovered-check candidate
// (an enemy piece). A scan of all the rays starts from empty masks and cleared pins, and no ray
// reaches the squares of another, so nothing behind the first piece needs taking away (see
// rescanKingRay). One instance per step, so that the step's kind of line and sense are constants.
template <int8_t d>
[[gnu::always_inline]] inline void scanFull(const ScanSets& sets, ScanMasks& masks, int8_t* pinDir) {
  constexpr bool diagonal = isDiagonalStep(d);
  constexpr bool rising = d > 0;
  uint64_t& slider = diagonal ? masks.bishop : masks.rook;
  constexpr int direction = rays::DIRECTION_INDEX.of[d + 11];
  const uint64_t ray = rays::RAY_MASKS.beyond[sets.originBit][direction];
  const uint64_t nextBit = nearestOnRay<rising>(ray);  // 0 at the board's edge
  const uint64_t enemy = sets.pieces & ~sets.own;
  // 1. Up to the first piece; the next square counts for a pawn's check when no enemy stands on it.
  if (isPawnStep(1, d, colourOfSide(sets.side)) && (nextBit & enemy) == 0) masks.pawn |= nextBit;
  const uint64_t firstBit = nearestOnRay<rising>(ray & sets.pieces);
  if (firstBit == 0) {
    slider |= ray;
    return;
  }
  const int firstIndex = std::countr_zero(firstBit);
  const uint64_t behind = rays::RAY_MASKS.beyond[firstIndex][direction];
  slider |= ray & ~behind & ~firstBit;
  // 2.-3. The first piece and the one behind it.
  const uint64_t secondBit = nearestOnRay<rising>(behind & sets.pieces);
  const bool enemySlider = (secondBit & (diagonal ? sets.enemyDiagonal : sets.enemyStraight)) != 0;
  if ((firstBit & sets.own) != 0) {
    slider |= firstBit;
    if (enemySlider) pinDir[board[squareOfBit(firstIndex)].slot] = int8_t(std::abs(d));
  } else {
    const int n = firstBit == nextBit ? 1 : 2;  // only a first square's pawn or king counts
    if (attacksKing<d>(sets, firstBit, n)) countAttacker(board[squareOfBit(firstIndex)].piece, d);
    // Only a candidate of the side to move serves a check test; one found against its own
    // king belongs to the side that has just moved and would hide it.
    if (enemySlider && sets.side != sideToMove) {
      discoverPiece[searchPly] = board[squareOfBit(firstIndex)].slot;
      discoverDir[searchPly] = d;
    }
  }
}

}  // namespace

void kingRayScan(char rule, int8_t d) { scanForAttacker(rule, d); }

void scanAllKingRays(int8_t side, PlyRecord& record) {
  const ScanSets sets = scanSetsOf(side);
  int8_t* pinDir = record.pinDir;
  std::memset(pinDir + (side == WHITE ? WHITE_FIRST_SLOT : BLACK_FIRST_SLOT), 0, PIECE_SLOTS / 2);
  ScanMasks masks{0, 0, 0};
  scanFull<-9>(sets, masks, pinDir);
  scanFull<9>(sets, masks, pinDir);
  scanFull<-11>(sets, masks, pinDir);
  scanFull<11>(sets, masks, pinDir);
  scanFull<-1>(sets, masks, pinDir);
  scanFull<1>(sets, masks, pinDir);
  scanFull<-10>(sets, masks, pinDir);
  scanFull<10>(sets, masks, pinDir);
  storeMasks(side, masks, record);
}

// As scanFull, on a position scanned before: behind the first piece every empty square and own
// piece leaves the mask and every own piece loses its pin, while enemy pieces there change
// nothing. The step's kind of line and sense are read at run time, the nearest bits of both
// senses worked out and one taken: the steps a refresh rescans follow no pattern, and a jump to
// one instance per step was mispredicted three times in four. Only the sets and the mask of the
// ray's kind are read, and the mask is held in a local while the pins are stored.
[[gnu::noinline]] void rescanKingRay(int8_t side, PlyRecord& record, int8_t d) {
  const int direction = rays::DIRECTION_INDEX.of[d + 11];
  const bool diagonal = (direction & 2) != 0;  // UP_RIGHT, DOWN_LEFT, DOWN_RIGHT and UP_LEFT
  const bool rising = d > 0;
  const auto nearest = [rising](uint64_t set) { return rising ? lowestBit(set) : highestBit(set); };
  const int element = 1 - side;
  const uint64_t* mine = pieceSets[side];
  const uint64_t* theirs = pieceSets[1 - side];
  const uint64_t pieces = occupied;
  const uint64_t own =
      mine[SET_PAWN] | mine[SET_KNIGHT] | mine[SET_BISHOP] | mine[SET_ROOK] | mine[SET_QUEEN] | mine[SET_KING];
  const uint64_t enemy = pieces & ~own;
  const uint64_t enemySliders = theirs[diagonal ? SET_BISHOP : SET_ROOK] | theirs[SET_QUEEN];
  uint64_t& sliderMask = diagonal ? record.bishopCheckMask[element] : record.rookCheckMask[element];
  uint64_t slider = sliderMask;
  int8_t* pinDir = record.pinDir;
  const uint64_t ray = rays::RAY_MASKS.beyond[pieceList[kingIndex[side]].bit][direction];
  const uint64_t nextBit = nearest(ray);  // 0 at the board's edge
  // 1. Up to the first piece; the next square counts for a pawn's check when no enemy stands on it.
  const int8_t colour = colourOfSide(side);
  if (isPawnStep(1, d, colour) && (nextBit & enemy) == 0) record.pawnCheckMask[element] |= nextBit;
  const uint64_t firstBit = nearest(ray & pieces);
  if (firstBit == 0) {
    slider |= ray;
  } else {
    const int firstIndex = std::countr_zero(firstBit);
    const uint64_t behind = rays::RAY_MASKS.beyond[firstIndex][direction];
    slider |= ray & ~behind & ~firstBit;
    // 2.-3. The first piece and the one behind it.
    const bool enemySlider = (nearest(behind & pieces) & enemySliders) != 0;
    const SquareRecord& first = board[squareOfBit(firstIndex)];
    if ((firstBit & own) != 0) {
      slider |= firstBit;
      pinDir[first.slot] = enemySlider ? int8_t(std::abs(d)) : 0;
    } else {
      // Only a first square's pawn or king counts, as in attacksKing.
      const bool adjacent = firstBit == nextBit;
      if ((firstBit & enemySliders) != 0 || (adjacent && (firstBit & theirs[SET_KING]) != 0) ||
          (adjacent && (firstBit & theirs[SET_PAWN]) != 0 && isPawnStep(1, d, colour)))
        countAttacker(first.piece, d);
      // Only a candidate of the side to move serves a check test, as in scanFull.
      if (enemySlider && side != sideToMove) {
        discoverPiece[searchPly] = first.slot;
        discoverDir[searchPly] = d;
      }
    }
    // 4. Behind the first piece.
    slider &= ~(behind & ~enemy);
    for (uint64_t behindOwn = behind & own; behindOwn != 0; behindOwn &= behindOwn - 1)
      pinDir[board[squareOfBit(std::countr_zero(behindOwn))].slot] = 0;
  }
  sliderMask = slider;
  record.queenCheckMask[element] = record.rookCheckMask[element] | record.bishopCheckMask[element];
}

void seekDiscoverCandidate() {
  const PieceEntry& king = pieceList[kingIndex[1 - sideToMove]];
  // Mostly no slider of the side to move shares a line with the enemy king.
  const uint64_t* own = pieceSets[sideToMove];
  const uint64_t onLines = (own[SET_ROOK] | own[SET_QUEEN]) & rays::LINE_MASKS.straight[king.bit];
  const uint64_t onDiagonals = (own[SET_BISHOP] | own[SET_QUEEN]) & rays::LINE_MASKS.diagonal[king.bit];
  uint64_t sliders = onLines | onDiagonals;
  if (sliders == 0) return;
  uint64_t mine = 0;
  for (int set = 0; set < PIECE_TYPES; ++set) mine |= own[set];
  // The slider of the lowest slot wins, as a walk over the piece list would find it.
  int8_t sliderSlot = NO_SLOT;
  for (; sliders != 0; sliders &= sliders - 1) {
    const int bit = std::countr_zero(sliders);
    const int8_t d = rays::lineStepOfBits(bit, king.bit);
    const int direction = rays::DIRECTION_INDEX.of[d + 11];
    const uint64_t between = rays::RAY_MASKS.beyond[king.bit][direction] & ~rays::RAY_MASKS.beyond[bit][direction] &
                             ~(uint64_t(1) << bit);
    const uint64_t shields = between & occupied;
    // A candidate stands alone between them and is of the slider's side.
    if (shields == 0 || (shields & (shields - 1)) != 0 || (shields & mine) == 0) continue;
    const int8_t slot = board[squareOfBit(bit)].slot;
    if (sliderSlot != NO_SLOT && slot > sliderSlot) continue;
    sliderSlot = slot;
    discoverPiece[searchPly] = board[squareOfBit(std::countr_zero(shields))].slot;
    discoverDir[searchPly] = d;
  }
}

int8_t isSquareAttacked(int8_t square) {
  attackCount = 0;
  kingScan = KingScan{square, colourOfSide(sideToMove), sideToMove};
  for (int8_t d : BISHOP_STEPS) kingRayScan(BISHOP_RULE, d);
  for (int8_t d : ROOK_STEPS) kingRayScan(ROOK_RULE, d);
  const int8_t colour = kingScan.colour;
  for (int8_t offset : knightOffsets) {
    const int target = square + offset;
    if (target < FIRST_SQUARE || target > LAST_SQUARE) continue;
    if (board[target].occupant == KNIGHT && board[target].colour == -colour) ++attackCount;
  }
  return attackCount;
}

namespace {

// The rules of an en passant capture whose pin test has passed; kept out of line, so that the
// common test saves few registers.
[[gnu::noinline]] bool enPassantLegal(MoveRecord& record, uint8_t checkState, int8_t kingSlot,
                                      const MoveEntry& lastMove) {
  const int8_t colour = colourOfSide(sideToMove);
  if (!enPassantAllowed(record, kingSlot, lastMove, colour)) return false;
  // In check: only a capture of the checker or an interposition, never in a double check.
  if (checkState == NOT_IN_CHECK) return true;
  if (checkState == DOUBLE_CHECK) return false;
  const uint64_t mask = evasionMask[searchPly];
  if ((mask & (uint64_t(1) << record.toBit)) != 0) return true;
  const int victim = record.to - colour;
  const int fromKing = (victim - pieceList[kingSlot].square) * colour;
  return (mask & (uint64_t(1) << board[victim].bit)) != 0 && (fromKing == -9 || fromKing == 11);
}

bool kingMoveLegal(const MoveRecord& record, uint8_t checkState) {
  if (isCastling(record.special) && !castlingAllowed(record, checkState)) return false;
  return !attackedBySideNotToMove(record.toBit);
}

}  // namespace

int8_t isLegalByRules(MoveRecord& record, uint8_t checkState, int8_t kingSlot, int8_t pinStep,
                      const MoveEntry& lastMove, int8_t& flagA, int8_t& flagB) {
  // 1. A pinned piece stays on its pin line.
  bool legal = pinStep == 0 || staysOnPinLine(record, pinStep);
  if (legal) {
    if (record.special == EN_PASSANT) {
      // 2. En passant.
      legal = enPassantLegal(record, checkState, kingSlot, lastMove);
    } else if (record.letter == KING) {
      // 5. King moves.
      legal = kingMoveLegal(record, checkState);
    } else if (checkState != NOT_IN_CHECK) {
      // 3.-4. Another piece's move is legal out of check; in check only a capture of the checker
      // or an interposition, never in a double check.
      legal = checkState != DOUBLE_CHECK && (evasionMask[searchPly] >> record.toBit & 1) != 0;
    }
  }
  if (!legal) {
    flagB = REFUSED_FLAG;
    return ILLEGAL;
  }
  flagA = flagB = 1;
  return LEGAL;
}

bool knightForkTest(int8_t colour, int8_t square, int8_t selectiveStartPly) {
  constexpr int QUEEN_COUNT = 9, ROOK_COUNT = 5, BISHOP_COUNT = 3, FORK_TOTAL = 10;
  if (searchPly >= selectiveStartPly + 2) {
    const SquareRecord& right = board[square + 11 * colour];
    const SquareRecord& left = board[square - 9 * colour];
    if ((right.occupant == PAWN && right.colour == -colour) ||
        (left.occupant == PAWN && left.colour == -colour)) {
      return false;
    }
  }
  int total = 0;
  for (int8_t offset : knightOffsets) {
    const int target = square + offset;
    if (target < FIRST_SQUARE || target > LAST_SQUARE) continue;
    const SquareRecord& victim = board[target];
    if (victim.occupant == 0 || victim.occupant == OFF_BOARD || victim.colour != -colour) continue;
    switch (victim.occupant) {
      case QUEEN:
      case KING:
        total += QUEEN_COUNT;
        if (forkTargetValue > QUEEN_VALUE) forkTargetValue = QUEEN_VALUE;
        break;
      case ROOK:
        total += ROOK_COUNT;
        if (forkTargetValue > ROOK_VALUE) forkTargetValue = ROOK_VALUE;
        break;
      case BISHOP:
        total += BISHOP_COUNT;
        if (forkTargetValue > BISHOP_VALUE) forkTargetValue = BISHOP_VALUE;
        break;
      default:
        break;
    }
  }
  return total >= FORK_TOTAL;
}

void scanThreatLines(int8_t square) {
  constexpr int8_t LINE_STEPS[THREAT_LINES][2] = {{-9, 9}, {-11, 11}, {-1, 1}, {-10, 10}};
  const int8_t side = sideToMove;
  uint64_t& marked = threatSquares[searchPly];
  marked = 0;
  for (int line = 0; line < THREAT_LINES; ++line) {
    int8_t* list = threatLines[searchPly][line];
    int length = 0;
    for (int8_t d : LINE_STEPS[line]) {
      const bool diagonal = isDiagonalStep(d);
      int sliders = 0;
      for (int s = square + d; board[s].occupant != OFF_BOARD; s += d) {
        const SquareRecord& at = board[s];
        const bool enemy = at.occupant != 0 && at.side != side;
        if (at.occupant == 0) {
          list[length++] = int8_t(s);
          continue;
        }
        if (at.occupant == QUEEN) {
          if (enemy) list[length++] = int8_t(s);
          if (++sliders == 1 && enemy) {
            for (int t = square; t != s + d; t += d) marked |= squareBit(t);
          }
          continue;
        }
        if ((at.occupant == BISHOP && diagonal) || (at.occupant == ROOK && !diagonal)) {
          if (++sliders == 1 && enemy) {
            for (int t = square + d; t != s + d; t += d) marked |= squareBit(t);
          }
          continue;
        }
        if (at.occupant == PAWN && diagonal) {
          const bool passed = side == WHITE ? (d == -11 || d == 9) : (d == 11 || d == -9);
          if (passed) continue;
        }
        if (at.occupant == KING) break;
        if (enemy) list[length++] = int8_t(s);
        break;
      }
    }
    list[length] = LIST_END_SQUARE;
  }
}

}  // namespace board
