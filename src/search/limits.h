// The search limits: the limits of a go as the GUI sent them, and the checks that every node
// makes against the node budget, the GUI's stop, the node cap and the real clock.
#pragma once

#include <cstdint>

namespace search {

// A node limit no search reaches, with room left for the sums made on limits.
constexpr int64_t NO_NODE_LIMIT = INT64_MAX / 4;
constexpr int32_t START_CLOCK_MS = 60000;      // each side's clock before any go gives one
constexpr int32_t START_MOVETIME_MS = 15000;   // a go without parameters before any go gave some
// The longest mate a search can find: the mating side's n moves and the n - 1 replies must fit
// in the deepest iteration.
constexpr int8_t MAX_MATE_MOVES = 19;
constexpr int SEARCHMOVES_MAX = 256;   // searchmoves texts kept from one go line; more are dropped
constexpr int SEARCHMOVE_CHARS = 8;    // a text with its terminating zero, cut to fit

// The limits of one go, in the GUI's units (milliseconds, nodes, plies, moves); a flag says
// which were given. Every limit given applies and the first reached ends the search; infinite
// holds the answer until "stop". The go parser fills a value, and the search reads it.
struct Limits {
  uint8_t clockGiven;        // wtime or btime: the move's time comes from the clocks
  int32_t timeMs[2];         // per side, 0 black, 1 white
  int32_t incrementMs[2];
  int32_t movestogo;         // 0 when not given
  uint8_t movetimeGiven;
  int32_t movetimeMs;
  uint8_t nodesGiven;
  int64_t nodes;
  uint8_t depthGiven;
  int8_t depth;              // within 1 and levelMax
  uint8_t mateGiven;
  int8_t mate;               // moves, within 1 and MAX_MATE_MOVES
  uint8_t infinite;
  // searchmoves: the root moves' texts as the GUI sent them, lower case; for this go only.
  int16_t searchmovesCount;
  char searchmoves[SEARCHMOVES_MAX][SEARCHMOVE_CHARS];
};

// The limits of the next or running search; the go parser replaces them whole with those of a
// go that gives any (a go without parameters keeps them).
extern Limits limits;

// The start value: movetime START_MOVETIME_MS, both clocks at START_CLOCK_MS (not in use).
Limits startLimits();

// True when only "stop" lets the search answer: go infinite.
bool untilStop(const Limits& l);

// True when the move has a node budget, with its end-of-pass rules: under a clock or go nodes.
// go movetime has none: it is searched to its end, by the clock guard.
bool hasBudget(const Limits& l);

// The restart after a first iteration's overrun gets this share of the budget more.
constexpr int64_t OVERRUN_SHARE = 4;

// May set abortSearch (and stopCmd with a longer node limit when it grants the extension).
void limitCheck();

// May set abortSearch when the clock shows the allotment badly overrun.
void realTimeCheck();

}  // namespace search
