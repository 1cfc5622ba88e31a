// The engine's turn: the time the move may take, the node budget that time buys at the measured
// speed, the book or the search, then the time charged and the speed measured again. Every
// search goes through searchDriver, so that its flags and limits are set up in one place.
#pragma once

#include <cstdint>

#include "board/state.h"

namespace search {

constexpr int64_t MIN_NODE_BUDGET = 100000;
constexpr int64_t MIN_SHORT_CLOCK_BUDGET = 1000;  // about a first iteration in a middlegame
constexpr int32_t MOVES_WITHOUT_MOVESTOGO = 30;   // the clock is shared over this many moves
constexpr double RESERVED_SECONDS = 5.0;         // kept per move pair with Reserve_five_seconds_for_input
constexpr int64_t LIMIT_PERCENT_OF_BUDGET = 110;  // the node limit lies 10 % past the budget
constexpr int64_t SPEED_NODES_ADDED = 385;        // added to the nodes counted when measuring the speed

// The hard guard on the real clock: the move ends by the remaining clock less the larger of
// these margins, or by movetime less MOVETIME_MARGIN_MS.
constexpr int32_t CLOCK_MARGIN_MS = 30;
constexpr int32_t CLOCK_MARGIN_PERCENT = 5;
constexpr int32_t MOVETIME_MARGIN_MS = 10;

// Seconds allotted to the side's move: a share of its clock or movetime, at least both credits.
double allotment(int8_t side);

// Nodes that the allotment buys at npsEst once both credits are taken off; at least
// MIN_NODE_BUDGET, or under a clock or movetime too short to pay for that floor, what the
// side to move's share of the GUI's milliseconds buys (at least MIN_SHORT_CLOCK_BUDGET).
int64_t budgetFor(double allotSeconds);

// The node count at which the search stops: 10 % past the budget under a clock or movetime,
// else goNodes on from the current count.
int64_t nodeLimitFor(int64_t budget);

// Charges the move's time to the side (both credits and the clock's reading since moveStart),
// with the increment, under a clock; other searches leave the side's clock and used time at 0.
void chargeTime(int8_t side);

// Clock reading by which a search of the side started at `start` must end, 0 for none: from
// the milliseconds the GUI sent for the clock or for movetime.
double deadlineFor(int8_t side, double start);

// Forgets what earlier searches left that steers the next one: both hash tables, the best line
// (whose reply is the next root's hint) and the king distance of the last endgame. The next
// search of a position then runs as the first one did.
void forgetEarlierSearches();

// Makes the book's move the turn's result: no reply expected, scores and result code 0.
void takeBookMove(const board::MoveEntry& move);

// The engine's turn for the side to move; returns the result code and leaves bestMove,
// ponderMove, lastScore and prevIterScore set.
int8_t engineTurn();

// Book or root search for the game position, with the limits already set; returns the result
// code. An infinite search that ended by itself has not answered yet: see waitForStop.
int8_t searchDriver();

// Waits, answering isready, until "stop", a new position or go, or the end of input; a search
// under go infinite must not answer before the GUI asks for the move.
void waitForStop();

}  // namespace search
