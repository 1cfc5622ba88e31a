// The wait for the GUI's first line and the UCI handshake.
#pragma once

#include <cstdint>

namespace shell {

constexpr double FIRST_LINE_WAIT = 10.0;   // seconds

// Copies a waiting line into the parser's line buffer: 0, or -1 when none.
int8_t takeLine();

// Waits up to FIRST_LINE_WAIT for "uci"; leaves "uci" in the line buffer whatever came.
void waitForFirstLine();

// Announces the engine, its author and its options, then "uciok".
void sendHandshake();

}  // namespace shell
