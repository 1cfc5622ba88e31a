// The repetition test over the game history and the moves of the current search line.
#pragma once

#include <cstdint>

#include "board/game.h"
#include "board/state.h"

namespace search {

// Fewer plies than this since the last irreversible move cannot repeat a position.
constexpr int MIN_REPEAT_PLIES = 4;

// repetition's walk over the history, for a line long enough to repeat.
uint8_t scanRepetition(int16_t lastIrr);

// Whether the position after the newest history entry repeats one since the game ply lastIrr
// of the last irreversible move: 3 a draw by repetition (a third occurrence with the game's
// own), 2 a second occurrence within the search line, 1 a position of the game seen again in
// the line, 0 none. Marks the occurrences in the entries' repeatMark. Most nodes lie too few
// plies after the last irreversible move, and are answered here without a call.
inline uint8_t repetition(int16_t lastIrr) {
  if (board::searchPly - lastIrr + board::gamePly < MIN_REPEAT_PLIES) return 0;
  return scanRepetition(lastIrr);
}

}  // namespace search
