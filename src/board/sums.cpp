// The sums of a ply record rebuilt from the pieces, and the check of the kept sums against them.
#include <cstdlib>

#include "base/output.h"
#include "board/game.h"
#include "board/sums.h"

namespace board {

namespace {

// The sums a ply record keeps incrementally; 8-bit sums wrap as in the record.
struct Sums {
  int32_t materiel = 0;
  int8_t mob = 0;
  int8_t force[2] = {0, 0};
  int8_t promo[2] = {0, 0};
  int8_t promoThreat[2] = {0, 0};
  int8_t developpement = 0;
  int8_t tower = 0;
  int32_t position = 0;
  int32_t pieces[2] = {0, 0};
  int32_t pawns[2] = {0, 0};
  int32_t queens[2] = {0, 0};
  int32_t rooks[2] = {0, 0};
};

// Narrows after each addition as an int8_t field does, so 127 + 1 gives -128 on both sides of the
// comparison.
int8_t wrap(int value) { return int8_t(value); }

// Walks all slots, skipping captured pieces by their letter 0. Kings count in materiel, where two
// living ones cancel out, but in none of the per-side material sums.
Sums recompute() {
  Sums sums;
  for (const PieceEntry& piece : pieceList) {
    if (piece.letter == 0) continue;
    const int s = piece.side;
    const int c = piece.colour;
    sums.materiel += piece.value;
    // The list holds the value times colour; the per-side sums are unsigned amounts.
    const int32_t value = std::abs(piece.value);
    if (piece.letter == PAWN) {
      sums.pawns[s] += value;
    } else if (piece.letter != KING) {
      sums.pieces[s] += value;
      if (piece.letter == QUEEN) sums.queens[s] += value;
      if (piece.letter == ROOK) sums.rooks[s] += value;
    }
    const PieceActivity* activity = piece.activity;
    if (activity == nullptr) continue;   // never examined: only its material counts
    // pst and development are added as they stand, so they must already carry the colour's sign;
    // mobility and tower get it here from c. The per-side terms need no sign.
    sums.position += activity->pst;
    sums.mob = wrap(sums.mob + activity->mobility * c);
    sums.developpement = wrap(sums.developpement + activity->development);
    sums.tower = wrap(sums.tower + activity->tower * c);
    sums.force[s] = wrap(sums.force[s] + activity->force);
    sums.promo[s] = wrap(sums.promo[s] + activity->promo);
    sums.promoThreat[s] = wrap(sums.promoThreat[s] + activity->promoThreat);
  }
  return sums;
}

// Development is kept only in phase 0 and while both queens are on the board.
bool developmentKept(const PlyRecord& record) {
  return record.phase == PHASE_OPENING && record.queenLost[BLACK] == 0 &&
         record.queenLost[WHITE] == 0;
}

// Reads the record's phase and queenLost but writes neither, so both must be current before the
// call. Outside the development condition the old E_developpement stays in place.
void store(PlyRecord& record, const Sums& sums) {
  record.E_materiel = sums.materiel;
  record.E_mob = sums.mob;
  record.E_tower = sums.tower;
  record.E_position = sums.position;
  if (developmentKept(record)) record.E_developpement = sums.developpement;
  for (int s = BLACK; s <= WHITE; ++s) {
    record.E_force[s] = sums.force[s];
    record.E_promo[s] = sums.promo[s];
    record.E_menace_promo[s] = sums.promoThreat[s];
    record.E_materiel_pieces[s] = sums.pieces[s];
    record.E_materiel_pions[s] = sums.pawns[s];
    record.E_materiel_dames[s] = sums.queens[s];
    record.E_materiel_tours[s] = sums.rooks[s];
  }
}

// The deepest plies generate no moves, so their activity records are not rebuilt.
bool sumsRebuildable(int8_t levelMax) { return searchPly < levelMax - 1; }

template <typename T>
bool pairDiffers(const T kept[2], const T fresh[2]) {
  return kept[BLACK] != fresh[BLACK] || kept[WHITE] != fresh[WHITE];
}

void report(bool differs, const char* message) {
  if (differs) base::errorWithValue(message, gamePlyOfNode());
}

}  // namespace

// Pawns and kings do not count. Rook against rook totals 100000 and is an ending, rook and knight
// each 164000 and a middle game. The bare case is tested first, since its sum of 0 would otherwise
// pass as an ending.
void updatePhase(PlyRecord& record) {
  const int32_t white = record.E_materiel_pieces[WHITE];
  const int32_t black = record.E_materiel_pieces[BLACK];
  if (white == 0 && black == 0) {
    record.phase = PHASE_PAWNS_ONLY;
    return;
  }
  const int32_t sum = white + black;
  if (sum >= OPENING_MATERIAL) record.phase = PHASE_OPENING;
  else if (sum <= ENDING_MATERIAL) record.phase = PHASE_ENDING;
  else record.phase = PHASE_MIDDLE;
}

void resyncEvalTerms(int8_t ply, int8_t levelMax) {
  // The limit is tested on searchPly, not on the ply argument: with levelMax 6, search ply 4 is
  // rebuilt and 5 is left alone. ALL_PLIES puts the limit at 126, beyond MAX_SEARCH_PLY.
  if (!sumsRebuildable(levelMax)) return;
  // A negative ply stands for the game position's record 0.
  store(plyRecords[ply < 0 ? 0 : ply], recompute());
}

void checkEvalTerms(int8_t ply, bool repair, int8_t levelMax) {
  if (!sumsRebuildable(levelMax)) return;
  PlyRecord& record = plyRecords[ply < 0 ? 0 : ply];
  const Sums fresh = recompute();
  report(record.E_mob != fresh.mob, "\nErreur E_mob en : %d");
  report(record.E_tower != fresh.tower, "\nErreur E_tower en : %d");
  // Compared under the same condition as store writes it; otherwise a value left from an earlier
  // phase would be reported as a difference.
  report(developmentKept(record) && record.E_developpement != fresh.developpement,
         "\nErreur E_developpement en : %d");
  report(record.E_position != fresh.position, "\nErreur E_position en : %d");
  report(pairDiffers(record.E_force, fresh.force), "\nErreur E_force en : %d");
  report(pairDiffers(record.E_promo, fresh.promo), "\nErreur E_promo en : %d");
  report(pairDiffers(record.E_menace_promo, fresh.promoThreat), "\nErreur E_menace promo en : %d");
  report(record.E_materiel != fresh.materiel, "\nErreur E_materiel en : %d");
  report(pairDiffers(record.E_materiel_pieces, fresh.pieces), "\nErreur E_materiel_pieces en : %d");
  report(pairDiffers(record.E_materiel_pions, fresh.pawns), "\nErreur E_materiel_pions en : %d");
  report(pairDiffers(record.E_materiel_dames, fresh.queens), "\nErreur E_materiel_dames en : %d");
  report(pairDiffers(record.E_materiel_tours, fresh.rooks), "\nErreur E_materiel_tours en : %d");
  // Comes after the comparisons, which need the kept values. It overwrites all the sums, not just
  // those that differed, and leaves the phase and pawnScore alone.
  if (repair) store(record, fresh);
}

}  // namespace board
