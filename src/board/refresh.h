// Re-examination of the pieces a move affects, king-line rescans and the check state of the ply.
#pragma once

#include <cstdint>

#include "board/state.h"

namespace board {

extern PieceEntry* checker;        // first piece found giving check, null none
extern PieceEntry* secondChecker;  // a second, different one
extern int8_t checkDir;            // ray step from the king in check towards its attacker
// Per king (0 black, 1 white) the rays the move touched, bit k for rays::KING_STEPS[k]; each is
// rescanned once, when the refresh first meets a changed square on it.
extern uint8_t kingRaysTouched[2];

// Re-examines the pieces whose moves a change on the square can affect, after the piece on the
// square itself when examineOccupant is 1; rescans the king rays through the square that the
// refresh has not rescanned yet.
void refreshAround(int8_t square, uint8_t examineOccupant);

// Refreshes searchPly after the move of the entry (made with makeMove) and sets its check state.
void refreshMoves(const MoveEntry& entry);

// Re-examines every piece and rescans every king ray of searchPly.
void refreshAll();

}  // namespace board
