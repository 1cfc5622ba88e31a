#include "board/examine.h"

#include <cstring>

#include "board/move_table.h"
#include "board/refresh.h"
#include "board/squares.h"
#include "board/state.h"

namespace board {

int8_t attackedCount = 0;

namespace {

constexpr int ATTACKED_SLOTS = 8;

constexpr int8_t TOWER_OPEN_FILE = 5;
constexpr int8_t TOWER_DOUBLED = 6;
constexpr int8_t TOWER_SEVENTH = 10;

constexpr int BISHOP_MIN_MOBILITY = 5;  // a bishop with fewer free squares counts 0
constexpr int BISHOP_RAYS = 4;

// What an examiner does with an enemy piece its record captures.
enum class Victim : uint8_t { Attacked, Threat, Checker, Nothing };
struct VictimRule {
  int8_t order;
  Victim action;
};

enum class Target : uint8_t { Empty, Own, Enemy };

PieceActivity& activity() { return *curActivity; }

void addToAttacked(int8_t victimSlot) {
  PieceActivity& a = activity();
  if (curPiece->letter == PAWN) {
    if (a.attacked[0] == UNUSED_ENTRY || a.attacked[0] == victimSlot)
      a.attacked[0] = victimSlot;
    else
      a.attacked[1] = victimSlot;
    return;
  }
  if (attackedCount >= ATTACKED_SLOTS) return;
  ++attackedCount;
  a.attacked[attackedCount - 1] = victimSlot;
}

// Marks the record for the piece from what stands on its destination.
inline Target markRecord(MoveRecord& m, const PieceEntry& piece, PieceActivity& a) {
  m.mover = piece.slot;
  const SquareRecord& target = board[m.to];
  if (target.occupant == 0) {
    m.gain = 0;
    m.order = ORDER_QUIET;
    m.capLetter = 0;
    m.capSlot = NO_SLOT;
    m.usable = 1;
    a.moveMask |= uint64_t(1) << m.toBit;
    return Target::Empty;
  }
  if (target.colour == piece.colour) {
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

void applyVictim(const VictimRule& rule) {
  MoveRecord& m = *curMove;
  switch (rule.action) {
    case Victim::Attacked:
      m.order = rule.order;
      addToAttacked(m.capSlot);
      break;
    case Victim::Threat:
      m.order = rule.order;
      recordThreat();
      break;
    case Victim::Checker:  // a knight giving check: the refresh's check state reads it
      if (checker == nullptr)
        checker = curPiece;
      else if (checker != curPiece)
        secondChecker = curPiece;
      break;
    case Victim::Nothing:
      break;
  }
}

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

VictimRule kingVictim(uint8_t letter) {
  if (letter == PAWN) return {ORDER_TAKES_PAWN, Victim::Attacked};
  return {ORDER_TAKES_BIG, Victim::Attacked};
}

bool onOwnSeventh(const PieceEntry& piece, int rank) { return rank == (piece.colour > 0 ? RANKS - 1 : 2); }

// A rook or queen ray stopped by an own rook or queen: doubled on the 7th or on an open file.
void towerOnBlock(const SquareRecord& blocker) {
  if (blocker.occupant != ROOK && blocker.occupant != QUEEN) return;
  const PieceEntry& piece = *curPiece;
  if (onOwnSeventh(piece, piece.rank) && onOwnSeventh(piece, blocker.rank)) {
    activity().tower = TOWER_SEVENTH;
  } else if (piece.file == blocker.file &&
             (curPlyRec->openFileMask[piece.side] & (1u << (piece.file - 1))) != 0) {
    activity().tower = TOWER_DOUBLED;
  }
}

// Walks one ray of a slider from its head; returns the number of usable records. The victim
// rule is a template argument so that it is inlined into the walk.
template <VictimRule (*victimRule)(uint8_t)>
int walkRay(MoveRecord* head, bool towerPiece) {
  const PieceEntry& piece = *curPiece;
  PieceActivity& a = activity();
  int count = 0;
  for (MoveRecord* m = head; m->from != LIST_END_SQUARE; ++m) {
    const Target target = markRecord(*m, piece, a);
    if (target == Target::Empty) {
      ++count;
      continue;
    }
    if (target == Target::Own) {
      if (towerPiece) towerOnBlock(board[m->to]);
      return count;
    }
    ++count;
    curMove = m;
    applyVictim(victimRule(m->capLetter));
    (m + 1)->usable = 0;  // closes the ray for this generation; at worst the ray's terminator
    return count;
  }
  return count;
}

// Walks a list of single steps (knight, king); returns the number of usable records.
template <VictimRule (*victimRule)(uint8_t)>
int walkSteps(MoveRecord* head) {
  const PieceEntry& piece = *curPiece;
  PieceActivity& a = activity();
  int count = 0;
  for (MoveRecord* m = head; m->from != LIST_END_SQUARE; ++m) {
    if (m->special >= CASTLE_WHITE_KING && m->special <= CASTLE_BLACK_QUEEN) {
      // Castling records follow the game position's rights; the legality test checks the rest.
      const PlyRecord& game = plyRecords[0];
      const bool kingSide = m->special == CASTLE_WHITE_KING || m->special == CASTLE_BLACK_KING;
      m->mover = piece.slot;
      m->usable = kingSide ? game.castleK[piece.side] == CASTLE_K_ALLOWED
                           : game.castleQ[piece.side] == CASTLE_Q_ALLOWED;
      count += m->usable;
      continue;
    }
    const Target target = markRecord(*m, piece, a);
    if (target == Target::Own) continue;
    ++count;
    if (target == Target::Enemy) {
      curMove = m;
      applyVictim(victimRule(m->capLetter));
    }
  }
  return count;
}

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

bool onRank(int square, int a, int b) { return rankOf(square) == a || rankOf(square) == b; }

int examinePawn(MoveRecord* head) {
  PieceActivity& a = activity();
  const PieceEntry& pawn = *curPiece;
  int count = 0;
  for (MoveRecord* m = head; m->from != LIST_END_SQUARE; ++m) {
    m->mover = pawn.slot;
    const int distance = m->to > m->from ? m->to - m->from : m->from - m->to;
    const SquareRecord& target = board[m->to];
    if (m->special == EN_PASSANT) {
      m->usable = 1;  // only the legality test knows whether the enemy has just made its double step
      m->capLetter = PAWN;
      m->order = ORDER_PAWN_TAKES_PAWN;
    } else if (distance == 1) {
      m->usable = target.occupant == 0;
      if (m->usable && m->promo != 0) {
        a.promo = 1;
        m->gain = promotionGain(m->promo);
      } else if (m->usable && onRank(m->to, RANKS - 1, 2)) {
        a.promoThreat = 1;
      }
    } else if (distance == 2) {
      m->usable = target.occupant == 0 && (m - 1)->usable;
    } else if (target.occupant != 0 && target.colour == -pawn.colour) {
      m->usable = 1;
      m->capLetter = target.occupant;
      m->capSlot = target.slot;
      m->gain = target.value;
      if (target.occupant != KING) addToAttacked(target.slot);
      if (onRank(m->to, RANKS - 1, 2)) a.promoThreat = 1;
      if (onRank(m->to, 1, RANKS)) {
        a.promo = 1;
        m->gain += promotionGain(m->promo);
      }
      if (target.occupant == PAWN) {
        m->order = onRank(m->to, 2, RANKS - 1) ? ORDER_SEVENTH : ORDER_PAWN_TAKES_PAWN;
      } else {
        m->order = ORDER_TAKES_BIG;
        curMove = m;
        recordThreat();
      }
    } else {
      m->usable = 0;
      a.moveMask |= uint64_t(1) << m->toBit;
    }
    count += m->usable;
  }
  return count;
}

int queenMobility(int count) {
  if (count < 4) return 4;
  if (count < 10) return 6;
  if (count < 15) return 8;
  if (count <= 19) return 9;
  return 10;
}

int examineSlider(MoveRecord** heads) {
  const PieceEntry& piece = *curPiece;
  switch (piece.letter) {
    case BISHOP: {
      int total = 0;
      for (int d = 0; d < BISHOP_RAYS; ++d) total += walkRay<bishopVictim>(heads[d], false);
      return total < BISHOP_MIN_MOBILITY ? 0 : total;
    }
    case ROOK: {
      if ((curPlyRec->openFileMask[piece.side] & (1u << (piece.file - 1))) != 0)
        activity().tower = TOWER_OPEN_FILE;
      const int up = walkRay<rookVictim>(heads[0], true);
      const int down = walkRay<rookVictim>(heads[1], true);
      const int right = walkRay<rookVictim>(heads[2], true);
      const int left = walkRay<rookVictim>(heads[3], true);
      return up + down + right / 2 + left / 2;  // moves along the rank count half
    }
    default: {
      int total = 0;
      for (int d = 0; d < DIRECTION_SLOTS; ++d) total += walkRay<queenVictim>(heads[d], true);
      return queenMobility(total);
    }
  }
}

// Diagonal king directions count when their first two squares hold no pawn, the others when
// their first three do not.
void kingExposure() {
  constexpr int8_t EXPOSURE = 2;
  const PieceEntry& king = *curPiece;
  PlyRecord& record = *curPlyRec;
  record.kingDiagExposure[king.side] = 0;
  record.kingLineExposure[king.side] = 0;
  for (int8_t d : kingDirs) {
    const bool diagonal = isDiagonalStep(d);
    const int reach = diagonal ? EXPOSURE_DIAGONAL_REACH : EXPOSURE_LINE_REACH;
    bool open = true;
    for (int n = 1; n <= reach && open; ++n) {
      const uint8_t occupant = board[king.square + n * d].occupant;
      open = occupant != OFF_BOARD && occupant != PAWN;
    }
    if (!open) continue;
    if (diagonal)
      record.kingDiagExposure[king.side] += EXPOSURE;
    else
      record.kingLineExposure[king.side] += EXPOSURE;
  }
}

bool pawnOn(int square, int8_t colour) {
  return board[square].occupant == PAWN && board[square].colour == colour;
}

bool pawnOnEither(int square) { return isPlayable(square) && board[square].occupant == PAWN; }

// Development of the piece while the game is in its opening phase, from White's point of view
// a penalty: white values are negative, black values positive.
int8_t development(const PieceEntry& piece, int mobility) {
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
      if (mobility < 3) return white ? -1 : 2;
      return 0;
    }
    case BISHOP:
      if (rank == backRank) return int8_t(2 * sign);
      if (white ? (s == B5 && pawnOn(A7, -1)) : (s == B4 && pawnOn(A2, 1))) return int8_t(2 * sign);
      if (white ? (s == D3 && pawnOn(D2, 1)) : (s == D6 && pawnOn(D7, -1))) return int8_t(2 * sign);
      if (white ? (s == G2 && pawnOn(G3, 1)) : (s == G7 && pawnOn(G6, -1)))
        return int8_t(-sign);  // fianchetto
      if (mobility < 5) return sign;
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
      if (mobility < 5) return sign;
      return 0;
    }
    default:
      return 0;
  }
}

// The bytes of an activity record that enter the ply's sums.
struct Contribution {
  int8_t pst, mobility, development, tower, force, promo, promoThreat;
};

Contribution contributionOf(const PieceActivity& a) {
  return {a.pst, a.mobility, a.development, a.tower, a.force, a.promo, a.promoThreat};
}

}  // namespace

