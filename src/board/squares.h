// Small square and side helpers shared by the board routines.
#pragma once

#include <cstdint>

#include "board/state.h"

namespace board {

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

}  // namespace board
