// The set of occupied squares, a mirror of the board's occupants kept by make and unmake, and
// the ray lookup it serves: the first occupied square along a king direction without a walk
// over the empty squares before it.
#pragma once

#include <bit>
#include <cstdint>

#include "board/state.h"

namespace board {

// Square number of each bit of a 64-bit square set.
constexpr int8_t squareOfBit(int bit) { return int8_t(10 * (bit / 8 + 1) + bit % 8 + 1); }

namespace rays {

constexpr int STEP_RANGE = 23;  // steps -11..+11
constexpr int NO_DIRECTION = -1;

// Index 0..7 of each king step, NO_DIRECTION for other numbers.
struct DirectionIndex {
  int8_t of[STEP_RANGE];
};

constexpr DirectionIndex makeDirectionIndex() {
  constexpr int8_t STEPS[DIRECTION_SLOTS] = {1, -1, 11, -11, 10, -10, 9, -9};
  DirectionIndex table{};
  for (int8_t& index : table.of) index = NO_DIRECTION;
  for (int k = 0; k < DIRECTION_SLOTS; ++k) table.of[STEPS[k] + 11] = int8_t(k);
  return table;
}

constexpr DirectionIndex DIRECTION_INDEX = makeDirectionIndex();

// Per bit and direction the squares beyond the bit in that step, up to the board's edge.
struct RayMasks {
  uint64_t beyond[64][DIRECTION_SLOTS];
};

constexpr RayMasks makeRayMasks() {
  constexpr int8_t STEPS[DIRECTION_SLOTS] = {1, -1, 11, -11, 10, -10, 9, -9};
  RayMasks table{};
  for (int bit = 0; bit < 64; ++bit) {
    for (int k = 0; k < DIRECTION_SLOTS; ++k) {
      uint64_t mask = 0;
      for (int s = squareOfBit(bit) + STEPS[k];; s += STEPS[k]) {
        if (s < FIRST_SQUARE || s > LAST_SQUARE || s % 10 == 0 || s % 10 == 9) break;
        mask |= uint64_t(1) << (s - 2 * (s / 10) - 9);
      }
      table.beyond[bit][k] = mask;
    }
  }
  return table;
}

inline constexpr RayMasks RAY_MASKS = makeRayMasks();

}  // namespace rays

// Bit of every occupied playable square.
extern uint64_t occupied;

// The bits of the board's occupied squares, computed afresh (the test build checks the mirror).
uint64_t occupancyOfBoard();

// Sets the square's bit from its occupant.
inline void syncOccupancy(int8_t square) {
  const uint64_t bit = uint64_t(1) << board[square].bit;
  if (board[square].occupant != 0)
    occupied |= bit;
  else
    occupied &= ~bit;
}

// The first square in the set met from the playable square in king step d, 0 when the ray
// reaches the board's edge first. Positive steps raise the bit number, negative ones lower it.
inline int8_t firstInSet(int8_t square, int8_t d, uint64_t set) {
  const uint64_t ahead = set & rays::RAY_MASKS.beyond[board[square].bit][rays::DIRECTION_INDEX.of[d + 11]];
  if (ahead == 0) return 0;
  const int bit = d > 0 ? std::countr_zero(ahead) : 63 - std::countl_zero(ahead);
  return squareOfBit(bit);
}

}  // namespace board
