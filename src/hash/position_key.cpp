// The Zobrist key of the current position.
#include <cassert>
#include <cstdint>

#include "board/keys.h"
#include "board/make_move.h"
#include "board/occupancy.h"
#include "board/squares.h"
#include "hash/hash.h"

namespace hash {

namespace {

constexpr int BOARD_BITS = 64;

// The piece-key column of a letter and colour: white pawn 0, black pawn 1, ..., black king 11.
int pstColumnOf(uint8_t letter, int8_t colour) { return 2 * board::setOfLetter(letter) + (colour < 0 ? 1 : 0); }

// The side, castling, en passant and null-move part of the key with the mover to move and the
// castling states and en passant bit given.
uint64_t stateKey(int8_t mover, const board::PlyRecord& record, uint8_t enPassantBit, int8_t nullMode) {
  return board::sideKeys[mover] ^ board::castleKeys[board::CASTLE_STATES * record.castleSum[1 - mover] + record.castleSum[mover]] ^
         board::epKeys[enPassantBit] ^ board::nullKeys[nullMode];
}

}  // namespace

uint64_t positionKey(int8_t nullMode) {
  if (hashEnabled == 0) return 0;
  // The pieces' part is kept by make and unmake.
  assert(board::pieceKey == board::piecesKey());
  return board::pieceKey ^
         stateKey(board::sideToMove, board::plyRecords[board::searchPly], board::epBit[board::searchPly], nullMode);
}

uint64_t keyAfter(const board::MoveRecord& move, int8_t nullMode) {
  if (hashEnabled == 0) return 0;
  const board::PieceEntry& mover = *board::board[move.from].piece;
  const int arriving = move.promo != 0 ? pstColumnOf(move.promo, mover.colour) : mover.pstColumn;
  uint64_t key = board::pieceKey ^ pieceKeyOf(mover) ^ board::pieceKeys[arriving * BOARD_BITS + move.toBit];
  const int8_t victimSquare = move.special == board::EN_PASSANT ? int8_t(move.to - mover.colour) : move.to;
  const board::SquareRecord& victim = board::board[victimSquare];
  if (victim.occupant != 0) key ^= pieceKeyOf(*victim.piece);
  if (board::isCastling(move.special)) {
    const board::CastlingRook rook = board::castlingRook(move.special);
    const board::PieceEntry& piece = board::pieceList[rook.slot];
    key ^= pieceKeyOf(piece) ^ board::pieceKeys[piece.pstColumn * BOARD_BITS + board::board[rook.to].bit];
  }
  // makeMove leaves the castling states of searchPly as they were and writes its en passant bit.
  return key ^ stateKey(int8_t(1 - board::sideToMove), board::plyRecords[board::searchPly],
                        board::enPassantBitAfter(mover, move.from, move.to), nullMode);
}

}  // namespace hash
