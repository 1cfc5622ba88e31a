// Settings that the protocol writes (the options) and the depth statistics of each side's
// searches, with their start values. The go's limits are search::limits (search/limits.h), the
// clocks search/clock.h.
#pragma once

#include <cstdint>

namespace uci {

constexpr int8_t START_SIDE_DEPTH_REF = 6;

// --- Options ---
extern uint8_t ponderOption;    // Ponder
extern uint8_t soundOption;     // the unannounced Sound: bell before bestmove

// Gives every setting its start value (0 where none is listed) except depthAverage, and the
// go's limits and the clock theirs.
void giveStartValues();

// Derives depthAverage from the clocks: each side in turn, black first, writes both entries,
// so both end with white's value.
void setStartDepthAverage();

}  // namespace uci
