// Examination of one piece: marks its move records for the ply and fills its activity record.
#pragma once

#include <cstdint>

#include "board/state.h"

namespace board {

// A king's exposure looks this far along its diagonals and along its file and rank.
constexpr int EXPOSURE_DIAGONAL_REACH = 2;
constexpr int EXPOSURE_LINE_REACH = 3;

// Examines curPiece at searchPly: marks its usable moves and captures, rebuilds its activity
// record and moves its contribution to the sums of plyRecords[searchPly].
void examinePiece();

// Whether the piece's usableRecords are the records a walk of its lists reads as usable: direction
// by direction, a slider's up to its first unusable record, the others' all but the unusable
// ones, none past a terminator or a record another slot marked. The test build checks every
// examination with it.
bool usableRecordsMatchLists(const PieceEntry& piece);

// Asks for the piece's move lists of searchPly and its activity record of that ply ahead of its
// examination, so that the wait for memory overlaps the work before it. Always inlined: GCC
// takes a function that only prefetches for one without effects and drops its calls.
[[gnu::always_inline]] inline void prefetchExamination(const PieceEntry& piece) {
  constexpr int RECORDS_PER_LINE = 4;
  // Cache lines of a list block by kind: pawns, knight, bishop, rook, queen, kings.
  constexpr int8_t BLOCK_LINES[MOVE_KINDS] = {3, 3, 3, 5, 5, 9, 3, 3};
  const MoveRecord* head = listBlock(piece.square, searchPly, piece.kind);
  for (int line = 0; line < BLOCK_LINES[piece.kind]; ++line) __builtin_prefetch(head + line * RECORDS_PER_LINE);
  __builtin_prefetch(&activityPool[piece.slot][searchPly]);
}

}  // namespace board
