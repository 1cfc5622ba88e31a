// Static evaluation: one signed score from the incrementally kept sums, White's point of view.
#pragma once

#include <cstdint>
#include <string>

#include "board/state.h"
#include "board/sums.h"
#include "eval/pawn_ending.h"

namespace eval {

// The phases belong to the sums the board keeps.
using board::PHASE_ENDING;
using board::PHASE_MIDDLE;
using board::PHASE_OPENING;
using board::PHASE_PAWNS_ONLY;

// materialDrawCode results.
constexpr int32_t DRAW_NONE = 0;
constexpr int32_t BLACK_CANNOT_WIN = 1;
constexpr int32_t WHITE_CANNOT_WIN = 2;
constexpr int32_t DRAWISH = 3;
constexpr int32_t DEAD_DRAW = 4;


// Weights of the kept sums in the score.
constexpr int32_t POSITION_WEIGHT = 10;          // E_position in phases 0 and 1
constexpr int32_t TOWER_WEIGHT = 20;             // E_tower, in units of E_position
constexpr int32_t ENDING_POSITION_WEIGHT = 5;    // E_position in phase 2
constexpr int32_t MOBILITY_WEIGHT = 250;         // E_mob at full ramp

extern int32_t expectedMaterialGain;   // material the search expects to win from the game position
// Set by the root search while the phase is above 0: 0 at ply 1, at ply 2 the Manhattan distance
// of the two kings (search::kingDistance).
extern int8_t kingDistanceRef;
constexpr int32_t KING_DISTANCE_WEIGHT = 10;   // per square of kingDistanceRef, in the endings

// Every term of one evaluation as evaluate adds them up; terms of other phases stay 0.
struct EvalTerms {
  int8_t phase;
  int16_t nodeGamePly;           // n: game ply of the node, drives the ramps and the castle terms
  int16_t reversiblePlies;       // t: plies since the last capture or pawn move
  int32_t drawCode;              // materialDrawCode (phase 2 only)
  // Sums read from the record.
  int32_t materiel;
  int32_t position;
  int32_t mob;
  int32_t tower;
  int32_t developpement;
  int32_t pawnScore;
  // Terms computed on the spot.
  int32_t castleWhite;
  int32_t castleBlack;
  int32_t development;           // dv, after the engine's own lead is halved
  int32_t developmentRamp;       // fD in percent
  int32_t developmentScaled;     // dvS
  int32_t mobility;              // m, after the reduction for the side behind in development
  int32_t mobilityRamp;          // fM in percent
  int32_t mobilityScaled;        // mS
  int32_t bishopPatterns;
  int32_t pawnSurplus;
  int32_t attackOnWhite;         // aW, <= 0
  int32_t attackOnBlack;         // aB, >= 0
  int32_t kingActivity;          // k2
  int32_t positional;            // P of phases 0 and 1 before the fade and the clamp
  int32_t positionalFinal;       // P after the fade and the clamp
  int32_t endingSum;             // S of phase 2 before the draw scaling
  PawnEndingTerms pawnEnding;    // phase 3
  int32_t total;
};

// Scores the position of the ply's record (negative ply is taken as 0).
int32_t evaluate(int8_t ply);

// Scores like evaluate and keeps every term in terms; both share this one code path.
int32_t evaluateTerms(int8_t ply, EvalTerms& terms);


// Plies between the record's last irreversible move and the node being searched; a FEN's
// halfmove clock counts, its move number does not.
int16_t pliesSinceIrreversible(const board::PlyRecord& record);


int32_t materialDrawCode(const board::PlyRecord& record);
int32_t kingActivity(const board::PlyRecord& record);


// Returns the term-by-term evaluation of the game position as "info string" lines.
std::string evaluationReport();

// Sends evaluationReport to the GUI.
void printEvaluation();

}  // namespace eval
