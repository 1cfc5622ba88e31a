// The opening book: loading, the legal moves of the game position with their texts, the probe
// and the learning.
#pragma once

#include <cstdint>

namespace records {

// Replays the game on the book board and lists the legal moves of the game position.
void prepareBookMoves();

}  // namespace records
