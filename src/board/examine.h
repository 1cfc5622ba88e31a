// Examination of one piece: marks its move records for the ply and fills its activity record.
#pragma once

#include <cstdint>

namespace board {

// A king's exposure looks this far along its diagonals and along its file and rank.
constexpr int EXPOSURE_DIAGONAL_REACH = 2;
constexpr int EXPOSURE_LINE_REACH = 3;

extern int8_t attackedCount;  // entries written so far to the current piece's attacked list

// Examines curPiece at searchPly: marks its usable moves and captures, rebuilds its activity
// record and moves its contribution to the sums of plyRecords[searchPly].
void examinePiece();

// Counts the capture at curMove as a threat of curActivity (force, fork squares, attacked list).
void recordThreat();

}  // namespace board
