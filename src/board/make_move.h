// Making and unmaking moves, and the castling rights after a move.
#pragma once

#include <cstdint>
#include <initializer_list>

#include "board/squares.h"
#include "board/state.h"

namespace board {

// Plays a generated, legal move on the board and piece list, saving what it changes in the undo
// stores of searchPly; keeps the material sums of the ply's record (captures only when
// updateSums is 1) and toggles the side to move.
void makeMove(int8_t slot, int8_t from, int8_t to, int8_t special, uint8_t promo, uint8_t updateSums);

// The en passant bit the piece's move from-to leaves: that of the square it passed after a double
// step beside an enemy pawn, else 0.
uint8_t enPassantBitAfter(const PieceEntry& piece, int8_t from, int8_t to);

// Takes back the entry's move made at searchPly; with popActivities 1 it first pops the
// activity records rebuilt at searchPly + 1. The ply records are not restored.
void unmakeMove(MoveEntry& entry, uint8_t popActivities);

// The squares from or to which a move can change a castling right: the kings' and the corner
// rooks' starting squares. One load for any byte, since a move of no square may ask too.
struct CastlingSquares {
  bool of[256];
};

constexpr CastlingSquares makeCastlingSquares() {
  CastlingSquares table{};
  for (int8_t square : {E1, E8, A1, A8, H1, H8}) table.of[uint8_t(square)] = true;
  return table;
}

inline constexpr CastlingSquares CASTLING_SQUARES = makeCastlingSquares();

// updateCastling for a move from or to one of those squares.
void updateCastlingRights(int8_t slot, int8_t from, int8_t to);

// Updates the castling rights of plyRecords[searchPly] after the slot's move from-to. Inline,
// since most moves touch none of the squares and need no call.
inline void updateCastling(int8_t slot, int8_t from, int8_t to) {
  if (CASTLING_SQUARES.of[uint8_t(from)] || CASTLING_SQUARES.of[uint8_t(to)]) updateCastlingRights(slot, from, to);
}

}  // namespace board
