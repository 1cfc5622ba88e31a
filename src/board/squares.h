// Small square and side helpers shared by the board routines.
#pragma once

#include <cstdint>

#include "board/state.h"

namespace board {

// The 64 squares by name, one file a line.
constexpr int8_t A1 = 11, A2 = 12, A3 = 13, A4 = 14, A5 = 15, A6 = 16, A7 = 17, A8 = 18;
constexpr int8_t B1 = 21, B2 = 22, B3 = 23, B4 = 24, B5 = 25, B6 = 26, B7 = 27, B8 = 28;
constexpr int8_t C1 = 31, C2 = 32, C3 = 33, C4 = 34, C5 = 35, C6 = 36, C7 = 37, C8 = 38;
constexpr int8_t D1 = 41, D2 = 42, D3 = 43, D4 = 44, D5 = 45, D6 = 46, D7 = 47, D8 = 48;
constexpr int8_t E1 = 51, E2 = 52, E3 = 53, E4 = 54, E5 = 55, E6 = 56, E7 = 57, E8 = 58;
constexpr int8_t F1 = 61, F2 = 62, F3 = 63, F4 = 64, F5 = 65, F6 = 66, F7 = 67, F8 = 68;
constexpr int8_t G1 = 71, G2 = 72, G3 = 73, G4 = 74, G5 = 75, G6 = 76, G7 = 77, G8 = 78;
constexpr int8_t H1 = 81, H2 = 82, H3 = 83, H4 = 84, H5 = 85, H6 = 86, H7 = 87, H8 = 88;

// Fixed piece-list slots of the kings and of the rooks that start in the corners.
constexpr int8_t WHITE_QUEEN_ROOK_SLOT = 0;
constexpr int8_t WHITE_KING_SLOT = 8;
constexpr int8_t WHITE_KING_ROOK_SLOT = 14;
constexpr int8_t BLACK_QUEEN_ROOK_SLOT = 17;
constexpr int8_t BLACK_KING_SLOT = 25;
constexpr int8_t BLACK_KING_ROOK_SLOT = 31;

constexpr int FILES = 8;
constexpr int RANKS = 8;
constexpr int FILE_A = 1, FILE_B = 2, FILE_C = 3, FILE_D = 4, FILE_E = 5, FILE_F = 6, FILE_G = 7, FILE_H = 8;
constexpr int RANK_STEP = 1;     // square number step to the next rank, along a file
constexpr int DOUBLE_STEP = 2;   // from and to of a pawn's double step differ by this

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

constexpr bool isCastling(int special) {
  return special >= CASTLE_WHITE_KING && special <= CASTLE_BLACK_QUEEN;
}

// The rook move that goes with a castling king move.
struct CastlingRook {
  int8_t slot, from, to;
};

constexpr CastlingRook castlingRook(int special) {
  switch (special) {
    case CASTLE_WHITE_KING:
      return {WHITE_KING_ROOK_SLOT, H1, F1};
    case CASTLE_WHITE_QUEEN:
      return {WHITE_QUEEN_ROOK_SLOT, A1, D1};
    case CASTLE_BLACK_KING:
      return {BLACK_KING_ROOK_SLOT, H8, F8};
    default:
      return {BLACK_QUEEN_ROOK_SLOT, A8, D8};
  }
}

}  // namespace board
