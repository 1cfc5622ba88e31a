// The position key's tables: Park and Miller's minimal standard generator behind a Bays-Durham
// shuffle, the key tables drawn from it in a fixed order, and the piece keys that make and
// unmake keep in pieceKey. The keys belong to the board, which keeps them incrementally; the
// transposition and pawn tables that use them are hash's.
#pragma once

#include <cstdint>

#include "board/state.h"

namespace board {

constexpr int HALF_KEY_BITS = 32;   // a key is two 32-bit halves; the high one is stored
// The fixed seed of the key tables; being negative, it reinitialises the generator.
constexpr int32_t KEY_SEED = -1712913483;

// Key tables, filled from the fixed seed; all zero before the first sizing.
extern uint64_t pieceKeys[12 * 64];       // pstColumn * 64 + square bit
extern uint64_t sideKeys[2];              // side index of the side to move
extern uint64_t castleKeys[36];           // 6 * castleSum of the side not to move + castleSum of the mover
extern uint64_t epKeys[64];               // epBit of the ply, 0 for none
extern uint64_t nullKeys[3];              // nullMode
extern uint64_t pawnKeys[2 * 64];         // side index * 64 + square bit
extern uint64_t pawnCastleKeys[36];       // 6 * Black's castleSum + White's castleSum
extern uint64_t pawnQueenKeys[4];         // (Black has no queen) + 2 * (White has no queen)
extern uint64_t pawnPhaseKeys[4];         // phase

// The piece key of one piece on its square, and their XOR over every living piece.
inline uint64_t pieceKeyOf(const PieceEntry& piece) { return pieceKeys[piece.pstColumn * 64 + piece.bit]; }
uint64_t piecesKey();

// Advances the seed's generator and returns its next value in (0, 1); a seed <= 0 restarts it.
double uniformRandom(int32_t& seed);

// Returns 1 when the generator's next value is above one half, else 0.
int randomBit(int32_t& seed);

// Fills every key table in its fixed order from KEY_SEED; every call gives the same keys.
void generateKeys();

}  // namespace board
