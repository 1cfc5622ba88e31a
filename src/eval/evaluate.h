// Static evaluation: one signed score from the incrementally kept sums, White's point of view.
#pragma once

#include <cstdint>

#include "board/state.h"

namespace eval {

// materialDrawCode results.
constexpr int32_t DRAW_NONE = 0;
constexpr int32_t BLACK_CANNOT_WIN = 1;
constexpr int32_t WHITE_CANNOT_WIN = 2;
constexpr int32_t DRAWISH = 3;
constexpr int32_t DEAD_DRAW = 4;

extern int32_t expectedMaterialGain;   // material the search expects to win from the game position

// Scores the position of the ply's record (negative ply is taken as 0).
int32_t evaluate(int8_t ply);

// Recomputes the record's phase (0..3) from its piece material.
void updatePhase(board::PlyRecord& record);

int32_t materialDrawCode(const board::PlyRecord& record);
int32_t kingActivity(const board::PlyRecord& record);

// Rebuilds the sums of the ply's record from the piece list and the activity records.
void resyncEvalTerms(int8_t ply);

// Compares the ply's kept sums with a fresh recomputation, reports every difference and,
// in repair mode, stores the recomputed sums.
void checkEvalTerms(int8_t ply, bool repair);

}  // namespace eval