void recordThreat() {
  PieceActivity& a = activity();
  const MoveRecord& m = *curMove;
  ++a.force;
  if (a.forkSquare[0] == UNUSED_ENTRY)
    a.forkSquare[0] = m.to;
  else if (a.forkSquare[0] != m.to)
    a.forkSquare[1] = m.to;
  a.forkMask |= uint64_t(1) << m.toBit;
  if (board[m.to].occupant != KING) addToAttacked(board[m.to].slot);
}

void examinePiece() {
  PieceEntry& piece = *curPiece;
  curPlyRec = &plyRecords[searchPly];
  PlyRecord& record = *curPlyRec;
  // 1. Once per ply, except in the game position.
  if (searchPly > 0 && piece.activity->builtAtPly == searchPly) return;
  // 2. The piece joins the ply's list of rebuilt pieces.
  uint8_t* row = regenList[searchPly];
  if (row[0] < PIECE_SLOTS) {
    ++row[0];
    row[row[0]] = uint8_t(piece.slot);
  }
  // 3. At ply 0 the record replaced is the record itself, so its old sums are copied first.
  prevActivity = piece.activity;
  const Contribution old = contributionOf(*prevActivity);
  curActivity = &activityPool[piece.slot][searchPly];
  PieceActivity& a = *curActivity;
  a.prev = searchPly == 0 ? curActivity : prevActivity;
  a.builtAtPly = searchPly;
  a.listHeads = moveListHead[piece.square][searchPly][piece.kind];
  a.moveMask = 0;
  a.forkMask = 0;
  attackedCount = 0;
  a.forkSquare[0] = a.forkSquare[1] = UNUSED_ENTRY;
  std::memset(a.attacked, UNUSED_ENTRY, sizeof a.attacked);
  piece.activity = curActivity;
  // 4. The piece-square sum.
  record.E_position -= old.pst;
  a.pst = board[piece.square].pst[piece.pstColumn];
  record.E_position += a.pst;
  // 5. The old contributions leave the sums.
  const int8_t c = piece.colour;
  const int8_t s = piece.side;
  record.E_mob -= old.mobility * c;
  record.E_tower -= old.tower * c;
  record.E_force[s] -= old.force;
  record.E_promo[s] -= old.promo;
  record.E_menace_promo[s] -= old.promoThreat;
  a.tower = a.force = a.promo = a.promoThreat = 0;
  // 6. The moves, by the piece's kind.
  MoveRecord** heads = a.listHeads;
  int mobility = 0;
  switch (piece.letter) {
    case PAWN:
      mobility = examinePawn(heads[0]);
      break;
    case KNIGHT:
      mobility = walkSteps<knightVictim>(heads[0]);
      break;
    case KING:
      mobility = walkSteps<kingVictim>(heads[0]);
      kingExposure();
      break;
    default:
      mobility = examineSlider(heads);
      break;
  }
  a.mobility = int8_t(mobility);
  // 7. The new contributions enter the sums.
  record.E_mob += a.mobility * c;
  record.E_tower += a.tower * c;
  record.E_force[s] += a.force;
  record.E_promo[s] += a.promo;
  record.E_menace_promo[s] += a.promoThreat;
  // 8. Development, kept in the opening only.
  if (record.phase > 0) {
    a.development = 0;
    record.E_developpement = 0;
    return;
  }
  record.E_developpement -= old.development;
  a.development = development(piece, a.mobility);
  record.E_developpement += a.development;
}

}  // namespace board
