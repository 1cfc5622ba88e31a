// The table of every move each piece kind could make from every square, one copy per ply.
#pragma once

#include <cstdint>

#include "board/state.h"

namespace board {

// Move ordering classes of a record (MoveRecord::order), written by the move table and the
// examiners; the searches take the low classes first.
constexpr int8_t ORDER_TAKES_BIG = 0;
constexpr int8_t ORDER_PROMOTION = 1;
constexpr int8_t ORDER_SEVENTH = 2;
constexpr int8_t ORDER_TAKES_PIECE = 5;
constexpr int8_t ORDER_PAWN_TAKES_PAWN = 6;
constexpr int8_t ORDER_EN_PASSANT = 6;
constexpr int8_t ORDER_TAKES_PAWN = 7;
constexpr int8_t ORDER_CASTLING = 8;
constexpr int8_t ORDER_QUIET = 9;

// Builds the 41 copies of the move table; the square records and the pst tables must exist.
void buildMoveTable();

// Sets the record's from and to squares and the coordinates of to, read from the board.
void setRecordSquares(MoveRecord& record, int8_t from, int8_t to);

// Fills the record at curMove for a move of curPiece to the square, then advances curMove
// and makes the new current record a terminator.
void addMoveRecord(uint8_t letter, int8_t to, uint8_t promo, int8_t special, bool captureOnly);

}  // namespace board
