// Pawn structure: per-file codes, the pawn score and the pawn table that caches it.
#pragma once

#include <cstdint>

#include "board/state.h"

namespace eval {

// Scores the pawn skeleton of searchPly's record, through the pawn table when it exists.
void pawnStructure();

// Full pawn evaluation into the given record, without the table.
void evaluatePawns(board::PlyRecord& record);

uint64_t pawnKey();
bool pawnProbe(uint64_t key);
void pawnStore(uint64_t key);

}  // namespace eval
