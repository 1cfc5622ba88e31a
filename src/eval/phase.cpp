#include "eval/evaluate.h"

namespace eval {

namespace {
constexpr int32_t OPENING_MATERIAL = 200000;   // both sides' pieces together, phase 0 from here
constexpr int32_t ENDING_MATERIAL = 100000;    // phase 2 up to here
}  // namespace

void updatePhase(board::PlyRecord& record) {
  const int32_t white = record.E_materiel_pieces[board::WHITE];
  const int32_t black = record.E_materiel_pieces[board::BLACK];
  if (white == 0 && black == 0) {
    record.phase = 3;
    return;
  }
  const int32_t sum = white + black;
  if (sum >= OPENING_MATERIAL) record.phase = 0;
  else if (sum <= ENDING_MATERIAL) record.phase = 2;
  else record.phase = 1;
}

}  // namespace eval
