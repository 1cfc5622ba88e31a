// Evaluation of positions with kings and pawns only: the race, the KPK rules, rook-pawn draws.
#pragma once

#include <cstdint>

namespace eval {

// KPK codes of one call; 0 means no rule applies.
constexpr int8_t KPK_NONE = 0;
constexpr int8_t KPK_AHEAD_OF_PAWN = 1;
constexpr int8_t KPK_KEY_SQUARE = 2;
constexpr int8_t KPK_SIXTH_RANK = 3;
constexpr int8_t KPK_WON = 4;

constexpr int8_t NO_RACE_WINNER = -1;

// Every term of one pawn-ending evaluation as pawnEndingEval adds them up.
struct PawnEndingTerms {
  int8_t strongSide;        // S: side index of the side treated as the stronger
  int32_t pawnMass;         // pm
  int32_t opposition;       // op
  int8_t raceWinner;        // side index, NO_RACE_WINNER without one
  int32_t race;             // rt
  int32_t passedPair;       // pp
  int8_t kpkCode;           // q
  int32_t kpk;              // kt
  int32_t kingDistance;     // -10 * s * kingDistanceRef
  bool rookPawnDraw;        // the score was replaced by 0
  int32_t total;
};

// Scores the kings-and-pawns position of the ply's record, refreshing its pawn structure.
int32_t pawnEndingEval(int8_t ply);

// Scores like pawnEndingEval and keeps every term in terms.
int32_t pawnEndingTerms(int8_t ply, PawnEndingTerms& terms);

// Tells whether a queen of side on fromSq sees toSq, or else the other side's king, on a free line.
bool queenLineClear(int8_t side, int8_t fromSq, int8_t toSq);

}  // namespace eval
