// Re-examination of the pieces a move affects, king-line rescans and the check state of the ply.
#pragma once

#include <cstdint>

#include "board/state.h"

namespace board {

constexpr int KING_LINE_SLOTS = 3;

extern PieceEntry* checker;                      // first piece found giving check, null none
extern PieceEntry* secondChecker;                // a second, different one
extern int8_t checkDir;                          // ray step from the king in check towards its attacker
extern int8_t kingLineDirs[2][KING_LINE_SLOTS];  // per king (0 black, 1 white): rays the move touched

// Re-examines the pieces whose moves a change on the square can affect, after the piece on the
// square itself when examineOccupant is 1; notes the king rays through the square.
void refreshAround(int8_t square, uint8_t examineOccupant);

// Refreshes searchPly after the move of the entry (made with makeMove) and sets its check state.
void refreshMoves(const MoveEntry& entry);

// Re-examines every piece and rescans every king ray of searchPly.
void refreshAll();

}  // namespace board
