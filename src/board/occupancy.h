// The set of occupied squares, a mirror of the board's occupants kept by make and unmake, and
// the ray lookup it serves: the first occupied square along a king direction without a walk
// over the empty squares before it.
#pragma once

#include <bit>
#include <cstdint>

#include "board/state.h"

namespace board {

// The lowest and the highest bit of a set, 0 for an empty set: a ray's first piece on a rising
// and on a falling step. The highest needs no branch, since set | 1 has a bit wherever set has.
constexpr uint64_t lowestBit(uint64_t set) { return set & (0 - set); }
constexpr uint64_t highestBit(uint64_t set) { return uint64_t(1) << (63 ^ std::countl_zero(set | 1)) & set; }

// Square number of each bit of a 64-bit square set, from a table: one load where the arithmetic
// took five instructions on every walk over a set's bits.
struct SquaresOfBits {
  int8_t of[64];
};

constexpr SquaresOfBits makeSquaresOfBits() {
  SquaresOfBits table{};
  for (int bit = 0; bit < 64; ++bit) table.of[bit] = int8_t(10 * (bit / 8 + 1) + bit % 8 + 1);
  return table;
}

inline constexpr SquaresOfBits SQUARES_OF_BITS = makeSquaresOfBits();

constexpr int8_t squareOfBit(int bit) { return SQUARES_OF_BITS.of[bit]; }

namespace rays {

constexpr int STEP_RANGE = 23;  // steps -11..+11
constexpr int NO_DIRECTION = -1;
// The king steps in the order of the board's king directions.
constexpr int8_t KING_STEPS[DIRECTION_SLOTS] = {1, -1, 11, -11, 10, -10, 9, -9};
// The knight jumps in the order of the board's knight offsets.
constexpr int KNIGHT_JUMPS = 8;
constexpr int8_t KNIGHT_STEPS[KNIGHT_JUMPS] = {12, 21, 19, 8, -12, -21, -19, -8};

constexpr bool onBoard(int s) { return s >= FIRST_SQUARE && s <= LAST_SQUARE && s % 10 != 0 && s % 10 != 9; }

// The set bit of a playable square, 0 for any other number.
constexpr uint64_t bitOfSquare(int s) { return onBoard(s) ? uint64_t(1) << (s - 2 * (s / 10) - 9) : 0; }

// Index 0..7 of each king step, NO_DIRECTION for other numbers.
struct DirectionIndex {
  int8_t of[STEP_RANGE];
};

constexpr DirectionIndex makeDirectionIndex() {
  DirectionIndex table{};
  for (int8_t& index : table.of) index = NO_DIRECTION;
  for (int k = 0; k < DIRECTION_SLOTS; ++k) table.of[KING_STEPS[k] + 11] = int8_t(k);
  return table;
}

constexpr DirectionIndex DIRECTION_INDEX = makeDirectionIndex();

// The direction indices by name: up is a rank up (+1), right a file to the right (+10).
constexpr int UP = 0, DOWN = 1, UP_RIGHT = 2, DOWN_LEFT = 3, RIGHT = 4, LEFT = 5, DOWN_RIGHT = 6, UP_LEFT = 7;

// Per bit and direction the squares beyond the bit in that step, up to the board's edge.
struct RayMasks {
  uint64_t beyond[64][DIRECTION_SLOTS];
};

constexpr RayMasks makeRayMasks() {
  RayMasks table{};
  for (int bit = 0; bit < 64; ++bit) {
    for (int k = 0; k < DIRECTION_SLOTS; ++k) {
      uint64_t mask = 0;
      for (int s = squareOfBit(bit) + KING_STEPS[k]; onBoard(s); s += KING_STEPS[k]) mask |= bitOfSquare(s);
      table.beyond[bit][k] = mask;
    }
  }
  return table;
}

inline constexpr RayMasks RAY_MASKS = makeRayMasks();

// Per bit every square a rook's and a bishop's lines reach from it on an empty board.
struct LineMasks {
  uint64_t straight[64];
  uint64_t diagonal[64];
};

constexpr LineMasks makeLineMasks() {
  LineMasks table{};
  for (int bit = 0; bit < 64; ++bit) {
    const uint64_t* ray = RAY_MASKS.beyond[bit];
    table.straight[bit] = ray[UP] | ray[DOWN] | ray[RIGHT] | ray[LEFT];
    table.diagonal[bit] = ray[UP_RIGHT] | ray[DOWN_LEFT] | ray[DOWN_RIGHT] | ray[UP_LEFT];
  }
  return table;
}

inline constexpr LineMasks LINE_MASKS = makeLineMasks();

// The king step from one bit's square towards another's, 0 when the two share no line (or are
// one square). Indexed by the differences of files and of ranks, so that the table stays in a
// few cache lines.
struct LineSteps {
  int8_t step[15][15];
};

constexpr LineSteps makeLineSteps() {
  LineSteps table{};
  for (int df = -7; df <= 7; ++df) {
    for (int dr = -7; dr <= 7; ++dr) {
      const int fileDistance = df < 0 ? -df : df;
      const int rankDistance = dr < 0 ? -dr : dr;
      if ((df == 0 && dr == 0) || (df != 0 && dr != 0 && fileDistance != rankDistance)) continue;
      const int distance = fileDistance > rankDistance ? fileDistance : rankDistance;
      table.step[df + 7][dr + 7] = int8_t((10 * df + dr) / distance);
    }
  }
  return table;
}

inline constexpr LineSteps LINE_STEPS = makeLineSteps();

// The step from the square of bit `from` towards that of bit `to`.
constexpr int8_t lineStepOfBits(int to, int from) { return LINE_STEPS.step[(to >> 3) - (from >> 3) + 7][(to & 7) - (from & 7) + 7]; }

// Per pair of bits the index of the king step from the first towards the second, NO_DIRECTION
// when they share no line: one load where the step and its index took a dozen instructions. A
// row is one cache line, so that the rows of the two kings, asked at every refresh, stay cached.
struct alignas(64) LineDirections {
  int8_t of[64][64];
};

constexpr LineDirections makeLineDirections() {
  LineDirections table{};
  for (int from = 0; from < 64; ++from) {
    for (int to = 0; to < 64; ++to) table.of[from][to] = DIRECTION_INDEX.of[lineStepOfBits(to, from) + 11];
  }
  return table;
}

inline constexpr LineDirections LINE_DIRECTIONS = makeLineDirections();

// Per bit the squares a knight jump or a king step away, per side index the squares from
// which a pawn of the other side takes on the bit (for White to move: bit + 11 and bit - 9 in
// square numbers; for Black: bit - 11 and bit + 9), and per side index the squares from which
// a pawn of that side steps onto the bit: one step back, two when that is its starting rank.
struct StepMasks {
  uint64_t knight[64];
  uint64_t king[64];
  uint64_t enemyPawn[2][64];
  uint64_t ownPawnPush[2][64];
};

constexpr StepMasks makeStepMasks() {
  StepMasks table{};
  for (int bit = 0; bit < 64; ++bit) {
    const int s = squareOfBit(bit);
    for (const int8_t jump : KNIGHT_STEPS) table.knight[bit] |= bitOfSquare(s + jump);
    for (const int8_t step : KING_STEPS) table.king[bit] |= bitOfSquare(s + step);
    table.enemyPawn[WHITE][bit] = bitOfSquare(s + 11) | bitOfSquare(s - 9);
    table.enemyPawn[BLACK][bit] = bitOfSquare(s - 11) | bitOfSquare(s + 9);
    constexpr int WHITE_START_RANK = 2, BLACK_START_RANK = 7;
    table.ownPawnPush[WHITE][bit] = bitOfSquare(s - 1) | (s % 10 - 2 == WHITE_START_RANK ? bitOfSquare(s - 2) : 0);
    table.ownPawnPush[BLACK][bit] = bitOfSquare(s + 1) | (s % 10 + 2 == BLACK_START_RANK ? bitOfSquare(s + 2) : 0);
  }
  return table;
}

inline constexpr StepMasks STEP_MASKS = makeStepMasks();

}  // namespace rays

// Index of each piece letter in the per-type sets.
constexpr int SET_PAWN = 0, SET_KNIGHT = 1, SET_BISHOP = 2, SET_ROOK = 3, SET_QUEEN = 4, SET_KING = 5;
constexpr int PIECE_TYPES = 6;

// The set of every letter, any other byte reading as the king's: one load instead of a switch
// on every make and unmake.
struct LetterSets {
  int8_t of[256];
};

constexpr LetterSets makeLetterSets() {
  LetterSets table{};
  for (int8_t& set : table.of) set = SET_KING;
  table.of[PAWN] = SET_PAWN;
  table.of[KNIGHT] = SET_KNIGHT;
  table.of[BISHOP] = SET_BISHOP;
  table.of[ROOK] = SET_ROOK;
  table.of[QUEEN] = SET_QUEEN;
  return table;
}

inline constexpr LetterSets LETTER_SETS = makeLetterSets();

constexpr int setOfLetter(uint8_t letter) { return LETTER_SETS.of[letter]; }

// Bit of every occupied playable square, and the same per side index and piece type.
extern uint64_t occupied;
extern uint64_t pieceSets[2][PIECE_TYPES];

// Recomputes the sets from the board (after a set-up); whether they match it (the test build
// checks the mirror with it).
void resetOccupancy();
bool occupancyMatchesBoard();

// Takes the square's occupant out of the sets, before the square changes.
inline void leaveSets(int8_t square) {
  const SquareRecord& record = board[square];
  if (record.occupant == 0) return;
  const uint64_t bit = uint64_t(1) << record.bit;
  occupied &= ~bit;
  pieceSets[record.side][setOfLetter(record.occupant)] &= ~bit;
}

// Puts the square's occupant into the sets, after the square has changed.
inline void enterSets(int8_t square) {
  const SquareRecord& record = board[square];
  if (record.occupant == 0) return;
  const uint64_t bit = uint64_t(1) << record.bit;
  occupied |= bit;
  pieceSets[record.side][setOfLetter(record.occupant)] |= bit;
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
