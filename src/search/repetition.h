// The repetition test over the game history and the moves of the current search line.
#pragma once

#include <cstdint>

namespace search {

// 0 no repetition, 1 repeated once within the line, 2 repeated twice within the line,
// 3 a draw by repetition; lastIrr is the game ply of the last irreversible move.
uint8_t repetition(int16_t lastIrr);

}  // namespace search
