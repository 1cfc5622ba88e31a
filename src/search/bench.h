// The bench: a fixed list of positions, each searched from cleared tables to a fixed depth
// through the search driver; the total of the nodes is the search's signature.
#pragma once

#include <cstdint>

namespace search {

constexpr int BENCH_DEPTH = 5;
constexpr int BENCH_HASH_MB = 16;   // the table size the signature is measured with

// The bench positions as FEN texts, BENCH_POSITION_COUNT of them.
extern const char* const BENCH_POSITIONS[];
extern const int BENCH_POSITION_COUNT;

// Searches every bench position to the depth and writes "Bench: N nodes M nps"; returns N.
// The game position, the go's limits and the tables' size are as before afterwards; the
// tables themselves are empty.
int64_t runBench(int depth);

// 1 while the bench runs: it answers no GUI, so the end of input does not cut it short.
extern uint8_t benchRunning;

}  // namespace search
