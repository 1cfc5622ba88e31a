// Small square and side helpers shared by the board routines.
#pragma once

#include <cstdint>

#include "board/state.h"

namespace board {

// The 64 squares by name.
enum SquareName : int8_t {
  A1 = 11, A2, A3, A4, A5, A6, A7, A8,
  B1 = 21, B2, B3, B4, B5, B6, B7, B8,
  C1 = 31, C2, C3, C4, C5, C6, C7, C8,
  D1 = 41, D2, D3, D4, D5, D6, D7, D8,
  E1 = 51, E2, E3, E4, E5, E6, E7, E8,
  F1 = 61, F2, F3, F4, F5, F6, F7, F8,
  G1 = 71, G2, G3, G4, G5, G6, G7, G8,
  H1 = 81, H2, H3, H4, H5, H6, H7, H8,
};

// Fixed piece-list slots of the kings and of the rooks that start in the corners.
constexpr int8_t WHITE_QUEEN_ROOK_SLOT = 0;
constexpr int8_t WHITE_KING_SLOT = 8;
constexpr int8_t WHITE_KING_ROOK_SLOT = 14;
constexpr int8_t BLACK_QUEEN_ROOK_SLOT = 17;
constexpr int8_t BLACK_KING_SLOT = 25;
constexpr int8_t BLACK_KING_ROOK_SLOT = 31;

constexpr int FILES = 8;
constexpr int RANKS = 8;

// True for the 64 squares of the board (not the border).
constexpr bool isPlayable(int square) {
  return square >= FIRST_SQUARE && square <= LAST_SQUARE && square % 10 != 0 && square % 10 != 9;
}

constexpr int fileOf(int square) { return square / 10; }
constexpr int rankOf(int square) { return square % 10; }
constexpr int8_t squareAt(int file, int rank) { return int8_t(10 * file + rank); }

// Bit of a playable square in a 64-bit square set: 8 * (file - 1) + (rank - 1).
constexpr int bitIndex(int square) { return square - 2 * (square / 10) - 9; }
constexpr uint64_t squareBit(int square) { return uint64_t(1) << bitIndex(square); }

constexpr int8_t colourOfSide(int side) { return int8_t(2 * side - 1); }
constexpr int8_t sideOfColour(int colour) { return int8_t((colour + 1) / 2); }

// Diagonal steps (+11, -11, +9, -9) as opposed to file and rank steps.
constexpr bool isDiagonalStep(int step) { return step == 11 || step == -11 || step == 9 || step == -9; }

constexpr bool isCastling(int special) { return special >= CASTLE_WHITE_KING && special <= CASTLE_BLACK_QUEEN; }

// The rook move that goes with a castling king move.
struct CastlingRook {
  int8_t slot, from, to;
};

constexpr CastlingRook castlingRook(int special) {
  switch (special) {
    case CASTLE_WHITE_KING: return {WHITE_KING_ROOK_SLOT, H1, F1};
    case CASTLE_WHITE_QUEEN: return {WHITE_QUEEN_ROOK_SLOT, A1, D1};
    case CASTLE_BLACK_KING: return {BLACK_KING_ROOK_SLOT, H8, F8};
    default: return {BLACK_QUEEN_ROOK_SLOT, A8, D8};
  }
}

}  // namespace board
