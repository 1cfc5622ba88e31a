// What the other folders see of the search: the node count and limits, the flags that stop it,
// the turn's results, the clock readings of the turn, what the engine is doing, and the hook
// through which a running search reads the input. The search's own arrays and tables are in
// search/state.h, private to src/search.
#pragma once

#include <cstdint>

#include "board/state.h"

namespace search {

constexpr int8_t DEFAULT_LEVEL_MAX = 38;
constexpr int LINE_LENGTH = 44;

// Move kinds of search moves: 'C' made by the interior search, 'B' by the full-width search.
constexpr uint8_t KIND_INTERIOR = 'C';

// Result codes of a turn.
constexpr int8_t RESULT_MOVE = 0;
constexpr int8_t RESULT_WHITE_MATES = 1;       // the move gives mate
constexpr int8_t RESULT_BLACK_MATES = 2;
constexpr int8_t RESULT_WHITE_HAS_MATED = 3;   // the side to move is mated: no move to play
constexpr int8_t RESULT_BLACK_HAS_MATED = 4;
constexpr int8_t RESULT_STALEMATE = 5;
constexpr int8_t RESULT_REPETITION = 6;
constexpr int8_t RESULT_FIFTY_MOVES = 7;

// True for the codes of a move that gives mate.
constexpr bool givesMate(int8_t result) { return result == RESULT_WHITE_MATES || result == RESULT_BLACK_MATES; }

// --- Node counting, limits and stop flags ---
extern int64_t nodes;          // 64-bit: a long analysis passes 2^31 nodes
extern int64_t nodesAtStart;
extern int64_t nodeLimit;
extern int64_t startNodeLimit;   // nodeLimit when the driver started the search
extern int64_t nodeCap;          // node count the search never passes (go nodes); NO_NODE_LIMIT for none
extern int64_t nodeBudget;       // nodes the engine's move may use, at least 100000
extern uint8_t npsMeasured;      // 1 once npsEst holds a measured speed
extern uint8_t stopCmd;
extern uint8_t abortSearch;
extern uint8_t ponderStop;
extern uint8_t ponderhit;
extern uint8_t pondering;
extern int8_t levelMax;
extern uint8_t stopReceived;    // the GUI's "stop" arrived during this search (set by the parser)
extern double hardDeadline;     // clock reading (seconds) by which the search must end; 0 none
extern int8_t nullMode;         // 1 or 2 inside a null-move line, 0 outside any (keys tell them apart)

// Depth statistics of the searches, per side index: running average of the depth reached
// (tenths of a ply) and the reference depth of the side's searches; set from the clocks at a
// go (uci) and by every root search.
extern int16_t depthAverage[2];
extern int8_t sideDepthRef[2];

// --- Results of a turn ---
// The best line of the last completed iteration: entry 0 is the move to play, entry 1 the
// expected reply.
extern board::MoveEntry bestLine[LINE_LENGTH];
extern board::MoveEntry& bestMove;
extern board::MoveEntry& ponderMove;
extern int32_t referenceScore;
extern int32_t lastScore;
extern int32_t prevIterScore;
extern int8_t searchResult;

// Clock readings of the turn, in seconds.
extern double moveStart;
extern double timeStart;
extern double searchStart;
extern double timeNow;

// What the engine is doing, as where and what report it.
constexpr int STATUS_TEXT_SIZE = 28;   // with its terminating zero
constexpr const char* STATUS_WAITING = "Waiting ....";
constexpr const char* STATUS_PONDER_WAIT = "Waiting permanent-brain uci";
extern char statusText[STATUS_TEXT_SIZE];

// Sets statusText, cut to its size.
void setStatus(const char* text);

// Clock reading when the line of the go arrived (set by the parser); 0 once its turn used it.
extern double goArrival;

// Takes and dispatches a waiting input line from inside a search, every POLL_INTERVAL nodes;
// start-up points it at the parser's poll. Null (no input is read) until then.
extern void (*pollInput)();

// Calls pollInput when it is set.
inline void pollForInput() {
  if (pollInput != nullptr) pollInput();
}

// Gives everything this header declares its start value, as a fresh process has it: no search
// running or asked to stop, nothing counted, no results, status STATUS_WAITING; the input hook
// stays. Start-up and the tests' fixtures start from it.
void resetControl();

// Clears the selective-line flags (every set-up does).
void resetSelectiveFlags();

// Points every per-ply move slot and line entry at the empty move record and sets the root's
// window to its start value; start-up calls it once.
void initSearchTables();

// Sets the material score of the game position seen from the mover at ply 0 or 1, as the
// searches' gain tests read it.
void setPlyMaterial(int ply, int32_t material);

}  // namespace search
