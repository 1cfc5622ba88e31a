// The evaluation sums that make and unmake keep in the ply record: their phase, their rebuild
// from the pieces' activity records, and the check of the kept sums against that rebuild.
#pragma once

#include <cstdint>

#include "board/state.h"

namespace board {

// Phases, from the piece material.
constexpr int8_t PHASE_OPENING = 0;
constexpr int8_t PHASE_MIDDLE = 1;
constexpr int8_t PHASE_ENDING = 2;
constexpr int8_t PHASE_PAWNS_ONLY = 3;

constexpr int32_t OPENING_MATERIAL = 200000;   // both sides' pieces together, phase 0 from here
constexpr int32_t ENDING_MATERIAL = 100000;    // phase 2 up to here

// Recomputes the record's phase (0..3) from its piece material.
void updatePhase(PlyRecord& record);

// Rebuilds the sums of the ply's record from the piece list and the activity records. Both do
// nothing from ply levelMax - 1 on (the search's deepest plies), whose activity records are not
// rebuilt.
void resyncEvalTerms(int8_t ply, int8_t levelMax);

// Compares the ply's kept sums with a fresh recomputation, reports every difference and,
// in repair mode, stores the recomputed sums.
void checkEvalTerms(int8_t ply, bool repair, int8_t levelMax);

// levelMax of a check outside the search, where every ply's sums are rebuilt.
constexpr int8_t ALL_PLIES = INT8_MAX;

}  // namespace board
