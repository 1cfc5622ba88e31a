// The bench, a console command: a fixed list of positions, each searched from cleared tables
// through the search driver under the limits of a go depth; the total of the nodes is the
// search's signature.
#pragma once

#include <cstdint>

#include "search/limits.h"

namespace uci {

constexpr int BENCH_DEPTH = 5;
constexpr int BENCH_HASH_MB = 16;   // the table size the signature is measured with

// The bench positions as FEN texts, BENCH_POSITION_COUNT of them.
extern const char* const BENCH_POSITIONS[];
extern const int BENCH_POSITION_COUNT;

// The limits of the bench: go depth (held within 1 and levelMax), no clock, no node limit.
search::Limits benchLimits(int depth);

// Searches every bench position under the limits, each through the search driver from cleared
// tables, and writes "Bench: N nodes M nps"; returns N. The game position is the start position
// afterwards; the go's limits, the speed estimate, the book switch and the tables' size are as
// before; the tables themselves are empty.
int64_t runBench(const search::Limits& go);

// 1 while the bench runs: it answers no GUI, so the end of input does not cut it short.
extern uint8_t benchRunning;

}  // namespace uci
