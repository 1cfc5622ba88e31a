// The search limits that every node checks: the node budget with its one extension, and the
// real-time check used until the engine's speed has been measured.
#pragma once

#include <cstdint>

namespace search {

// The restart after a first iteration's overrun gets this share of the budget more.
constexpr int64_t OVERRUN_SHARE = 4;

// May set abortSearch (and stopCmd with a longer node limit when it grants the extension).
void limitCheck();

// May set abortSearch when the clock shows the allotment badly overrun.
void realTimeCheck();

}  // namespace search
