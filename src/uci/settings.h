// Settings that the protocol writes (the go parameters and the options) and the clock settings
// of the engine's turn, with their start values.
#pragma once

#include <cstdint>

namespace uci {

// Start values.
constexpr double START_CLOCK_TIME = 60.0;      // seconds on each side's clock
constexpr double START_MOVETIME = 15.0;        // seconds
constexpr int32_t START_GO_NODES = 300000;
constexpr double START_CREDIT = 1.0;           // seconds, for the opponent's and the engine's move
constexpr int32_t START_NPS_ESTIMATE = 500000;
constexpr int8_t START_SIDE_DEPTH_REF = 6;

// --- go parameters (per-side arrays: 0 black, 1 white) ---
extern double clockTime[2];     // seconds on each clock, whole seconds from wtime/btime
extern int16_t increment[2];    // Fischer increment, whole seconds
extern double goMovetime;       // seconds, whole from movetime
extern int32_t goNodes;         // node budget of go nodes
extern int8_t goDepth;
extern int8_t goMate;
extern int16_t goMovestogo;
// The clocks and movetime in milliseconds as the GUI sent them, for the hard time guard.
extern int32_t clockMs[2];
extern int32_t movetimeMs;

// Which limit the next search obeys; a go without parameters keeps the previous ones.
extern uint8_t goInfinite;
extern uint8_t goClock;         // time-limited search
extern uint8_t goUseClock;      // the time comes from the clocks, not from movetime
extern uint8_t goMovetimeFlag;
extern uint8_t goNodesFlag;
extern uint8_t goMovestogoFlag;
extern uint8_t goDepthFlag;
extern uint8_t goMateFlag;

// --- Options ---
extern uint8_t ponderOption;    // Ponder
extern uint8_t reserve5s;       // Reserve_five_seconds_for_input
extern uint8_t soundOption;     // the unannounced Sound: bell before bestmove

// --- Clock settings of the engine's turn ---
extern double kbdCredit;        // seconds credited for entering the opponent's move
extern double moveCredit;       // seconds credited for playing the engine's move
extern double usedTime[2];      // seconds charged so far per side
extern double allotTime[2];     // seconds allotted to the current move per side
extern int32_t npsEst;          // nodes per second used to turn time into nodes
extern int16_t depthAverage[2]; // running average of the depth reached, tenths of a ply
extern int8_t sideDepthRef[2];  // reference depth of each side's searches

// True when the go asks for a search that only "stop" ends: infinite, without depth or mate.
bool searchUntilStop();

// Gives every setting above its start value (0 where none is listed), except clockTime and
// depthAverage.
void giveStartValues();

// Puts START_CLOCK_TIME on both clocks, in seconds and in milliseconds (a per-game default of
// the start-up).
void setStartClocks();

// Derives depthAverage from the clocks: each side in turn, black first, writes both entries,
// so both end with white's value.
void setStartDepthAverage();

}  // namespace uci
