// The static evaluation: the kept sums of the ply record, the terms computed on the spot, the
// phase weighting and the ramps by game ply.
#include "eval/evaluate.h"

#include <algorithm>
#include <cstdlib>

#include "board/game.h"
#include "board/occupancy.h"
#include "board/setup.h"
#include "eval/pawn_ending.h"

namespace eval {

int32_t expectedMaterialGain = 0;
int8_t kingDistanceRef = 0;

namespace {

using board::BLACK;
using board::WHITE;

// Square number of a square name such as "g2".
constexpr int8_t sq(const char* name) { return int8_t(10 * (name[0] - 'a' + 1) + (name[1] - '0')); }

constexpr int16_t LAST_CASTLE_PLY = 60;        // castle terms count up to this game ply
// States 1 and 2 match CASTLE_K_ALLOWED and CASTLE_Q_ALLOWED, so 3 means both rights and costs
// nothing, while 0, no right left and not castled, costs the most.
constexpr int32_t CASTLE_TERM[4] = {-5000, -500, -2000, 0};   // White, by castleSum 0..3
constexpr int32_t SHELTERED = 6000;
constexpr int32_t UNSHELTERED = 3000;
constexpr int32_t HALF_SHELTERED = 2500;       // Black's h6 with only g5 in front of the king
constexpr int32_t CASTLED_KING_AWAY = 2500;    // castled, but the king has left the wing
constexpr int32_t QUEEN_SIDE_SHELTER = 3000;

constexpr int DEVELOPMENT_TABLE_SIZE = 9;
// Indexed by the lead in development plus one if the leading side is to move; leads of 9 and more
// take DEVELOPMENT_LAG_MAX.
constexpr int32_t DEVELOPMENT_LAG[DEVELOPMENT_TABLE_SIZE] = {0, 0, 200, 1500, 4000,
                                                             5000, 7000, 8000, 9000};
constexpr int32_t DEVELOPMENT_LAG_MAX = 10000;
constexpr int MOBILITY_DAMPING = 10;           // mobility of the side behind in development

constexpr int32_t BISHOP_BLOCKS_PAWN = 3000;
constexpr int32_t TRAPPED_BISHOP = 8000;

constexpr int32_t SURPLUS_PAWNS = 39000;       // more than this in extra pawns is damped
constexpr int32_t SURPLUS_STEP = 5000;
constexpr int32_t LARGE_SURPLUS = 49000;
constexpr int32_t LARGE_SURPLUS_BASE = 40000;
constexpr int32_t LARGE_SURPLUS_DIVISOR = 5;

constexpr int16_t FULL_DEVELOPMENT_UNTIL = 50;
constexpr int16_t NO_DEVELOPMENT_FROM = 60;
constexpr int32_t DEVELOPMENT_RAMP_STEP = 10;
constexpr int16_t FULL_MOBILITY_AFTER = 40;
constexpr int32_t MOBILITY_RAMP_BASE = 18;
constexpr int32_t PERCENT = 100;

constexpr int32_t QUEEN_ONLY = board::QUEEN_VALUE;   // more heavy material than a queen
constexpr int32_t ROOK_ONLY = board::ROOK_VALUE;
constexpr int32_t STRONG_ATTACK = 8000;
constexpr int32_t ATTACK = 5000;
constexpr int32_t OPEN_LINES_ATTACK = 600;
constexpr int32_t OPEN_LINE_ATTACK = 300;
constexpr int ENGINE_ATTACK_SHIFT = 2;         // the engine's own attack counts a quarter
constexpr int DRAW_SHIFT = 4;                  // a drawish ending counts a sixteenth

constexpr int16_t FADE_FROM = 10;              // reversible plies before the positional sum fades
constexpr int16_t FADED_AFTER = 20;
constexpr int32_t POSITIONAL_LIMIT = 20000;

bool pieceOn(uint8_t letter, int side, int8_t square) {
  return (board::pieceSets[side][board::setOfLetter(letter)] & board::rays::bitOfSquare(square)) != 0;
}
bool whitePawn(const char* name) { return pieceOn(board::PAWN, WHITE, sq(name)); }
bool blackPawn(const char* name) { return pieceOn(board::PAWN, BLACK, sq(name)); }

bool kingOnOneOf(int side, std::initializer_list<const char*> names) {
  const int8_t king = board::pieceList[board::kingIndex[side]].square;
  return std::any_of(names.begin(), names.end(),
                     [king](const char* name) { return sq(name) == king; });
}

// The h-pawn decides which g-pawn squares count, and the first match is final: with pawns on h2,
// g4 and f2 the answer is false, because the f2 rule is reached only when neither h2 nor h3 holds
// a white pawn.
bool whiteKingSideShelter() {
  if (whitePawn("h2")) return whitePawn("g2") || whitePawn("g3");
  if (whitePawn("h3")) return whitePawn("g2") || whitePawn("g3") || whitePawn("g4");
  return whitePawn("f2") && (whitePawn("g2") || whitePawn("g3"));
}

// Returns a signed term from White's point of view, so a good black shelter is negative. It is not
// an exact mirror of the white test: h6 with g5 earns only HALF_SHELTERED, where h3 with g4 counts
// as full shelter for White.
int32_t blackKingSideShelter() {
  const bool gPawn = blackPawn("g7") || blackPawn("g6");
  if (blackPawn("h7")) return gPawn ? -SHELTERED : UNSHELTERED;
  if (blackPawn("h6")) {
    if (gPawn) return -SHELTERED;
    return blackPawn("g5") ? -HALF_SHELTERED : UNSHELTERED;
  }
  return blackPawn("f7") && gPawn ? -SHELTERED : UNSHELTERED;
}

// A castled state is judged by where the king stands now and then by its pawns; the pawns are not
// looked at once the king has left the wing. States 0 to 3 index CASTLE_TERM, and the range check
// keeps any other value from reading outside it.
int32_t whiteCastleTerm(const board::PlyRecord& record) {
  const int8_t state = record.castleSum[WHITE];
  if (state == board::CASTLED_KING_SIDE) {
    if (!kingOnOneOf(WHITE, {"f1", "g1", "h1", "g2", "h2"})) return -CASTLED_KING_AWAY;
    return whiteKingSideShelter() ? SHELTERED : -UNSHELTERED;
  }
  if (state == board::CASTLED_QUEEN_SIDE) {
    if (!kingOnOneOf(WHITE, {"a1", "b1", "c1", "b2"})) return -CASTLED_KING_AWAY;
    const bool shelter = (whitePawn("a2") || whitePawn("a3")) && whitePawn("b2") &&
                         (whitePawn("c2") || whitePawn("c3"));
    return shelter ? QUEEN_SIDE_SHELTER : -QUEEN_SIDE_SHELTER;
  }
  return state >= 0 && state <= 3 ? CASTLE_TERM[state] : 0;
}

// Signs are the reverse of whiteCastleTerm: what is good for Black is negative, hence the minus
// before CASTLE_TERM.
int32_t blackCastleTerm(const board::PlyRecord& record) {
  const int8_t state = record.castleSum[BLACK];
  if (state == board::CASTLED_KING_SIDE) {
    if (!kingOnOneOf(BLACK, {"f8", "g8", "h8", "g7", "h7"})) return CASTLED_KING_AWAY;
    return blackKingSideShelter();
  }
  if (state == board::CASTLED_QUEEN_SIDE) {
    if (!kingOnOneOf(BLACK, {"a8", "b8", "c8", "a7", "b7"})) return CASTLED_KING_AWAY;
    const bool shelter = (blackPawn("a7") || blackPawn("a6")) && blackPawn("b7") &&
                         (blackPawn("c7") || blackPawn("c6"));
    return shelter ? -QUEEN_SIDE_SHELTER : QUEEN_SIDE_SHELTER;
  }
  return state >= 0 && state <= 3 ? -CASTLE_TERM[state] : 0;
}

// Step 2: castle terms of phases 0 and 1 up to game ply 60.
[[gnu::always_inline]] inline void castleTerms(const board::PlyRecord& record, EvalTerms& terms) {
  terms.castleWhite = terms.castleBlack = 0;
  if (terms.phase > PHASE_MIDDLE || terms.nodeGamePly > LAST_CASTLE_PLY) return;
  terms.castleWhite = whiteCastleTerm(record);
  terms.castleBlack = blackCastleTerm(record);
  if (record.queenLost[BLACK] == 1) terms.castleWhite = 0;
  if (record.queenLost[WHITE] == 1) terms.castleBlack = 0;
}

// Step 3: the development lead of phase 0, and the mobility of the side behind damped.
[[gnu::always_inline]] inline void developmentTerm(const board::PlyRecord& record, EvalTerms& terms) {
  terms.mobility = record.E_mob;
  terms.development = 0;
  if (terms.phase != PHASE_OPENING) return;
  const int e = record.E_developpement;
  int k = 0;
  int g = 0;
  if (e > 0) {   // Black is behind
    k = e + (board::sideToMove == WHITE);
    g = 1;
    if (terms.mobility <= 0) terms.mobility /= MOBILITY_DAMPING;
  } else if (e < 0) {
    k = -e + (board::sideToMove == BLACK);
    g = -1;
    if (terms.mobility >= 0) terms.mobility /= MOBILITY_DAMPING;
  }
  int32_t dv = g * (k < DEVELOPMENT_TABLE_SIZE ? DEVELOPMENT_LAG[k] : DEVELOPMENT_LAG_MAX);
  // The engine's own development lead counts half.
  if ((dv > 0 && board::gameMode == board::MODE_ENGINE_WHITE) ||
      (dv < 0 && board::gameMode == board::MODE_ENGINE_BLACK)) {
    dv /= 2;
  }
  terms.development = dv;
}

// The squares of the bishops in the patterns below; most positions have none there.
constexpr uint64_t squaresOf(std::initializer_list<const char*> names) {
  uint64_t squares = 0;
  for (const char* name : names) squares |= board::rays::bitOfSquare(sq(name));
  return squares;
}
constexpr uint64_t WHITE_PATTERN_BISHOPS = squaresOf({"d3", "a7", "h7"});
constexpr uint64_t BLACK_PATTERN_BISHOPS = squaresOf({"e6", "h2", "a2"});

// Step 4: bishops that block their centre pawn or are trapped on the rim.
int32_t bishopPatterns() {
  if ((board::pieceSets[WHITE][board::SET_BISHOP] & WHITE_PATTERN_BISHOPS) == 0 &&
      (board::pieceSets[BLACK][board::SET_BISHOP] & BLACK_PATTERN_BISHOPS) == 0) {
    return 0;
  }
  const auto bishop = [](int side, const char* name) {
    return pieceOn(board::BISHOP, side, sq(name));
  };
  int32_t x = 0;
  if (bishop(WHITE, "d3") && whitePawn("d2")) x -= BISHOP_BLOCKS_PAWN;
  if (bishop(BLACK, "e6") && blackPawn("e7")) x += BISHOP_BLOCKS_PAWN;
  if (bishop(WHITE, "a7") && blackPawn("c7") && (blackPawn("b7") || blackPawn("b6"))) {
    x -= TRAPPED_BISHOP;
  }
  if (bishop(BLACK, "h2") && whitePawn("f2") && (whitePawn("g2") || whitePawn("g3"))) {
    x += TRAPPED_BISHOP;
  }
  if (bishop(BLACK, "a2") && whitePawn("c2") && (whitePawn("b2") || whitePawn("b3"))) {
    x += TRAPPED_BISHOP;
  }
  if (bishop(WHITE, "h7") && blackPawn("f7") && (blackPawn("g7") || blackPawn("g6"))) {
    x -= TRAPPED_BISHOP;
  }
  return x;
}

// Step 6: a large pawn surplus is damped.
int32_t pawnSurplus(const board::PlyRecord& record) {
  const int32_t d = record.E_materiel_pions[WHITE] - record.E_materiel_pions[BLACK];
  // The sign is split off so that the thresholds work on the size alone and the correction always
  // goes against the side with more pawns.
  const int32_t t = (d > 0) - (d < 0);
  const int32_t size = d * t;
  int32_t x = 0;
  if (size > SURPLUS_PAWNS) {
    x -= SURPLUS_STEP * t;
    // The second cut comes on top of the first: five extra pawns, 50000, give 5000 + (50000 -
    // 40000) / 5 = 7000, while four, 40000, give just 5000.
    if (size > LARGE_SURPLUS) x -= t * ((size - LARGE_SURPLUS_BASE) / LARGE_SURPLUS_DIVISOR);
  }
  return x;
}

int32_t developmentRamp(int16_t n) {
  if (n <= FULL_DEVELOPMENT_UNTIL) return PERCENT;
  if (n < NO_DEVELOPMENT_FROM) {
    // Falls by ten percent a ply: ply 51 gives 90, ply 55 gives 50 and ply 59 gives 10, so the
    // zero at ply 60 continues the line.
    return PERCENT - DEVELOPMENT_RAMP_STEP * (n - FULL_DEVELOPMENT_UNTIL);
  }
  return 0;
}

int32_t mobilityRamp(int16_t n) {
  if (n <= 0) return 0;
  // Rises from 20 percent at ply 1 to 98 at ply 40, then the next ply reaches 100. Ply 0 gives no
  // mobility at all.
  if (n <= FULL_MOBILITY_AFTER) return MOBILITY_RAMP_BASE + 2 * n;
  return PERCENT;
}

// Step 8: heavy pieces against a king whose lines are open; the size of the term.
int32_t heavyAttack(int32_t heavy, int line, int diag) {
  if (heavy > QUEEN_ONLY) {
    const int v = (2 * line + diag) / 2;
    if (v >= 4) return STRONG_ATTACK;
    if (v == 3) return ATTACK;
    return 0;
  }
  if (heavy >= ROOK_ONLY) {
    if (line >= 4) return OPEN_LINES_ATTACK;
    if (line >= 2) return OPEN_LINE_ATTACK;
  }
  return 0;
}

[[gnu::always_inline]] inline void attackTerms(const board::PlyRecord& record, EvalTerms& terms) {
  const int32_t blackHeavy = record.E_materiel_dames[BLACK] + record.E_materiel_tours[BLACK];
  const int32_t whiteHeavy = record.E_materiel_dames[WHITE] + record.E_materiel_tours[WHITE];
  terms.attackOnWhite = -heavyAttack(blackHeavy, record.kingLineExposure[WHITE],
                                     record.kingDiagExposure[WHITE]);
  terms.attackOnBlack = heavyAttack(whiteHeavy, record.kingLineExposure[BLACK],
                                    record.kingDiagExposure[BLACK]);
  if (board::gameMode == board::MODE_ENGINE_WHITE) terms.attackOnBlack >>= ENGINE_ATTACK_SHIFT;
  if (board::gameMode == board::MODE_ENGINE_BLACK) terms.attackOnWhite >>= ENGINE_ATTACK_SHIFT;
}

// Step 9: the ending sum, scaled down when the material cannot win.
[[gnu::always_inline]] inline int32_t endingScore(const board::PlyRecord& record, EvalTerms& terms) {
  const int32_t sum = ENDING_POSITION_WEIGHT * record.E_position + record.pawnScore +
                      record.E_materiel + terms.attackOnBlack + terms.attackOnWhite +
                      terms.kingActivity;
  terms.endingSum = sum;
  terms.positional = terms.positionalFinal = 0;
  terms.drawCode = materialDrawCode(record);
  switch (terms.drawCode) {
    case DEAD_DRAW: return 0;
    case BLACK_CANNOT_WIN: return sum > 0 ? sum : sum >> DRAW_SHIFT;
    case WHITE_CANNOT_WIN: return sum < 0 ? sum : sum >> DRAW_SHIFT;
    case DRAWISH: return sum >> DRAW_SHIFT;
    default: return sum;
  }
}

// Step 10: the positional sum of phases 0 and 1, faded by reversible plies and clamped.
[[gnu::always_inline]] inline int32_t openingScore(const board::PlyRecord& record, EvalTerms& terms) {
  int32_t p = record.pawnScore +
              POSITION_WEIGHT * (record.E_position + TOWER_WEIGHT * record.E_tower) +
              terms.attackOnBlack + terms.attackOnWhite + terms.developmentScaled +
              terms.mobilityScaled + terms.castleWhite + terms.castleBlack;
  terms.positional = p;
  terms.endingSum = 0;
  terms.drawCode = DRAW_NONE;
  const int16_t t = terms.reversiblePlies;
  if (t > FADED_AFTER) p = 0;
  else if (t > FADE_FROM) p = ((FADED_AFTER - t) * p) / FADE_FROM;
  p = std::clamp(p, -POSITIONAL_LIMIT, POSITIONAL_LIMIT);
  terms.positionalFinal = p;
  return record.E_materiel + terms.bishopPatterns + terms.pawnSurplus + p;
}

}  // namespace


int16_t pliesSinceIrreversible(const board::PlyRecord& record) {
  return int16_t(board::gamePly + board::searchPly - record.lastIrreversiblePly);
}

namespace {

// The one code path of evaluate and evaluateTerms, inlined into both with the steps that write
// terms: evaluate's terms are read by nobody, so the compiler drops their stores. The pawn ending
// fills a record of its own, since a reference to the terms passed to a call would keep them all.
[[gnu::always_inline]] inline int32_t scoreTerms(int8_t ply, EvalTerms& terms) {
  const board::PlyRecord& record = board::plyRecords[ply < 0 ? 0 : ply];
  // Outside the pawn ending each step writes its terms on every path, 0 where its phase has
  // none: the compiler clears a record this large with a string store whose start-up alone
  // costs about a third of an evaluation.
  if (record.phase == PHASE_PAWNS_ONLY) terms = EvalTerms{};
  terms.phase = record.phase;
  terms.nodeGamePly = board::gamePlyOfNode();
  terms.reversiblePlies = pliesSinceIrreversible(record);
  terms.materiel = record.E_materiel;
  terms.position = record.E_position;
  terms.mob = record.E_mob;
  terms.tower = record.E_tower;
  terms.developpement = record.E_developpement;
  terms.pawnScore = record.pawnScore;

  // 1. Kings and pawns only.
  if (terms.phase == PHASE_PAWNS_ONLY) {
    PawnEndingTerms ending;
    terms.total = pawnEndingTerms(ply, ending);
    terms.pawnEnding = ending;
    terms.pawnScore = record.pawnScore;   // freshly computed by the pawn ending
    return terms.total;
  }

  terms.pawnEnding = PawnEndingTerms{};
  castleTerms(record, terms);                                           // 2.
  developmentTerm(record, terms);                                       // 3.
  terms.bishopPatterns = terms.phase <= PHASE_MIDDLE ? bishopPatterns() : 0;   // 4.
  terms.kingActivity = kingActivity(record);                            // 5.
  terms.pawnSurplus = pawnSurplus(record);                              // 6.

  // 7. Ramps by game ply.
  terms.developmentRamp = developmentRamp(terms.nodeGamePly);
  terms.mobilityRamp = mobilityRamp(terms.nodeGamePly);
  terms.developmentScaled = terms.development * terms.developmentRamp / PERCENT;
  terms.mobilityScaled = terms.mobility * terms.mobilityRamp / PERCENT * MOBILITY_WEIGHT;

  attackTerms(record, terms);                                           // 8.

  // 9. and 10.
  terms.total =
      terms.phase == PHASE_ENDING ? endingScore(record, terms) : openingScore(record, terms);
  return terms.total;
}

}  // namespace

int32_t evaluateTerms(int8_t ply, EvalTerms& terms) { return scoreTerms(ply, terms); }

int32_t evaluate(int8_t ply) {
  EvalTerms terms;
  return scoreTerms(ply, terms);
}

}  // namespace eval
