// Making and unmaking moves, and the castling rights after a move.
#pragma once

#include <cstdint>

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

// Updates the castling rights of plyRecords[searchPly] after the slot's move from-to.
void updateCastling(int8_t slot, int8_t from, int8_t to);

}  // namespace board
