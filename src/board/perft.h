// Perft: counts the leaf positions of the legal move tree, walking moves as the search does.
#pragma once

#include <cstdint>
#include <string>

#include "board/state.h"

namespace board {

// Leaves counted between two looks of a count's watch, as often as the search polls.
constexpr uint64_t PERFT_POLL_NODES = 65536;

// Asked by a count every PERFT_POLL_NODES leaves; true ends the count.
using PerftWatch = bool (*)();

// Number of legal move sequences of the given depth from the game position.
uint64_t perft(int depth);

// Perft with one line per root move ("e2e4: 20"), then "Nodes searched: N",
// appended to out; returns the total. When the watch ends the count early, the root move cut
// short and the total carry " (incomplete)", and the moves not reached are not listed; every
// move played is taken back either way.
uint64_t perftDivide(int depth, std::string& out, PerftWatch watch = nullptr);

}  // namespace board
