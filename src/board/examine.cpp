#include "board/examine.h"

#include <bit>
#include <cassert>
#include <cstddef>
#include <cstring>

#include "board/move_table.h"
#include "board/occupancy.h"
#include "board/refresh.h"
#include "board/squares.h"
#include "board/state.h"

namespace board {

namespace {

constexpr int ATTACKED_SLOTS = 8;

// The activity record holds a single tower value, so a later write replaces an earlier one; these
// bonuses do not add up.
constexpr int8_t TOWER_OPEN_FILE = 5;
constexpr int8_t TOWER_DOUBLED = 6;
constexpr int8_t TOWER_SEVENTH = 10;

constexpr int BISHOP_MIN_MOBILITY = 5;  // a bishop with fewer free squares counts 0
constexpr int BISHOP_RAYS = 4;

// The examination under way: the piece, its new activity record and the ply's record. The
// piece's fields that the walks compare with are copied, since every byte written to a record
// could otherwise alias them and force a reload; the move mask is gathered here and stored once.
struct Exam {
  PieceEntry& piece;
  PieceActivity& a;
  PlyRecord& record;
  const int8_t slot;
  const int8_t colour;
  MoveRecord* const lists;
  int attackedCount = 0;  // entries written so far to the attacked list
  uint64_t moveMask = 0;
  uint64_t usable = 0;  // the activity's usableRecords
};

// What an examiner does with an enemy piece its record captures.
enum class Victim : uint8_t { Attacked, Threat, Checker, Nothing };
// The order is copied to the record only for Attacked and Threat; with Checker and Nothing the 0
// in it is a filler.
struct VictimRule {
  int8_t order;
  Victim action;
};

enum class Target : uint8_t { Empty, Own, Enemy };

// The leading fields of a record that goes to an empty square, written as one store.
struct QuietMark {
  int32_t gain;
  int8_t order;
  uint8_t capLetter;
  int8_t capSlot;
  uint8_t usable;
};
constexpr QuietMark QUIET_MARK{0, ORDER_QUIET, 0, NO_SLOT, 1};
static_assert(sizeof(QuietMark) == offsetof(MoveRecord, mover) && offsetof(MoveRecord, order) == 4 &&
              offsetof(MoveRecord, capLetter) == 5 && offsetof(MoveRecord, capSlot) == 6 &&
              offsetof(MoveRecord, usable) == 7);

void addToAttacked(Exam& exam, int8_t victimSlot) {
  PieceActivity& a = exam.a;
  if (exam.piece.letter == PAWN) {
    if (a.attacked[0] == UNUSED_ENTRY || a.attacked[0] == victimSlot)
      a.attacked[0] = victimSlot;
    else
      a.attacked[1] = victimSlot;
    return;
  }
  if (exam.attackedCount >= ATTACKED_SLOTS) return;
  a.attacked[exam.attackedCount++] = victimSlot;
}

void addThreat(Exam& exam, const MoveRecord& m) {
  PieceActivity& a = exam.a;
  ++a.force;
  if (a.forkSquare[0] == UNUSED_ENTRY)
    a.forkSquare[0] = m.to;
  else if (a.forkSquare[0] != m.to)
    a.forkSquare[1] = m.to;
  a.forkMask |= uint64_t(1) << m.toBit;
  if (board[m.to].occupant != KING) addToAttacked(exam, board[m.to].slot);
}

// Gives the record the mark of a move of the slot's piece to an empty square.
inline void writeQuietMark(MoveRecord& m, int8_t slot) {
  std::memcpy(&m, &QUIET_MARK, sizeof QUIET_MARK);
  m.mover = slot;
}

// Marks the record for the piece from the piece that stands on its destination.
inline Target markBlocker(MoveRecord& m, Exam& exam, const SquareRecord& target) {
  m.mover = exam.slot;
  if (target.colour == exam.colour) {
    m.usable = 0;
    m.capLetter = 0;
    m.capSlot = NO_SLOT;
    m.gain = 0;
    return Target::Own;
  }
  m.usable = 1;
  m.capLetter = target.occupant;
  m.capSlot = target.slot;
  m.gain = target.value;
  return Target::Enemy;
}

// A record's destination is empty, holds a piece, or is a border square: a list's terminator
// goes to one, so that the occupant alone ends a walk.
inline bool isTerminator(const MoveRecord& m, const SquareRecord& target) {
  assert((target.occupant == OFF_BOARD) == (m.from == LIST_END_SQUARE));
  (void)m;
  return target.occupant == OFF_BOARD;
}

// Always inlined: a call at every capture a walk finds costs more than the rule itself.
[[gnu::always_inline]] inline void applyVictim(Exam& exam, MoveRecord& m, const VictimRule& rule) {
  switch (rule.action) {
    case Victim::Attacked:
      m.order = rule.order;
      addToAttacked(exam, m.capSlot);
      break;
    case Victim::Threat:
      m.order = rule.order;
      addThreat(exam, m);
      break;
    case Victim::Checker:  // a knight giving check: the refresh's check state reads it
      if (checker == nullptr)
        checker = &exam.piece;
      else if (checker != &exam.piece)
        secondChecker = &exam.piece;
      break;
    case Victim::Nothing:
      break;
  }
}

// The default case is a rook or queen, worth more than the knight, so it counts as a threat and
// adds to force.
VictimRule knightVictim(uint8_t letter) {
  switch (letter) {
    case KNIGHT:
    case BISHOP:
      return {ORDER_TAKES_PIECE, Victim::Attacked};
    case PAWN:
      return {ORDER_TAKES_PAWN, Victim::Attacked};
    case KING:
      return {0, Victim::Checker};
    default:
      return {ORDER_TAKES_BIG, Victim::Threat};
  }
}

// The default case is a knight or bishop. A hit on the king records nothing here, since the check
// masks for sliders belong to the king ray scan.
VictimRule bishopVictim(uint8_t letter) {
  switch (letter) {
    case QUEEN:
    case ROOK:
      return {ORDER_TAKES_BIG, Victim::Threat};
    case PAWN:
      return {ORDER_TAKES_PAWN, Victim::Attacked};
    case KING:
      return {0, Victim::Nothing};
    default:
      return {ORDER_TAKES_PIECE, Victim::Attacked};
  }
}

// Only the queen outranks a rook, so an enemy rook falls in the default case with the minor pieces
// and adds nothing to force.
VictimRule rookVictim(uint8_t letter) {
  switch (letter) {
    case QUEEN:
      return {ORDER_TAKES_BIG, Victim::Threat};
    case PAWN:
      return {ORDER_TAKES_PAWN, Victim::Attacked};
    case KING:
      return {0, Victim::Nothing};
    default:
      return {ORDER_TAKES_PIECE, Victim::Attacked};
  }
}

// No victim is a Threat for a queen, so her examination leaves force at zero.
VictimRule queenVictim(uint8_t letter) {
  switch (letter) {
    case PAWN:
      return {ORDER_TAKES_PAWN, Victim::Attacked};
    case KING:
      return {0, Victim::Nothing};
    default:
      return {ORDER_TAKES_PIECE, Victim::Attacked};
  }
}

// Pieces get the best capture order but stay Attacked, so a king adds nothing to force. The enemy
// king needs no case, since two kings cannot stand next to each other in a legal position.
VictimRule kingVictim(uint8_t letter) {
  if (letter == PAWN) return {ORDER_TAKES_PAWN, Victim::Attacked};
  return {ORDER_TAKES_BIG, Victim::Attacked};
}

// The seventh rank is seen from the piece's own side: rank 7 for White, rank 2 for Black.
bool onOwnSeventh(const PieceEntry& piece, int rank) { return rank == (piece.colour > 0 ? RANKS - 1 : 2); }

// A rook or queen ray stopped by an own rook or queen: doubled on the 7th or on an open file.
void towerOnBlock(Exam& exam, const SquareRecord& blocker) {
  if (blocker.occupant != ROOK && blocker.occupant != QUEEN) return;
  const PieceEntry& piece = exam.piece;
  if (onOwnSeventh(piece, piece.rank) && onOwnSeventh(piece, blocker.rank)) {
    exam.a.tower = TOWER_SEVENTH;
  } else if (piece.file == blocker.file &&
             (exam.record.openFileMask[piece.side] & (1u << (piece.file - 1))) != 0) {
    exam.a.tower = TOWER_DOUBLED;
  }
}

// Walks one ray of a slider from its head; returns the number of usable records. The victim
// rule is a template argument so that it is inlined into the walk. The records of empty squares
// come first, up to a piece or the terminator; the slot and the move mask are kept in locals,
// since every byte written to a record could alias them.
template <VictimRule (*victimRule)(uint8_t), bool towerPiece>
int walkRayRecords(Exam& exam, MoveRecord* head) {
  const int8_t slot = exam.slot;
  uint64_t moveMask = 0;
  MoveRecord* m = head;
  for (; board[m->to].occupant == 0; ++m) {
    writeQuietMark(*m, slot);
    moveMask |= uint64_t(1) << m->toBit;
  }
  exam.moveMask |= moveMask;
  const int quiet = int(m - head);
  const SquareRecord& target = board[m->to];
  if (isTerminator(*m, target)) return quiet;
  if (markBlocker(*m, exam, target) == Target::Own) {
    if (towerPiece) towerOnBlock(exam, target);
    return quiet;
  }
  applyVictim(exam, *m, victimRule(m->capLetter));
  (m + 1)->usable = 0;  // closes the ray for this generation; at worst the ray's terminator
  return quiet + 1;
}

// The ray's usable records are its first ones, up to the first it cannot take.
template <VictimRule (*victimRule)(uint8_t), bool towerPiece>
int walkRay(Exam& exam, int start) {
  const int count = walkRayRecords<victimRule, towerPiece>(exam, exam.lists + start);
  exam.usable |= ((uint64_t(1) << count) - 1) << start;
  return count;
}

// Walks a list of single steps (knight, king); returns the number of usable records. Only a
// king's list holds castling records, after its steps: it ends at its terminator, a knight's
// at the terminator's border square.
template <VictimRule (*victimRule)(uint8_t), bool kingList>
int walkSteps(Exam& exam) {
  const int8_t slot = exam.slot;
  int count = 0;
  uint64_t usable = 0;
  uint64_t moveMask = 0;
  uint64_t bit = 1;  // the record's in the usable set
  for (MoveRecord* m = exam.lists;; ++m, bit <<= 1) {
    if (kingList && m->from == LIST_END_SQUARE) break;
    if (kingList && isCastling(m->special)) {
      // Castling records follow the game position's rights; the legality test checks the rest.
      const PlyRecord& game = plyRecords[0];
      const int8_t side = exam.piece.side;
      const bool kingSide = m->special == CASTLE_WHITE_KING || m->special == CASTLE_BLACK_KING;
      m->mover = slot;
      m->usable = kingSide ? game.castleK[side] == CASTLE_K_ALLOWED : game.castleQ[side] == CASTLE_Q_ALLOWED;
      usable |= m->usable != 0 ? bit : 0;
      count += m->usable;
      continue;
    }
    const SquareRecord& target = board[m->to];
    if (target.occupant == 0) {
      writeQuietMark(*m, slot);
      moveMask |= uint64_t(1) << m->toBit;
      usable |= bit;
      ++count;
      continue;
    }
    if (isTerminator(*m, target)) break;
    if (markBlocker(*m, exam, target) == Target::Own) continue;
    usable |= bit;
    ++count;
    applyVictim(exam, *m, victimRule(m->capLetter));
  }
  exam.moveMask = moveMask;
  exam.usable = usable;
  return count;
}

// The pawn leaves the board when it promotes, so its value is deducted. For a capture this is
// added to the victim's value; without a promotion it is 0.
int32_t promotionGain(uint8_t promo) {
  switch (promo) {
    case KNIGHT:
      return KNIGHT_VALUE - PAWN_VALUE;
    case BISHOP:
      return BISHOP_VALUE - PAWN_VALUE;
    case ROOK:
      return ROOK_VALUE - PAWN_VALUE;
    case QUEEN:
      return QUEEN_VALUE - PAWN_VALUE;
    default:
      return 0;
  }
}

bool onRank(const SquareRecord& square, int a, int b) { return square.rank == a || square.rank == b; }

// A pawn record's step towards the enemy: the pushes step 1 and 2, the captures 11 and -9.
constexpr int PAWN_PUSH = 1;
constexpr int PAWN_DOUBLE_PUSH = 2;

int examinePawn(Exam& exam) {
  PieceActivity& a = exam.a;
  MoveRecord* const head = exam.lists;
  const int8_t colour = exam.colour;
  int count = 0;
  uint64_t usable = 0;
  uint64_t bit = 1;  // the record's in the usable set
  for (MoveRecord* m = head; m->from != LIST_END_SQUARE; ++m, bit <<= 1) {
    m->mover = exam.slot;
    // Signed by colour, so that the kind of a record needs no branch on its direction.
    const int step = (m->to - m->from) * colour;
    const SquareRecord& target = board[m->to];
    if (m->special == EN_PASSANT) {
      m->usable = 1;  // only the legality test knows whether the enemy has just made its double step
      m->capLetter = PAWN;
      m->order = ORDER_PAWN_TAKES_PAWN;
    } else if (step == PAWN_PUSH) {
      m->usable = target.occupant == 0;
      if (m->usable && m->promo != 0) {
        a.promo = 1;
        m->gain = promotionGain(m->promo);
      } else if (m->usable && onRank(target, RANKS - 1, 2)) {
        a.promoThreat = 1;
      }
    } else if (step == PAWN_DOUBLE_PUSH) {
      m->usable = target.occupant == 0 && (m - 1)->usable;
    } else if (target.occupant != 0 && target.colour == -colour) {
      m->usable = 1;
      m->capLetter = target.occupant;
      m->capSlot = target.slot;
      m->gain = target.value;
      if (target.occupant != KING) addToAttacked(exam, target.slot);
      if (onRank(target, RANKS - 1, 2)) a.promoThreat = 1;
      if (onRank(target, 1, RANKS)) {
        a.promo = 1;
        m->gain += promotionGain(m->promo);
      }
      if (target.occupant == PAWN) {
        m->order = onRank(target, 2, RANKS - 1) ? ORDER_SEVENTH : ORDER_PAWN_TAKES_PAWN;
      } else {
        m->order = ORDER_TAKES_BIG;
        addThreat(exam, *m);
      }
    } else {
      m->usable = 0;
      exam.moveMask |= uint64_t(1) << m->toBit;
    }
    usable |= m->usable != 0 ? bit : 0;
    count += m->usable;
  }
  exam.usable = usable;
  return count;
}

// Squeezes the raw count into steps from 4 to 10: 3 gives 4, 9 gives 6, 12 gives 8, 19 gives 9 and
// 20 gives 10.
int queenMobility(int count) {
  if (count < 4) return 4;
  if (count < 10) return 6;
  if (count < 15) return 8;
  if (count <= 19) return 9;
  return 10;
}

// Whether the open rays are those whose first record is no terminator (the test build checks
// every slider's examination with it).
[[maybe_unused]] bool openRaysMatchLists(const Exam& exam, uint8_t rays) {
  const PieceEntry& piece = exam.piece;
  const uint8_t* start = listRayStart[piece.square][piece.kind];
  for (int d = 0; d < piece.dirCount; ++d) {
    if (((rays >> d) & 1) != (exam.lists[start[d]].from != LIST_END_SQUARE ? 1 : 0)) return false;
  }
  return true;
}

// Walks the slider's rays in list order, but for those the board's edge leaves without a record:
// they would mark nothing and count nothing.
int examineSlider(Exam& exam) {
  const PieceEntry& piece = exam.piece;
  const uint8_t* start = listRayStart[piece.square][piece.kind];
  uint8_t rays = listOpenRays[piece.square][piece.kind];
  assert(openRaysMatchLists(exam, rays));
  switch (piece.letter) {
    case BISHOP: {
      int total = 0;
      for (; rays != 0; rays &= uint8_t(rays - 1)) {
        total += walkRay<bishopVictim, false>(exam, start[std::countr_zero(rays)]);
      }
      return total < BISHOP_MIN_MOBILITY ? 0 : total;
    }
    case ROOK: {
      if ((exam.record.openFileMask[piece.side] & (1u << (piece.file - 1))) != 0) exam.a.tower = TOWER_OPEN_FILE;
      int counts[BISHOP_RAYS] = {0, 0, 0, 0};  // up, down, right, left
      for (; rays != 0; rays &= uint8_t(rays - 1)) {
        const int d = std::countr_zero(rays);
        counts[d] = walkRay<rookVictim, true>(exam, start[d]);
      }
      return counts[0] + counts[1] + counts[2] / 2 + counts[3] / 2;  // moves along the rank count half
    }
    default: {
      int total = 0;
      for (; rays != 0; rays &= uint8_t(rays - 1)) {
        total += walkRay<queenVictim, true>(exam, start[std::countr_zero(rays)]);
      }
      return queenMobility(total);
    }
  }
}

// Per king square and king direction (in the order of kingDirs) the squares a king's exposure
// looks at: the first two of a diagonal, the first three of a file or rank; 0 where the board
// ends before them, since such a direction never counts.
struct ExposureSquares {
  uint64_t squares[64][DIRECTION_SLOTS];
};

constexpr ExposureSquares makeExposureSquares() {
  ExposureSquares table{};
  for (int bit = 0; bit < 64; ++bit) {
    for (int k = 0; k < DIRECTION_SLOTS; ++k) {
      const int8_t d = rays::KING_STEPS[k];
      const int reach = isDiagonalStep(d) ? EXPOSURE_DIAGONAL_REACH : EXPOSURE_LINE_REACH;
      uint64_t mask = 0;
      for (int n = 1; n <= reach && mask != ~uint64_t(0); ++n) {
        const int s = squareOfBit(bit) + n * d;
        mask = rays::onBoard(s) ? mask | rays::bitOfSquare(s) : ~uint64_t(0);
      }
      table.squares[bit][k] = mask == ~uint64_t(0) ? 0 : mask;
    }
  }
  return table;
}

constexpr ExposureSquares EXPOSURE_SQUARES = makeExposureSquares();
static_assert(rays::KING_STEPS[0] == 1 && rays::KING_STEPS[2] == 11 && rays::KING_STEPS[7] == -9);

// Diagonal king directions count when their first two squares hold no pawn, the others when
// their first three do not; read from the pawn sets.
void kingExposure(Exam& exam) {
  constexpr int8_t EXPOSURE = 2;
  const PieceEntry& king = exam.piece;
  PlyRecord& record = exam.record;
  const uint64_t pawns = pieceSets[BLACK][SET_PAWN] | pieceSets[WHITE][SET_PAWN];
  const uint64_t* squares = EXPOSURE_SQUARES.squares[king.bit];
  int8_t diagonal = 0;
  int8_t line = 0;
  for (int k = 0; k < DIRECTION_SLOTS; ++k) {
    const bool open = squares[k] != 0 && (squares[k] & pawns) == 0;
    if (!open) continue;
    if (isDiagonalStep(rays::KING_STEPS[k]))
      diagonal += EXPOSURE;
    else
      line += EXPOSURE;
  }
  record.kingDiagExposure[king.side] = diagonal;
  record.kingLineExposure[king.side] = line;
}

// Below these mobilities a knight, and a bishop or rook, counts as undeveloped.
constexpr int KNIGHT_CRAMPED = 3;
constexpr int PIECE_CRAMPED = 5;

bool pawnOn(int square, int8_t colour) {
  return board[square].occupant == PAWN && board[square].colour == colour;
}

// Accepts a pawn of either colour; the playable test comes first because the square is computed
// from a piece's position.
bool pawnOnEither(int square) { return isPlayable(square) && board[square].occupant == PAWN; }

// Development of the piece while the game is in its opening phase, from White's point of view
// a penalty: white values are negative, black values positive.
constexpr int8_t development(const PieceEntry& piece, int mobility) {
  const bool white = piece.colour > 0;
  const int s = piece.square;
  const int file = piece.file;
  const int rank = piece.rank;
  const int8_t sign = white ? -1 : 1;
  const int backRank = white ? 1 : RANKS;
  const int secondRank = white ? 2 : RANKS - 1;
  const int up = piece.colour;  // one rank towards the enemy
  switch (piece.letter) {
    case KNIGHT: {
      const bool rim = rank == 1 || rank == RANKS || file == 1 || file == FILES;
      const bool badSquare =
          white ? (s == A3 || s == H3 || s == B5 || s == G5) : (s == A6 || s == H6 || s == B4 || s == G4);
      if (rim || badSquare) return int8_t(2 * sign);
      if (mobility < KNIGHT_CRAMPED) return white ? -1 : 2;
      return 0;
    }
    case BISHOP:
      if (rank == backRank) return int8_t(2 * sign);
      if (white ? (s == B5 && pawnOn(A7, -1)) : (s == B4 && pawnOn(A2, 1))) return int8_t(2 * sign);
      if (white ? (s == D3 && pawnOn(D2, 1)) : (s == D6 && pawnOn(D7, -1))) return int8_t(2 * sign);
      if (white ? (s == G2 && pawnOn(G3, 1)) : (s == G7 && pawnOn(G6, -1)))
        return int8_t(-sign);  // fianchetto
      if (mobility < PIECE_CRAMPED) return sign;
      return 0;
    case PAWN:
      if (rank != secondRank) return 0;
      if (file == 3) return sign;
      if (file == 4 || file == 5) return int8_t(2 * sign);
      return 0;
    case KING:
      return curPlyRec->castleSum[piece.side] < CASTLED_KING_SIDE ? sign : 0;
    case ROOK: {
      const bool corner = white ? (s == A1 || s == B1 || s == G1 || s == H1 || s == H2)
                                : (s == A8 || s == B8 || s == G8 || s == H8 || s == H7);
      if (corner) return sign;
      if (rank == backRank && file >= 3 && file <= 6 && (pawnOnEither(s + up) || pawnOnEither(s + 2 * up))) {
        return sign;
      }
      if (mobility < PIECE_CRAMPED) return sign;
      return 0;
    }
    default:
      return 0;
  }
}

// Whether development looks at other pieces or the castling state for the piece on the square:
// a king, a bishop on a square of its pawn rules, a rook on its back rank between the c and f
// files (its rule reads the pawns in front of it).
constexpr bool developmentReadsBoard(bool white, uint8_t letter, int8_t square) {
  switch (letter) {
    case KING:
      return true;
    case BISHOP:
      return white ? (square == B5 || square == D3 || square == G2) : (square == B4 || square == D6 || square == G7);
    case ROOK:
      return rankOf(square) == (white ? 1 : RANKS) && fileOf(square) >= FILE_C && fileOf(square) <= FILE_F;
    default:
      return false;
  }
}

// Development by side index, piece type and square bit, for the pieces whose rule reads only their
// own square and mobility: its value below the cramped mobility and at or above it.
struct DevelopmentRule {
  int8_t cramped;
  int8_t free;
  int8_t limit;
  bool readsBoard;
};

struct DevelopmentRules {
  DevelopmentRule of[2][PIECE_TYPES][64];
};

constexpr uint8_t SET_LETTERS[PIECE_TYPES] = {PAWN, KNIGHT, BISHOP, ROOK, QUEEN, KING};

constexpr DevelopmentRules makeDevelopmentRules() {
  DevelopmentRules table{};
  for (int side = BLACK; side <= WHITE; ++side) {
    for (int type = 0; type < PIECE_TYPES; ++type) {
      for (int bit = 0; bit < 64; ++bit) {
        PieceEntry piece{};
        piece.letter = SET_LETTERS[type];
        piece.colour = colourOfSide(side);
        piece.side = int8_t(side);
        piece.square = squareOfBit(bit);
        piece.file = int8_t(fileOf(piece.square));
        piece.rank = int8_t(rankOf(piece.square));
        DevelopmentRule& rule = table.of[side][type][bit];
        rule.readsBoard = developmentReadsBoard(side == WHITE, piece.letter, piece.square);
        rule.limit = int8_t(piece.letter == KNIGHT ? KNIGHT_CRAMPED : PIECE_CRAMPED);
        if (rule.readsBoard) continue;
        rule.cramped = development(piece, 0);
        rule.free = development(piece, rule.limit);
      }
    }
  }
  return table;
}

constexpr DevelopmentRules DEVELOPMENT_RULES = makeDevelopmentRules();

// development(), from the table where the rule reads nothing but the piece's square and mobility.
int8_t developmentOf(const PieceEntry& piece, int mobility) {
  const DevelopmentRule& rule = DEVELOPMENT_RULES.of[piece.side][setOfLetter(piece.letter)][piece.bit];
  if (rule.readsBoard) return development(piece, mobility);
  const int8_t value = mobility < rule.limit ? rule.cramped : rule.free;
  assert(value == development(piece, mobility));
  return value;
}

// The game position's record before its examination rewrites it. Kept out of the frame of
// examinePiece, where its alignment would cost every examination a realigned stack.
PieceActivity gameRecordCopy;

}  // namespace

bool usableRecordsMatchLists(const PieceEntry& piece) {
  const PieceActivity& activity = *piece.activity;
  const uint8_t* start = listRayStart[piece.square][piece.kind];
  uint64_t walked = 0;
  for (int d = 0; d < piece.dirCount; ++d) {
    for (const MoveRecord* m = activity.lists + start[d]; m->from != LIST_END_SQUARE && m->mover == piece.slot; ++m) {
      if (m->usable == 0) {
        if (piece.dirCount > 1) break;
        continue;
      }
      walked |= uint64_t(1) << (m - activity.lists);
    }
  }
  return walked == activity.usableRecords;
}

void examinePiece() {
  PieceEntry& piece = *curPiece;
  const int8_t ply = searchPly;
  curPlyRec = &plyRecords[ply];
  PlyRecord& record = *curPlyRec;
  // 1. Once per ply, except in the game position.
  PieceActivity* const previous = piece.activity;
  if (ply > 0 && previous->builtAtPly == ply) return;
  // The piece's fields are read before the first store: every byte stored could alias them.
  const int8_t slot = piece.slot;
  PieceActivity& a = activityPool[slot][ply];
  MoveRecord* const lists = listBlock(piece.square, ply, piece.kind);
  const int8_t pst = board[piece.square].pst[piece.pstColumn];
  // 2. The piece joins the ply's list of rebuilt pieces.
  uint8_t* row = regenList[ply];
  const uint8_t rebuilt = row[0];
  if (rebuilt < PIECE_SLOTS) {
    row[rebuilt + 1] = uint8_t(slot);
    row[0] = uint8_t(rebuilt + 1);
  }
  // 3. At ply 0 the record replaced is the record itself, so its old sums are copied first; at
  // the other plies the old record is another ply's, which the examination leaves alone.
  if (ply == 0) gameRecordCopy = *previous;
  const PieceActivity& old = ply == 0 ? gameRecordCopy : *previous;
  assert(ply == 0 || &old != &a);
  a.prev = ply == 0 ? &a : previous;
  a.builtAtPly = ply;
  a.lists = lists;
  a.forkMask = 0;
  a.forkSquare[0] = a.forkSquare[1] = UNUSED_ENTRY;
  std::memset(a.attacked, UNUSED_ENTRY, sizeof a.attacked);
  piece.activity = &a;
  // 4. The piece-square sum.
  a.pst = pst;
  record.E_position += pst - old.pst;
  // 5. The moves, by the piece's kind.
  a.tower = a.force = a.promo = a.promoThreat = 0;
  Exam exam{piece, a, record, slot, piece.colour, lists};
  int mobility = 0;
  switch (piece.letter) {
    case PAWN:
      mobility = examinePawn(exam);
      break;
    case KNIGHT:
      mobility = walkSteps<knightVictim, false>(exam);
      break;
    case KING:
      mobility = walkSteps<kingVictim, true>(exam);
      kingExposure(exam);
      break;
    default:
      mobility = examineSlider(exam);
      break;
  }
  a.moveMask = exam.moveMask;
  a.usableRecords = exam.usable;
  assert(usableRecordsMatchLists(piece));
  // A count of the moves reads the records, their usable set and the knights' checks only.
  if (countingMoves) return;
  const int8_t newMobility = int8_t(mobility);
  a.mobility = newMobility;
  // 6. The old contributions leave the sums and the new ones enter.
  const int8_t c = piece.colour;
  const int8_t s = piece.side;
  record.E_mob += (newMobility - old.mobility) * c;
  record.E_tower += (a.tower - old.tower) * c;
  record.E_force[s] += a.force - old.force;
  record.E_promo[s] += a.promo - old.promo;
  record.E_menace_promo[s] += a.promoThreat - old.promoThreat;
  // 7. Development, kept in the opening only.
  if (record.phase > 0) {
    a.development = 0;
    record.E_developpement = 0;
    return;
  }
  const int8_t newDevelopment = developmentOf(piece, newMobility);
  a.development = newDevelopment;
  record.E_developpement += newDevelopment - old.development;
}

}  // namespace board
