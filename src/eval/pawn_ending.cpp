// King and pawn endings: the pawn race by the rule of the square, the queen-line test, the KPK
// rules and the rook-pawn draws.
#include "eval/pawn_ending.h"

#include <algorithm>
#include <cstdlib>

#include "board/squares.h"
#include "eval/evaluate.h"
#include "eval/pawns.h"

namespace eval {

namespace {

using board::BLACK;
using board::WHITE;

constexpr int NO_RACE = 99;            // race and borderline before any passed pawn is seen
constexpr int MAX_LINE_STEPS = 7;
using board::FILE_A;
using board::FILE_H;
constexpr int ROOK_FILE = 1;           // files counted from the rook pawn's edge
constexpr int KNIGHT_FILE = 2;
constexpr int BISHOP_FILE = 3;
constexpr int RACE_OFFSET = 16;        // rt = (race + 16) * colour * 2000
constexpr int32_t RACE_UNIT = 2000;
constexpr int32_t PAWN_MASS = 20000;   // two pawns or more for the stronger side
constexpr int32_t TWO_PAWNS = 2 * board::PAWN_VALUE;
constexpr int32_t OPPOSITION = 10;
constexpr int32_t PASSED_PAIR = 20000;
constexpr int32_t KPK_SCORE[KPK_WON + 1] = {0, 20000, 20200, 20300, 20400};

struct KingPlace {
  int file;
  int rank;
  int square;
};

int colourOf(int side) { return side == WHITE ? 1 : -1; }

int relativeRank(int side, int rank) { return side == WHITE ? rank : 9 - rank; }

int promotionRank(int side) { return side == WHITE ? 8 : 1; }

KingPlace kingOf(int side) {
  const board::PieceEntry& king = board::pieceList[board::kingIndex[side]];
  return {king.file, king.rank, king.square};
}

bool shareLine(int a, int b, bool rankCounts) {
  if (a == b) return false;
  const int fa = a / 10, ra = a % 10, fb = b / 10, rb = b % 10;
  return fa == fb || (rankCounts && ra == rb) || fa + ra == fb + rb || ra - fa == rb - fb;
}

enum class Walk { REACHED, BLOCKED, EXHAUSTED };

// Walks from one square towards another on a shared line, at most seven steps.
Walk walkLine(int from, int to) {
  const int fileDistance = std::abs(to / 10 - from / 10);
  const int rankDistance = std::abs(to % 10 - from % 10);
  const int step = (to - from) / std::max(fileDistance, rankDistance);
  int square = from;
  for (int i = 0; i < MAX_LINE_STEPS; ++i) {
    square += step;
    if (square == to) return Walk::REACHED;
    if (board::board[square].occupant != 0) return Walk::BLOCKED;
  }
  return Walk::EXHAUSTED;
}

bool passedOn(int side, int file) {
  return file >= FILE_A && file <= FILE_H && fileInfo[side][file].code >= CODE_PASSED;
}

struct Race {
  int length[2] = {NO_RACE, NO_RACE};
  int borderline[2] = {NO_RACE, NO_RACE};
  int8_t promotionSquare[2] = {0, 0};
  bool unstoppable[2] = {false, false};
};

// Step 4: the fastest passed pawn of each side that the other king cannot catch.
Race runRace() {
  Race race;
  for (int t = BLACK; t <= WHITE; ++t) {
    const int other = 1 - t;
    const KingPlace enemy = kingOf(other);
    for (int f = FILE_A; f <= FILE_H; ++f) {
      if (!passedOn(t, f)) continue;
      const int rank = frontPawn[t][f].rank;
      const int pawnDistance = t == WHITE ? 9 - rank : rank;
      // Moves the king needs to stand on the promotion square, plus one as for the pawn.
      int kingDistance =
          std::max(std::abs(enemy.file - f), std::abs(enemy.rank - promotionRank(t))) + 1;
      if (board::sideToMove == other) {
        if (kingDistance - 1 == pawnDistance) {
          race.borderline[t] = std::min(race.borderline[t], pawnDistance);
        }
        --kingDistance;
      }
      if (kingDistance > pawnDistance && pawnDistance < race.length[t]) {
        race.length[t] = pawnDistance;
        race.promotionSquare[t] = int8_t(10 * f + promotionRank(t));
        race.unstoppable[t] = true;
      }
    }
  }
  return race;
}

bool queenSeesOther(const Race& race, int side) {
  return queenLineClear(int8_t(side), race.promotionSquare[side], race.promotionSquare[1 - side]);
}

// Step 5: the side that wins the race, or NO_RACE_WINNER.
int8_t raceWinner(Race& race) {
  if (!race.unstoppable[WHITE] && !race.unstoppable[BLACK]) return NO_RACE_WINNER;
  if (race.unstoppable[WHITE] != race.unstoppable[BLACK]) {
    return race.unstoppable[WHITE] ? WHITE : BLACK;
  }
  for (int side = BLACK; side <= WHITE; ++side) {
    if (race.borderline[side] < race.length[side]) --race.length[side];
  }
  const int d = std::abs(race.length[WHITE] - race.length[BLACK]);
  const int faster = race.length[WHITE] < race.length[BLACK] ? WHITE : BLACK;
  if (d >= 2) return int8_t(faster);
  if (d == 1) {
    return board::sideToMove == faster || queenSeesOther(race, faster) ? int8_t(faster)
                                                                       : NO_RACE_WINNER;
  }
  return queenSeesOther(race, board::sideToMove) ? board::sideToMove : NO_RACE_WINNER;
}

// Step 6.2: the KPK code for the stronger side's lone pawn.
int8_t kpkCode(int strong, bool opposition) {
  const int s = colourOf(strong);
  const KingPlace ks = kingOf(strong);
  const KingPlace kw = kingOf(1 - strong);
  const bool strongAhead = (ks.rank - kw.rank) * s > 0;
  const auto weakGuards = [&](int file) { return strongAhead && std::abs(kw.file - file) <= 1; };
  const bool strongToMove = board::sideToMove == strong;
  int8_t q = KPK_NONE;

  // 1. Key squares: the pawn two ranks behind the king on a neighbour file.
  for (const int file : {ks.file - 1, ks.file + 1}) {
    if (passedOn(strong, file) && !weakGuards(file) &&
        frontPawn[strong][file].rank == ks.rank - 2 * s) {
      q = KPK_KEY_SQUARE;
    }
  }

  // 2. The pawn on the king's file or beside it.
  int pf = 0;
  if (passedOn(strong, ks.file)) pf = ks.file;
  else if (passedOn(strong, ks.file + 1)) pf = ks.file + 1;
  else if (passedOn(strong, ks.file - 1)) pf = ks.file - 1;
  if (pf == 0 || pf == FILE_A || pf == FILE_H || weakGuards(pf)) return q;

  const int kingRank = relativeRank(strong, ks.rank);
  const int pawnRank = relativeRank(strong, frontPawn[strong][pf].rank);
  const bool favourable = opposition != strongToMove;   // set and waiting, or clear and moving
  if (kingRank >= 7) return KPK_WON;
  if (pawnRank == 6 && kingRank == 6) return favourable ? KPK_SIXTH_RANK : q;
  if (pawnRank == 7 && kingRank == 6) return !favourable ? KPK_WON : q;
  if (pawnRank < 5 && !favourable) return q;
  if ((ks.rank - frontPawn[strong][pf].rank) * s > 0) q = KPK_AHEAD_OF_PAWN;
  return q;
}

// Step 8: the weak king holds the draw in front of a lone rook pawn.
bool rookPawnDraw(int strong) {
  const int s = colourOf(strong);
  const KingPlace ks = kingOf(strong);
  const KingPlace kw = kingOf(1 - strong);
  for (const int pawnFile : {FILE_A, FILE_H}) {
    if (fileInfo[strong][pawnFile].count == 0) continue;
    const int pr = frontPawn[strong][pawnFile].rank;
    // Files counted from the pawn's edge of the board.
    const auto fromEdge = [&](int file) { return pawnFile == FILE_A ? file : 9 - file; };
    const bool weakAheadOfPawn = (kw.rank - pr) * s > 0;
    const bool weakOnSeventh = relativeRank(strong, kw.rank) == 7;
    if (fromEdge(kw.file) <= KNIGHT_FILE && weakAheadOfPawn) return true;
    if (fromEdge(kw.file) <= BISHOP_FILE && fromEdge(ks.file) == ROOK_FILE &&
        (weakAheadOfPawn || weakOnSeventh)) {
      return true;
    }
    if (fromEdge(kw.file) == BISHOP_FILE && (kw.rank - ks.rank) * s >= 2 &&
        (kw.rank - pr) * s >= 2) {
      return true;
    }
  }
  return false;
}

}  // namespace

bool queenLineClear(int8_t side, int8_t fromSq, int8_t toSq) {
  if (shareLine(fromSq, toSq, false)) {
    const Walk walk = walkLine(fromSq, toSq);
    if (walk == Walk::REACHED) return true;
    if (walk == Walk::BLOCKED) return false;
  }
  const int king = board::pieceList[board::kingIndex[1 - side]].square;
  if (shareLine(fromSq, king, true)) return walkLine(fromSq, king) == Walk::REACHED;
  return false;
}

int32_t pawnEndingTerms(int8_t ply, PawnEndingTerms& terms) {
  board::PlyRecord& record = board::plyRecords[ply < 0 ? 0 : ply];
  terms = PawnEndingTerms{};

  // 1. The full pawn structure, for its per-file tables.
  evaluatePawns(record);

  const int strong = record.E_materiel > 0   ? WHITE
                     : record.E_materiel < 0 ? BLACK
                                             : 1 - board::sideToMove;
  const int weak = 1 - strong;
  const int s = colourOf(strong);
  const KingPlace ks = kingOf(strong);
  const KingPlace kw = kingOf(weak);
  const bool opposition =
      std::abs(ks.file - kw.file) % 2 == 0 && std::abs(ks.rank - kw.rank) % 2 == 0;
  const bool lonePawn = record.E_materiel_pions[strong] == board::PAWN_VALUE &&
                        record.E_materiel_pions[weak] == 0;
  terms.strongSide = int8_t(strong);

  // 2. Pawn mass and 3. opposition.
  if (record.E_materiel != 0 && record.E_materiel_pions[strong] >= TWO_PAWNS) {
    terms.pawnMass = PAWN_MASS * s;
  }
  if (opposition) terms.opposition = board::sideToMove == BLACK ? OPPOSITION : -OPPOSITION;

  // 4. and 5. The race.
  Race race = runRace();
  terms.raceWinner = raceWinner(race);
  if (terms.raceWinner != NO_RACE_WINNER) {
    terms.race = (race.length[terms.raceWinner] + RACE_OFFSET) * colourOf(terms.raceWinner) *
                 RACE_UNIT;
  } else {
    // 6. Passed pairs and the KPK rules.
    if (record.passedCount[WHITE] >= 2) terms.passedPair += PASSED_PAIR;
    if (record.passedCount[BLACK] >= 2) terms.passedPair -= PASSED_PAIR;
    if (lonePawn) terms.kpkCode = kpkCode(strong, opposition);
    terms.kpk = s * KPK_SCORE[terms.kpkCode];
  }

  // 7. The sum.
  terms.kingDistance = -KING_DISTANCE_WEIGHT * s * eval::kingDistanceRef;
  terms.total = record.pawnScore + record.E_position + record.E_materiel + terms.pawnMass +
                terms.passedPair + terms.opposition + terms.kpk + terms.race + terms.kingDistance;

  // 8. Rook-pawn draws.
  if (lonePawn && rookPawnDraw(strong)) {
    terms.rookPawnDraw = true;
    terms.total = 0;
  }
  return terms.total;
}

int32_t pawnEndingEval(int8_t ply) {
  PawnEndingTerms terms;
  return pawnEndingTerms(ply, terms);
}

}  // namespace eval
