// Best lines: copying a child's line, keeping the best line, and replaying a line on the board
// (extended through the transposition table) for the principal variation.
#pragma once

#include <cstdint>

#include "board/state.h"

namespace search {

// pvLines[searchPly] entries 1.. = pvLines[searchPly + 1].
void copyLine();

// bestLine = pvLines[1].
void copyBestLine();

// Replays the line from the position at searchPly 0 or 1 and extends an ending 'p' through the
// table (ending it with 'z'); leaves the position as it found it. Mode 1 takes entry 0 as played.
void replayLine(board::MoveEntry* line, int8_t mode);

}  // namespace search
