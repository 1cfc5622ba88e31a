#include "board/refresh.h"

#include <bit>
#include <cassert>
#include <cstdlib>
#include <initializer_list>

#include "board/attacks.h"
#include "board/examine.h"
#include "board/occupancy.h"
#include "board/squares.h"

namespace board {

PieceEntry* checker = nullptr;
PieceEntry* secondChecker = nullptr;
int8_t checkDir = 0;
uint8_t kingRaysTouched[2];

namespace {

bool fullScan[2];  // per king: every ray is rescanned in this refresh

// A piece is examined once a ply, but at the game position: the examiner returns at once for a
// repeat, which a piece seen from both squares of a move or again for its pawn cover often is.
// Asked here, each repeat costs no call.
void examineOn(PieceEntry* piece) {
  const int8_t ply = searchPly;
  if (ply > 0 && piece->activity->builtAtPly == ply) return;
  curPiece = piece;
  examinePiece();
}

// The sets a changed square's dependents are read from, taken once for all the squares of a
// move: the board stays the move's throughout the refresh.
struct DependentSets {
  uint64_t occupied;
  uint64_t straight;  // rooks and queens
  uint64_t diagonal;  // bishops and queens
  uint64_t kings;
  uint64_t knights;
  uint64_t whitePawns;
  uint64_t blackPawns;
};

[[gnu::always_inline]] inline DependentSets dependentSets() {
  const auto both = [](int set) { return pieceSets[BLACK][set] | pieceSets[WHITE][set]; };
  const uint64_t queens = both(SET_QUEEN);
  return {occupied,        both(SET_ROOK) | queens,    both(SET_BISHOP) | queens,   both(SET_KING),
          both(SET_KNIGHT), pieceSets[WHITE][SET_PAWN], pieceSets[BLACK][SET_PAWN]};
}

// The first pieces met from the changed square's bit along the king directions whose moves or
// activity depend on that square: a queen on any ray, a rook on a straight one, a bishop on a
// diagonal one, a king a step away (a distant king's exposure is refreshed by refreshCover) and
// a pawn that takes on the square or steps onto it. Read from the occupied squares, a ray at
// once without a walk over its empty squares.
[[gnu::always_inline]] inline uint64_t firstDependents(int bit, const DependentSets& sets) {
  const uint64_t* ray = rays::RAY_MASKS.beyond[bit];
  const uint64_t occupied = sets.occupied;
  // A ray's first piece is the lowest bit of its pieces on a rising step, the highest on a falling one.
  const uint64_t up = lowestBit(ray[rays::UP] & occupied);
  const uint64_t down = highestBit(ray[rays::DOWN] & occupied);
  uint64_t pieces = (rays::STEP_MASKS.enemyPawn[BLACK][bit] & sets.whitePawns) |
                    (rays::STEP_MASKS.enemyPawn[WHITE][bit] & sets.blackPawns) |
                    (down & sets.whitePawns & rays::STEP_MASKS.ownPawnPush[WHITE][bit]) |
                    (up & sets.blackPawns & rays::STEP_MASKS.ownPawnPush[BLACK][bit]) |
                    (rays::STEP_MASKS.king[bit] & sets.kings);
  // The rays of a kind of line are read only when a slider of that kind stands on one.
  const uint64_t straight = sets.straight & rays::LINE_MASKS.straight[bit];
  if (straight != 0)
    pieces |= (up | down | lowestBit(ray[rays::RIGHT] & occupied) | highestBit(ray[rays::LEFT] & occupied)) & straight;
  const uint64_t diagonal = sets.diagonal & rays::LINE_MASKS.diagonal[bit];
  if (diagonal != 0)
    pieces |= (lowestBit(ray[rays::UP_RIGHT] & occupied) | highestBit(ray[rays::DOWN_LEFT] & occupied) |
               lowestBit(ray[rays::DOWN_RIGHT] & occupied) | highestBit(ray[rays::UP_LEFT] & occupied)) &
              diagonal;
  return pieces;
}

// The pieces refreshAround re-examines for a changed square besides its occupant, each set in
// bit order: the first dependents along the king lines, then the knights a jump away. Their
// examinations are not prefetched: asking for them all costs more than the waits it saves.
struct Dependents {
  uint64_t lines;
  uint64_t knights;
};

[[gnu::always_inline]] inline Dependents dependentsOf(int8_t square, const DependentSets& sets) {
  const int bit = board[square].bit;
  return {firstDependents(bit, sets), rays::STEP_MASKS.knight[bit] & sets.knights};
}

// The dependents of a move's two squares, from one reading of the sets.
struct MoveDependents {
  Dependents from;
  Dependents to;
};

MoveDependents dependentsOfMove(int8_t from, int8_t to) {
  const DependentSets sets = dependentSets();
  return {dependentsOf(from, sets), dependentsOf(to, sets)};
}

void examineSet(uint64_t squares) {
  for (; squares != 0; squares &= squares - 1) examineOn(board[squareOfBit(std::countr_zero(squares))].piece);
}

// The kings' bits, read once for all the squares of a refresh: the examinations between the
// squares are calls the compiler cannot see into, after which it would read them again.
struct KingBits {
  int of[2];
};

KingBits kingBits() { return {{pieceList[kingIndex[BLACK]].bit, pieceList[kingIndex[WHITE]].bit}}; }

// The line directions agree with the rays: a pair shares a line exactly when one lies on the
// other's line masks, and then on the ray of that direction.
constexpr bool lineDirectionsMatchRays() {
  for (int from = 0; from < 64; ++from) {
    for (int to = 0; to < 64; ++to) {
      const int direction = rays::LINE_DIRECTIONS.of[from][to];
      const uint64_t lines = rays::LINE_MASKS.straight[from] | rays::LINE_MASKS.diagonal[from];
      if ((direction != rays::NO_DIRECTION) != ((lines >> to & 1) != 0)) return false;
      if (direction != rays::NO_DIRECTION && (rays::RAY_MASKS.beyond[from][direction] >> to & 1) == 0) return false;
    }
  }
  return true;
}
static_assert(lineDirectionsMatchRays());

// Rescans the king rays through the square's bit that no other square of the move has touched
// yet; a king that moved is scanned in full afterwards. The board is already the move's, and
// the examinations in between read none of what a rescan writes. Most squares lie on no line of
// either king, and the test is inlined so that they cost no call.
[[gnu::always_inline]] inline void rescanKingLines(int bit, const KingBits& kings) {
  for (int side = BLACK; side <= WHITE; ++side) {
    const int direction = rays::LINE_DIRECTIONS.of[kings.of[side]][bit];
    if (direction == rays::NO_DIRECTION) continue;
    const uint8_t ray = uint8_t(1 << direction);
    if ((kingRaysTouched[side] & ray) != 0) continue;
    kingRaysTouched[side] |= ray;
    if (!fullScan[side]) rescanKingRay(int8_t(side), *curPlyRec, rays::KING_STEPS[direction]);
  }
}

// refreshAround with the square's dependents and the kings' bits found beforehand. Inlined in
// the refresh of a move's two squares, which saves a call and its registers for each.
[[gnu::always_inline]] inline void refreshSquare(int8_t square, uint8_t examineOccupant, const Dependents& around,
                                                 const KingBits& kings) {
  if (examineOccupant == 1) examineOn(board[square].piece);
  // 2. King rays through the square.
  rescanKingLines(board[square].bit, kings);
  // 3. The first piece along each king direction, when it depends on the square.
  examineSet(around.lines);
  // 4. Knights a jump away.
  examineSet(around.knights);
}

// Per side index and bit, the pawn-threat bits of a non-pawn piece of that side's colour c on
// the bit's square s: s - 9c (left) and s + 11c (right), 0 off the board.
struct ThreatBits {
  uint64_t left[2][64];
  uint64_t right[2][64];
};

constexpr ThreatBits makeThreatBits() {
  ThreatBits table{};
  for (int side = BLACK; side <= WHITE; ++side) {
    const int colour = colourOfSide(side);
    for (int bit = 0; bit < 64; ++bit) {
      table.left[side][bit] = rays::bitOfSquare(squareOfBit(bit) - 9 * colour);
      table.right[side][bit] = rays::bitOfSquare(squareOfBit(bit) + 11 * colour);
    }
  }
  return table;
}

constexpr ThreatBits THREAT_BITS = makeThreatBits();

[[gnu::always_inline]] inline void setThreatBits(PlyRecord& record, int8_t side, int square, bool set) {
  const int element = 1 - side;
  const int bit = board[square].bit;
  const uint64_t left = THREAT_BITS.left[side][bit];
  const uint64_t right = THREAT_BITS.right[side][bit];
  if (set) {
    record.pawnThreatLeft[element] |= left;
    record.pawnThreatRight[element] |= right;
  } else {
    record.pawnThreatLeft[element] &= ~left;
    record.pawnThreatRight[element] &= ~right;
  }
}

void moveThreatBits(PlyRecord& record, int8_t side, int from, int to) {
  setThreatBits(record, side, from, false);
  setThreatBits(record, side, to, true);
}

// Per king bit, the squares whose pawns its exposure counts: along its diagonals up to
// EXPOSURE_DIAGONAL_REACH, along its file and rank up to EXPOSURE_LINE_REACH, its own excluded.
struct CoverReach {
  uint64_t of[64];
};

constexpr CoverReach makeCoverReach() {
  CoverReach table{};
  for (int king = 0; king < 64; ++king) {
    for (int bit = 0; bit < 64; ++bit) {
      const int df = squareOfBit(bit) / 10 - squareOfBit(king) / 10;
      const int dr = squareOfBit(bit) % 10 - squareOfBit(king) % 10;
      const int files = df < 0 ? -df : df;
      const int ranks = dr < 0 ? -dr : dr;
      const bool diagonal = files == ranks && files <= EXPOSURE_DIAGONAL_REACH;
      const bool straight = (files == 0 || ranks == 0) && files + ranks <= EXPOSURE_LINE_REACH;
      if (files + ranks > 0 && (diagonal || straight)) table.of[king] |= uint64_t(1) << bit;
    }
  }
  return table;
}

constexpr CoverReach COVER_REACH = makeCoverReach();

// A king's exposure counts the pawns on its first squares whatever stands between them, so a
// king within that reach of a square a pawn has entered or left is examined again.
[[gnu::always_inline]] inline void refreshCover(int8_t square) {
  const uint64_t changed = uint64_t(1) << board[square].bit;
  for (int side = BLACK; side <= WHITE; ++side) {
    PieceEntry& king = pieceList[kingIndex[side]];
    if ((COVER_REACH.of[king.bit] & changed) != 0) examineOn(&king);
  }
}

// The kings' castling records follow the game position's rights, which a game move from or to
// a corner or a king's square may have taken: the king of that rank is examined again.
void refreshCastlingRecords(const MoveRecord& move) {
  for (int8_t square : {move.from, move.to}) {
    if (square == A1 || square == E1 || square == H1) examineOn(&pieceList[kingIndex[WHITE]]);
    if (square == A8 || square == E8 || square == H8) examineOn(&pieceList[kingIndex[BLACK]]);
  }
}

// Every ray of the side's king, its square and lines, masks and pins taken afresh.
[[gnu::noinline]] void scanKingFully(int8_t side) {
  PlyRecord& record = *curPlyRec;
  const PieceEntry& king = pieceList[kingIndex[side]];
  const int element = 1 - side;
  record.kingFile[side] = king.file;
  record.kingRank[side] = king.rank;
  record.kingDiag[side] = king.diag;
  record.kingAntiDiag[side] = king.antiDiag;
  record.kingSquare[side] = king.square;
  scanAllKingRays(side, record);
  record.queenCheckMask[element] = record.rookCheckMask[element] | record.bishopCheckMask[element];
}

// A king that moved is scanned in full. Another had the rays the move touched rescanned on the
// way, and keeps the parent's masks and pins on the others.
void scanKing(int8_t side) {
  if (fullScan[side]) scanKingFully(side);
}

void setCheckState() {
  const int8_t ply = searchPly;
  if (checker == nullptr) {
    inCheck[ply] = NOT_IN_CHECK;
    return;
  }
  if (secondChecker != nullptr) {
    inCheck[ply] = DOUBLE_CHECK;
    evasionMask[ply] = 0;
    return;
  }
  inCheck[ply] = checker->letter;
  if (checker->letter == KNIGHT) {
    evasionMask[ply] = uint64_t(1) << checker->bit;
    return;
  }
  // The squares from the king up to the checker, the checker's own included.
  const int direction = rays::DIRECTION_INDEX.of[checkDir + 11];
  const uint64_t* fromKing = rays::RAY_MASKS.beyond[pieceList[kingIndex[sideToMove]].bit];
  evasionMask[ply] = fromKing[direction] & ~rays::RAY_MASKS.beyond[checker->bit][direction];
}

void refresh(const MoveEntry* entry) {
  if (entry != nullptr && (entry->kind == KIND_NULL_MOVE || entry->kind == KIND_NULL_THREAT)) {
    checker = secondChecker = nullptr;
    inCheck[searchPly] = NOT_IN_CHECK;
    return;
  }
  assert(occupancyMatchesBoard());
  curPlyRec = &plyRecords[searchPly];
  PlyRecord& record = *curPlyRec;
  kingRaysTouched[BLACK] = kingRaysTouched[WHITE] = 0;
  checker = secondChecker = nullptr;
  fullScan[BLACK] = fullScan[WHITE] = false;
  // The scans name the discovered-check candidate afresh; none may survive from another position.
  discoverPiece[searchPly] = NO_SLOT;
  if (entry == nullptr) {
    for (int element = 0; element < 2; ++element)
      record.pawnThreatLeft[element] = record.pawnThreatRight[element] = 0;
    fullScan[BLACK] = fullScan[WHITE] = true;
    for (PieceEntry& piece : pieceList) {
      if (piece.letter == 0) continue;
      examineOn(&piece);
      if (piece.letter != PAWN) setThreatBits(record, piece.side, piece.square, true);
    }
  } else {
    const MoveRecord& move = *entry->move;
    PieceEntry* moved = board[move.to].piece;
    if (move.letter == KING) fullScan[moved->side] = true;
    const MoveDependents around = dependentsOfMove(move.from, move.to);
    const KingBits kings = kingBits();
    prefetchExamination(*moved);
    refreshSquare(move.from, 0, around.from, kings);
    refreshSquare(move.to, 1, around.to, kings);
    const bool castling = isCastling(move.special);
    const CastlingRook rook = castlingRook(move.special);
    if (castling) {
      refreshAround(rook.from, 0);
      refreshAround(rook.to, 1);
    } else if (move.special == EN_PASSANT) {
      refreshAround(int8_t(move.to - moved->colour), 0);
    }
    // The kings whose pawn cover the move changed.
    if (move.letter == PAWN) {
      refreshCover(move.from);
      if (move.special != PROMOTION) refreshCover(move.to);
    }
    if (move.special == EN_PASSANT)
      refreshCover(int8_t(move.to - moved->colour));
    else if (move.capLetter == PAWN)
      refreshCover(move.to);
    if (searchPly == 0) refreshCastlingRecords(move);
    if (move.letter != PAWN) {
      moveThreatBits(record, moved->side, move.from, move.to);
      if (castling) moveThreatBits(record, moved->side, rook.from, rook.to);
    } else if (move.special == PROMOTION) {
      setThreatBits(record, moved->side, move.to, true);  // the new piece can be attacked by pawns
    }
    if (move.capLetter != 0 && move.capLetter != PAWN && move.capLetter != NO_SLOT) {
      setThreatBits(record, sideToMove, move.to, false);
    }
  }
  scanKing(BLACK);
  scanKing(WHITE);
  // The scans see a candidate only on the rays they cover; one that stands on a line the move
  // left alone is found from the sliders behind it.
  if (discoverPiece[searchPly] == NO_SLOT) seekDiscoverCandidate();
  setCheckState();
}

}  // namespace

void refreshAround(int8_t square, uint8_t examineOccupant) {
  refreshSquare(square, examineOccupant, dependentsOf(square, dependentSets()), kingBits());
}

void refreshMoves(const MoveEntry& entry) { refresh(&entry); }

void refreshAll() { refresh(nullptr); }

}  // namespace board
