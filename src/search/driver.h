// The engine's turn: the time the move may take and the node budget it buys (search/clock.h),
// the book or the search, then the time charged and the speed measured again. Every search goes
// through searchDriver, so that its flags and limits are set up in one place.
#pragma once

#include <cstdint>

#include "board/state.h"

namespace search {

// Forgets what earlier searches left that steers the next one: both hash tables, the best line
// (whose reply is the next root's hint) and the king distance of the last endgame. The next
// search of a position then runs as the first one did.
void forgetEarlierSearches();

// Makes the book's move the turn's result: no reply expected, scores and result code 0.
void takeBookMove(const board::MoveEntry& move);

// The engine's turn for the side to move under the go's limits; returns the result code and
// leaves bestMove, ponderMove, lastScore and prevIterScore set. Under go infinite its caller then
// waits for the GUI's stop (uci::waitForStop).
int8_t engineTurn();

// Book or root search for the game position, with the limits already set; returns the result
// code. An infinite search that ended by itself has not answered yet: the opponent's turn waits
// for the GUI's stop.
int8_t searchDriver();

}  // namespace search
