#include "board/keys.h"
#include "board/make_move.h"
#include "board/sums.h"

#include <cassert>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <initializer_list>

#include "board/init.h"
#include "board/occupancy.h"
#include "board/squares.h"

namespace board {

namespace {

constexpr int UNDO_FROM = 0, UNDO_TO = 1, UNDO_ROOK_FROM = 2, UNDO_ROOK_TO = 3;
// Sharing works because no move is both en passant and castling.
constexpr int UNDO_EN_PASSANT = 2;  // the captured pawn's square shares the rook's slot
constexpr int UNDO_MOVER = 0, UNDO_ROOK = 1;

// A square's occupant fields are the first of its record, laid out as a SquareOccupant: they
// are saved and restored as one 16-byte block, which the compiler does not make of six fields.
static_assert(offsetof(SquareRecord, occupant) == offsetof(SquareOccupant, occupant) &&
              offsetof(SquareRecord, colour) == offsetof(SquareOccupant, colour) &&
              offsetof(SquareRecord, side) == offsetof(SquareOccupant, side) &&
              offsetof(SquareRecord, slot) == offsetof(SquareOccupant, slot) &&
              offsetof(SquareRecord, value) == offsetof(SquareOccupant, value) &&
              offsetof(SquareRecord, piece) == offsetof(SquareOccupant, piece));

SquareOccupant occupantOf(const SquareRecord& square) {
  SquareOccupant saved;
  std::memcpy(&saved, &square, sizeof saved);
  return saved;
}

void restoreOccupant(SquareRecord& square, const SquareOccupant& saved) { std::memcpy(&square, &saved, sizeof saved); }

// The bit of a playable square, as the sets hold it.
uint64_t setBitOf(const SquareRecord& square) { return uint64_t(1) << square.bit; }

// Clears what depends on an occupant and keeps the square's own coordinates. The piece pointer
// goes to the shared emptyPiece, so code that follows it needs no null test.
void emptySquare(SquareRecord& square) {
  square.piece = &emptyPiece;
  square.colour = 0;
  square.side = -1;
  square.slot = NO_SLOT;
  square.value = 0;
  square.occupant = 0;
}

// Removes the victim's material and activity from the record.
void removeVictim(PlyRecord& record, const PieceEntry& victim) {
  const PieceActivity& a = *victim.activity;
  const int8_t c = victim.colour;
  const int8_t side = victim.side;
  const int32_t value = std::abs(victim.value);
  record.E_mob -= a.mobility * c;
  record.E_materiel -= victim.value;
  if (victim.letter == PAWN) {
    record.E_materiel_pions[side] -= value;
  } else {
    record.E_materiel_pieces[side] -= value;
    if (victim.letter == QUEEN) {
      record.queenLost[side] = 1;
      record.E_materiel_dames[side] -= value;
    } else if (victim.letter == ROOK) {
      record.E_materiel_tours[side] -= value;
    }
  }
  board::updatePhase(record);
  if (victim.letter == PAWN) {
    record.E_promo[side] -= a.promo;
    record.E_menace_promo[side] -= a.promoThreat;
  }
  record.E_position -= a.pst;
  record.E_developpement -= a.development;
  record.E_tower -= a.tower * c;
  record.E_force[side] -= a.force;
}

void promote(PlyRecord& record, PieceEntry& pawn, uint8_t promo) {
  const int8_t side = pawn.side;
  pawn.letter = promo;
  if (!setPieceAttributes(pawn)) {
    pawn.letter = PAWN;  // an unknown letter is reported and the pawn stays a pawn
    return;
  }
  record.E_materiel -= PAWN_VALUE * pawn.colour;
  record.E_materiel_pions[side] -= PAWN_VALUE;
  record.E_materiel += pawn.value;
  record.E_materiel_pieces[side] += std::abs(pawn.value);
  board::updatePhase(record);
  if (promo == QUEEN) record.E_materiel_dames[side] += QUEEN_VALUE;
  if (promo == ROOK) record.E_materiel_tours[side] += ROOK_VALUE;
}

// Rights of one side for rook square q after the slot's move.
void applyCastlingRule(int8_t slot, int8_t from, int8_t to, int8_t side, int8_t rookSquare, int8_t& right) {
  PlyRecord& record = plyRecords[searchPly];
  if (slot == kingIndex[side]) {
    const int8_t start = side == WHITE ? E1 : E8;
    const int8_t kingSideTarget = side == WHITE ? G1 : G8;
    const int8_t queenSideTarget = side == WHITE ? C1 : C8;
    // A king takes two squares in one move just when castling, so start and target identify it;
    // any other king move drops both rights.
    if (from == start && to == kingSideTarget) {
      record.castleK[side] = CASTLED_KING_SIDE;
      record.castleQ[side] = 0;
    } else if (from == start && to == queenSideTarget) {
      record.castleK[side] = 0;
      record.castleQ[side] = CASTLED_QUEEN_SIDE;
    } else {
      record.castleK[side] = 0;
      record.castleQ[side] = 0;
    }
  }
  // Testing both ends covers a rook that leaves its corner and one captured there: a1xa8 ends
  // White's queen-side right by its from square and Black's by its to square.
  if (from == rookSquare || to == rookSquare) right = 0;
}

void updateSideRights(int8_t slot, int8_t from, int8_t to, int8_t side) {
  PlyRecord& record = plyRecords[searchPly];
  const int8_t kingRook = side == WHITE ? H1 : H8;
  const int8_t queenRook = side == WHITE ? A1 : A8;
  // The rule runs just while the right is open, so a stored "castled" value is not erased by later
  // moves through the corner.
  if (record.castleK[side] == CASTLE_K_ALLOWED)
    applyCastlingRule(slot, from, to, side, kingRook, record.castleK[side]);
  if (record.castleQ[side] == CASTLE_Q_ALLOWED)
    applyCastlingRule(slot, from, to, side, queenRook, record.castleQ[side]);
  record.castleSum[side] = int8_t(record.castleK[side] + record.castleQ[side]);
}

// The mover on its arrival square, left empty or just cleared of its victim, the square it left
// emptied, and its bits moved in the sets (a promoted piece's into its new type's set).
[[gnu::always_inline]] inline void arrive(PieceEntry& mover, SquareRecord& origin, SquareRecord& target) {
  mover.bit = target.bit;
  mover.file = target.file;
  mover.rank = target.rank;
  mover.diag = target.diag;
  mover.antiDiag = target.antiDiag;
  target.piece = &mover;
  target.slot = mover.slot;
  target.colour = mover.colour;
  target.side = mover.side;
  target.occupant = mover.letter;
  target.value = std::abs(mover.value);
  emptySquare(origin);
  const uint64_t toBit = setBitOf(target);
  pieceSets[mover.side][setOfLetter(mover.letter)] |= toBit;
  occupied = (occupied & ~setBitOf(origin)) | toBit;
}

// The rook of a castling, moved after its king between empty squares: its squares and entry are
// saved in the ply's rook slots, and it changes the piece key but no sum.
void moveCastlingRook(int ply, int8_t special) {
  const CastlingRook rook = castlingRook(special);
  SquareOccupant* undo = undoSquares[ply];
  PieceEntry& piece = pieceList[rook.slot];
  SquareRecord& origin = board[rook.from];
  SquareRecord& target = board[rook.to];
  undo[UNDO_ROOK_FROM] = occupantOf(origin);
  undo[UNDO_ROOK_TO] = occupantOf(target);
  undoPieces[ply][UNDO_ROOK] = piece;
  pieceSets[piece.side][SET_ROOK] &= ~setBitOf(origin);
  const uint64_t key = pieceKey ^ board::pieceKeyOf(piece);
  piece.square = rook.to;
  arrive(piece, origin, target);
  pieceKey = key ^ board::pieceKeyOf(piece);
}

// A mover's squares and entry back from the undo stores, and the sets: the mover (a promoted piece
// by its new letter) leaves its arrival square, and whatever stood there comes back.
[[gnu::always_inline]] inline void takeBack(const PieceEntry& saved, SquareRecord& origin, SquareRecord& arrival,
                                            const SquareOccupant& originBefore, const SquareOccupant& arrivalBefore) {
  assert(origin.occupant == 0);  // the move left it
  const uint64_t fromBit = setBitOf(origin);
  const uint64_t toBit = setBitOf(arrival);
  uint64_t* const own = pieceSets[saved.side];
  own[setOfLetter(arrival.occupant)] &= ~toBit;
  restoreOccupant(origin, originBefore);
  restoreOccupant(arrival, arrivalBefore);
  pieceList[saved.slot] = saved;
  own[setOfLetter(saved.letter)] |= fromBit;
  if (arrival.occupant != 0) {
    pieceSets[arrival.side][setOfLetter(arrival.occupant)] |= toBit;
    occupied |= fromBit;
  } else {
    occupied = (occupied & ~toBit) | fromBit;
  }
}

void takeBackCastlingRook(int ply, int8_t special) {
  const CastlingRook rook = castlingRook(special);
  const SquareOccupant* undo = undoSquares[ply];
  takeBack(undoPieces[ply][UNDO_ROOK], board[rook.from], board[rook.to], undo[UNDO_ROOK_FROM], undo[UNDO_ROOK_TO]);
}

}  // namespace

uint8_t enPassantBitAfter(const PieceEntry& piece, int8_t from, int8_t to) {
  if (piece.letter != PAWN || std::abs(to - from) != 2) return 0;
  const int arrivalRank = piece.colour > 0 ? 4 : 5;
  if (rankOf(to) != arrivalRank) return 0;
  for (int beside : {to - 10, to + 10}) {
    if (board[beside].occupant == PAWN && board[beside].colour == -piece.colour) return board[to - piece.colour].bit;
  }
  return 0;
}

void makeMove(int8_t slot, int8_t from, int8_t to, int8_t special, uint8_t promo, uint8_t updateSums) {
  // The ply and the key are held in locals: every byte stored below may alias them.
  const int ply = searchPly;
  // 1. The record that takes the move's sums: record 0 at the game position, else the child's.
  PlyRecord& record = ply == 0 ? plyRecords[0] : plyRecords[ply + 1];
  // 2. The undo stores of the ply, and the mover off its square and its key.
  SquareOccupant* undo = undoSquares[ply];
  PieceEntry& mover = pieceList[slot];
  SquareRecord& origin = board[from];
  SquareRecord& target = board[to];
  undo[UNDO_FROM] = occupantOf(origin);
  undo[UNDO_TO] = occupantOf(target);
  undoPieces[ply][UNDO_MOVER] = mover;
  // The sets are kept from what the move is known to do, without a test of the squares.
  pieceSets[mover.side][setOfLetter(mover.letter)] &= ~setBitOf(origin);
  uint64_t key = pieceKey;
  undoPieceKey[ply] = key;
  key ^= board::pieceKeyOf(mover);
  // 3. The en passant bit the move leaves.
  epBit[ply] = mover.letter == PAWN ? enPassantBitAfter(mover, from, to) : 0;
  // 4. The capture: the victim off the board, its material and its key.
  SquareRecord* victimSquare = nullptr;
  if (special == EN_PASSANT) {
    victimSquare = &board[to - mover.colour];
    undo[UNDO_EN_PASSANT] = occupantOf(*victimSquare);
  } else if (target.occupant != 0) {
    victimSquare = &target;
  }
  if (victimSquare != nullptr) {
    PieceEntry& victim = *victimSquare->piece;
    pieceSets[victim.side][setOfLetter(victim.letter)] &= ~setBitOf(*victimSquare);
    if (special == EN_PASSANT) occupied &= ~setBitOf(*victimSquare);
    if (updateSums == 1) removeVictim(record, victim);
    key ^= board::pieceKeyOf(victim);
    victim.letter = 0;
    if (special == EN_PASSANT) emptySquare(*victimSquare);
  }
  // 5. The mover's square.
  mover.square = to;
  // 6. Promotion.
  if (promo != 0) promote(record, mover, promo);
  // 7.-8. The mover on its arrival square, with its key and sets.
  arrive(mover, origin, target);
  pieceKey = key ^ board::pieceKeyOf(mover);
  // 9. The rook of a castling, then the side to move.
  if (isCastling(special)) moveCastlingRook(ply, special);
  sideToMove = int8_t(1 - sideToMove);
  assert(occupancyMatchesBoard());
}

void unmakeMove(MoveEntry& entry, uint8_t popActivities) {
  // 1. A null move changed nothing on the board.
  if (entry.kind == KIND_NULL_MOVE || entry.kind == KIND_NULL_THREAT) return;
  const int ply = searchPly;
  // 2. The activity records rebuilt at the next ply are popped; the slots past the count are
  // written before they are read again, so only the count is cleared.
  if (popActivities == 1) {
    uint8_t* row = regenList[ply + 1];
    const int rebuilt = row[0];
    for (int i = 1; i <= rebuilt; ++i) {
      PieceEntry& piece = pieceList[row[i]];
      piece.activity = piece.activity->prev;
    }
    row[0] = 0;
  }
  const MoveRecord& move = *entry.move;
  const int8_t from = move.from;
  const int8_t to = move.to;
  const int8_t special = move.special;
  // 3. The rook of a castling first.
  if (isCastling(special)) takeBackCastlingRook(ply, special);
  // 4. Both squares and the mover back from the undo stores, and the sets.
  const SquareOccupant* undo = undoSquares[ply];
  const PieceEntry& saved = undoPieces[ply][UNDO_MOVER];
  takeBack(saved, board[from], board[to], undo[UNDO_FROM], undo[UNDO_TO]);
  // 5. The pawn taken en passant back on its square.
  if (special == EN_PASSANT) {
    SquareRecord& victim = board[to - saved.colour];
    restoreOccupant(victim, undo[UNDO_EN_PASSANT]);
    pieceSets[victim.side][SET_PAWN] |= setBitOf(victim);
    occupied |= setBitOf(victim);
  }
  // 6. The victim back in the piece list.
  if (entry.capLetter != 0 && entry.capLetter != uint8_t(NO_SLOT))
    pieceList[entry.capSlot].letter = entry.capLetter;
  // 7. The entry played again, the side to move and the piece key back.
  entry.kind = KIND_PLAYED;
  sideToMove = int8_t(1 - sideToMove);
  pieceKey = undoPieceKey[ply];
  assert(occupancyMatchesBoard());
}

void updateCastlingRights(int8_t slot, int8_t from, int8_t to) {
  const PlyRecord& record = plyRecords[searchPly];
  for (int8_t side : {WHITE, BLACK}) {
    // A side with no right left keeps its state, and its sum already holds it: most moves from
    // or to these squares come after both sides have castled or lost their rights.
    if (record.castleK[side] != CASTLE_K_ALLOWED && record.castleQ[side] != CASTLE_Q_ALLOWED) {
      assert(record.castleSum[side] == record.castleK[side] + record.castleQ[side]);
      continue;
    }
    updateSideRights(slot, from, to, side);
  }
}

}  // namespace board
