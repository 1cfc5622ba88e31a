#include "search/tactics.h"

#include "search/state.h"

namespace search {

// Placeholders until the tactical tests land.
void initAttackRays() {}
int8_t exchangeEval(const board::MoveRecord&) { return 0; }
int8_t pieceLost(int8_t) { return 0; }
void threatCount(int8_t, int8_t) {}
void threatEval(int8_t, int8_t, uint64_t* out) { *out = 0; }
uint8_t parriesThreat(int8_t, const board::MoveRecord&) { return 0; }
uint8_t knightChecks(int8_t) { return 0; }
uint8_t castlingChecks(const board::MoveRecord&) { return 0; }
uint8_t givesCheck(const board::MoveRecord&) { return 0; }
uint8_t sameMove(const board::MoveRecord&, const board::MoveRecord&) { return 0; }
void kingDistance() {}

}  // namespace search
