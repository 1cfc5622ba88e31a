// Move ordering of the full-width search: the stages that hand a node its moves one by one with
// a class, the candidate table they build, the killer slots and the threat data of a node.
#pragma once

#include <cstdint>

#include "board/state.h"
#include "search/node.h"
#include "search/state.h"

namespace search {

// Move classes the ordering gives (a candidate's `order`); lower is more promising.
constexpr int8_t CLASS_WINNING_CAPTURE = 0;
constexpr int8_t CLASS_GOOD = 2;              // hint, remembered, killer, recapture, the node's best
constexpr int8_t CLASS_THREAT_REPLY = 3;
constexpr int8_t CLASS_LISTED = 8;
constexpr int8_t CLASS_QUIET = 9;
constexpr int8_t CLASS_DOUBTFUL = 10;
constexpr int8_t CLASS_BAD = 12;

// True when the record takes a piece (en passant included).
bool isCapture(const board::MoveRecord& move);

// Whether the candidate's move gives check, computed once per candidate.
bool candidateGivesCheck(CandidateEntry& entry);

// Starts a pass of the node's move ordering. A repeated pass over a complete table walks it in
// the previous pass's order; any other pass restarts the stages (and the table when it was
// left incomplete).
void startOrdering(FullWidthNode& node, bool repeated);

// Returns the index of the next candidate to search and sets its class, or NO_ENTRY when the
// node has no move left in this pass.
int8_t nextMove(FullWidthNode& node, int8_t& moveClass);

// Runs the threat evaluation over the opponent's pieces once per node: fills threatTargets of
// the ply and keeps the most valuable lost piece in the node.
void evaluateThreats(FullWidthNode& node);

// Enters the move that caused a cut-off into the ply's killer slots.
void recordKiller(int8_t ply, board::MoveRecord* move);

}  // namespace search
