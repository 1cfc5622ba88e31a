// The repetition test over the game history and the moves of the current search line.
#pragma once

#include <cstdint>

namespace search {

// Whether the position after the newest history entry repeats one since the game ply lastIrr
// of the last irreversible move: 3 a draw by repetition (a third occurrence with the game's
// own), 2 a second occurrence within the search line, 1 a position of the game seen again in
// the line, 0 none. Marks the occurrences in the entries' repeatMark.
uint8_t repetition(int16_t lastIrr);

}  // namespace search
