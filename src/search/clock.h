// The engine's clock: the time the GUI's clocks give, the time allotted to a move, the node
// budget and limit that time buys at the measured speed, the hard guard on the real clock, and
// the time charged after a move. Every computation takes the go's limits as a value, so that
// each can be tried alone.
#pragma once

#include <cstdint>

#include "search/limits.h"

namespace search {

constexpr int32_t MOVES_WITHOUT_MOVESTOGO = 30;   // the clock is shared over this many moves
constexpr double RESERVED_SECONDS = 5.0;          // kept per move pair with Reserve_five_seconds_for_input
constexpr int64_t MIN_NODE_BUDGET = 100000;
constexpr int64_t MIN_SHORT_CLOCK_BUDGET = 1000;  // about a first iteration in a middlegame
constexpr int64_t LIMIT_PERCENT_OF_BUDGET = 110;  // the node limit lies 10 % past the budget
constexpr int64_t SPEED_NODES_ADDED = 385;        // added to the nodes counted when measuring the speed
constexpr int32_t START_NPS_ESTIMATE = 500000;
constexpr double UNMEASURED_MOVE_SECONDS = 1.0;   // charged when the clock saw no time pass

// Move_overhead: what each move costs on the GUI's clock beyond the search, for the GUI, the
// pipes and the operating system. Under go movetime 1000 the match runner counted 991 ms a move
// (median; 995 for nine moves in ten, 1008 at most, on a loaded machine) against the engine's
// own 990: the default leaves room for a slower GUI or a busier machine.
constexpr int32_t DEFAULT_MOVE_OVERHEAD_MS = 30;
constexpr int32_t MAX_MOVE_OVERHEAD_MS = 5000;

// The hard guard on the real clock: the move ends by the remaining clock less the larger of
// Move_overhead and CLOCK_MARGIN_PERCENT of that clock, or by movetime less MOVETIME_MARGIN_MS.
constexpr int32_t CLOCK_MARGIN_PERCENT = 5;
constexpr int32_t MOVETIME_MARGIN_MS = 10;

// --- Clock state (per-side arrays: 0 black, 1 white) ---
extern double clockTime[2];     // seconds on each clock, from the last go with a clock, the increment added after each move
extern double increment[2];     // Fischer increment, seconds
extern double allotTime[2];     // seconds allotted to the current move
extern double usedTime[2];      // seconds charged so far
extern int32_t moveOverheadMs;  // the option Move_overhead
extern int32_t npsEst;          // nodes per second that turn time into nodes
extern uint8_t reserve5s;       // the option Reserve_five_seconds_for_input
extern double moveElapsed;      // seconds charged for the last engine move

// Gives the clock state its start values: both clocks at the start clock, nothing used, the
// default overhead, the start speed estimate, no reserve.
void resetClock();

// Takes the clocks and increments of a go that gave a clock.
void takeClocks(const Limits& go);

// Seconds allotted to the side's move at the game ply: its share of the clock (over movestogo,
// or MOVES_WITHOUT_MOVESTOGO moves, with the reserve) less the overhead, at least 0; under
// movetime alone, movetime.
double allotment(const Limits& go, int8_t side, int32_t gamePly);

// Nodes that the allotment buys at npsEst; at least MIN_NODE_BUDGET, or under a clock too
// short to pay for that floor, what the side's share of the clock buys (at least
// MIN_SHORT_CLOCK_BUDGET).
int64_t budgetFor(const Limits& go, int8_t side, double allotSeconds);

// The node count, from `nodesNow`, at which the search stops: 10 % past the budget under a
// clock, and at most the go's nodes on; NO_NODE_LIMIT for none (movetime is the clock guard's).
int64_t nodeLimitFor(const Limits& go, int64_t budget, int64_t nodesNow);

// The node count, from `nodesNow`, that the search never passes: the go's nodes on;
// NO_NODE_LIMIT without go nodes.
int64_t nodeCapFor(const Limits& go, int64_t nodesNow);

// Clock reading by which a search of the side started at `start` must end, 0 for none: from
// the milliseconds the GUI sent for the clock or for movetime.
double deadlineFor(const Limits& go, int8_t side, double start);

// Charges a searched move to the side (`elapsed` seconds and the overhead), with the
// increment, under a clock; other searches leave the side's clock and used time at 0. The
// charge stays in moveElapsed.
void chargeAfterSearch(const Limits& go, int8_t side, double elapsed);

// Charges the move confirmed by ponderhit: the seconds since the go ponder.
void chargeAfterPonderhit(int8_t side, double elapsed);

// Charges the opponent the overhead of its move, when the stored ponder result answers it.
void chargeOpponentMove(int8_t opponent);

// The speed of a search of `searched` nodes in `seconds` becomes the estimate; a search that
// took no measurable time teaches nothing. True when the estimate changed.
bool measureSpeed(int64_t searched, double seconds);

}  // namespace search
