// Exchange evaluation on a square, the loss test of a piece, the threat evaluations, the
// threat-parry test, the check tests, move equality and the king distance.
#pragma once

#include <cstdint>

#include "board/state.h"

namespace search {

// 1 when the side to move's move wins material on its destination, -1 when it loses, 0 when
// even (half a pawn either way); leaves the value of the exchange in exchangeValue.
int8_t exchangeEval(const board::MoveRecord& move);

// The verdict of exchangeEval, without the value: it stops as soon as the captures still to come
// cannot change the verdict, and leaves exchangeValue as it was.
int8_t exchangeVerdict(const board::MoveRecord& move);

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

// 1 when a knight on the square attacks the king of the side not to move.
uint8_t knightChecks(int8_t square);

// 1 when the castling move's rook arrives on a line to the enemy king; 0 for any other move.
uint8_t castlingChecks(const board::MoveRecord& move);

// 1 when the side to move's move gives a direct check (from the check masks of searchPly) or
// uncovers one (a move of the ply's discovered-check candidate, a pawn not along the line).
uint8_t givesCheck(const board::MoveRecord& move);

// 1 when both records have the same squares, promotion letter and special code.
uint8_t sameMove(const board::MoveRecord& a, const board::MoveRecord& b);

// Sets eval::kingDistanceRef to the Manhattan distance of the two kings.
void kingDistance();

}  // namespace search
