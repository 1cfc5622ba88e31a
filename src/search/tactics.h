// Exchange evaluation on a square, the loss test of a piece, the threat evaluations, the
// threat-parry test, the check tests, move equality and the king distance.
#pragma once

#include <cstdint>

#include "board/state.h"

namespace search {

// Fills the sixteen attack rays (offsets, single-step flags); start-up calls it once.
void initAttackRays();

// 1 when the move wins material on its destination, -1 when it loses, 0 when even; leaves
// the exchange's value in exchangeValue.
int8_t exchangeEval(const board::MoveRecord& move);

// -1 when the piece standing on the square is lost to the enemy's attackers, else 0.
int8_t pieceLost(int8_t square);

// Counts the own pawns and pieces that the opponent's pieces in slots first..last attack and
// would win (interior search); fills threatPawns, threatPieces and threatLargest.
void threatCount(int8_t first, int8_t last);

// As threatCount for the full-width search: sets the bit of every lost own slot in *out and
// leaves the most valuable lost piece in threatSquare and threatSlot.
void threatEval(int8_t first, int8_t last, uint64_t* out);

// 1 when the piece the move brings to its destination then attacks the threat square.
uint8_t parriesThreat(int8_t threatSq, const board::MoveRecord& move);

uint8_t knightChecks(int8_t square);
uint8_t castlingChecks(const board::MoveRecord& move);
uint8_t givesCheck(const board::MoveRecord& move);
uint8_t sameMove(const board::MoveRecord& a, const board::MoveRecord& b);

// Sets kingDistanceRef to the Manhattan distance of the two kings.
void kingDistance();

}  // namespace search
