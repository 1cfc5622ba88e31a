// The static evaluation: draw rules and their scaling, the fade and the clamp of the positional
// sum, the phase boundaries and the terms computed on the spot.
#include <gtest/gtest.h>

#include <cstring>
#include <iterator>
#include <vector>

#include "board/sums.h"
#include "eval/evaluate.h"
#include "position_fixture.h"

namespace {

using eval_test::root;
using eval_test::setPosition;

constexpr int WHITE = board::WHITE;
constexpr int BLACK = board::BLACK;

struct DrawCase {
  const char* fen;
  int32_t code;
};

TEST(MaterialDrawCode, ByMaterial) {
  const std::vector<DrawCase> cases = {
      {"4k3/8/8/8/4K3/8/8/3N4 w - -", eval::DEAD_DRAW},         // knight
      {"4k3/8/8/8/4K3/8/8/3NN3 w - -", eval::DRAWISH},          // two knights
      {"4k3/8/8/3n4/4K3/8/8/3B4 w - -", eval::DEAD_DRAW},       // bishop against knight
      {"4k3/8/8/3b4/4K3/8/8/3R4 w - -", eval::DRAWISH},         // rook against bishop
      {"4k3/8/8/8/4K3/8/P7/3N4 w - -", eval::BLACK_CANNOT_WIN}, // knight and pawn
      {"4k3/p7/8/8/4K3/8/8/3n4 w - -", eval::WHITE_CANNOT_WIN},
      {"4k3/8/8/8/4K3/8/8/3Q4 w - -", eval::DRAW_NONE},         // more than 70000 in pieces
  };
  for (const DrawCase& c : cases) {
    setPosition(c.fen);
    EXPECT_EQ(eval::materialDrawCode(root()), c.code) << c.fen;
  }
}

// Kings e4 and e8: distance 4 gives -4000, the weak king on the edge (35 * 7 + 1) * 20 = 4920.
constexpr int32_t KINGS_E4_E8 = 920;

TEST(Evaluate, DrawScalingInTheEnding) {
  setPosition("4k3/8/8/8/4K3/8/8/3N4 w - -");
  EXPECT_EQ(eval::evaluate(0), 0);
  setPosition("4k3/8/8/3n4/4K3/8/8/3B4 w - -");
  EXPECT_EQ(eval::evaluate(0), 0);

  setPosition("4k3/8/8/8/4K3/8/8/3NN3 w - -");
  ASSERT_EQ(eval::kingActivity(root()), KINGS_E4_E8);
  EXPECT_EQ(eval::evaluate(0), (64000 + KINGS_E4_E8) / 16);

  // Knight and pawn: pawnScore 500 (a2 passed 2000, island -1000, half-open -500).
  setPosition("4k3/8/8/8/4K3/8/P7/3N4 w - -");
  ASSERT_EQ(root().pawnScore, 500);
  EXPECT_EQ(eval::evaluate(0), 42000 + 500 + KINGS_E4_E8);
  root().E_position = -10000;   // 5 * -10000 turns the sum to -6580, shifted: -412, not -411
  EXPECT_EQ(eval::evaluate(0), -412);
}

TEST(Evaluate, EvenEndingCentralisesBothKings) {
  setPosition("8/8/8/4k3/8/8/8/1R2K2r w - -");
  // White king e1: rank -100, file +50; Black king e5: rank -200, file -50.
  EXPECT_EQ(eval::kingActivity(root()), -300);
}

struct FadeCase {
  int16_t reversiblePlies;
  int32_t position;
  int32_t score;
};

TEST(Evaluate, PositionalSumFadesAfterTenReversiblePliesAndIsClamped) {
  // From the start position every other term is 0, so the score is 10 * E_position, faded
  // first and clamped after.
  const std::vector<FadeCase> cases = {
      {10, 400, 4000}, {11, 400, 3600}, {15, 400, 2000}, {20, 400, 0},
      {21, 400, 0},    {0, 3000, 20000}, {0, -3000, -20000}, {15, 3000, 15000},
  };
  for (const FadeCase& c : cases) {
    setPosition("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -");
    board::gamePly = c.reversiblePlies;
    root().E_position = c.position;
    EXPECT_EQ(eval::evaluate(0), c.score) << c.reversiblePlies << " " << c.position;
  }
}

TEST(Evaluate, FadeCountsFromTheLastIrreversibleMove) {
  setPosition("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -");
  root().E_position = 400;
  board::gamePly = 40;
  root().lastIrreversiblePly = 25;   // 15 plies ago
  EXPECT_EQ(eval::evaluate(0), 2000);
}

struct PhaseCase {
  int32_t white;
  int32_t black;
  int8_t phase;
};

TEST(UpdatePhase, Boundaries) {
  const std::vector<PhaseCase> cases = {
      {0, 0, 3},          {100000, 100000, 0}, {100000, 99999, 1},
      {50001, 50000, 1},  {50000, 50000, 2},   {0, 32000, 2},
  };
  for (const PhaseCase& c : cases) {
    board::PlyRecord record{};
    record.E_materiel_pieces[WHITE] = c.white;
    record.E_materiel_pieces[BLACK] = c.black;
    board::updatePhase(record);
    EXPECT_EQ(record.phase, c.phase) << c.white << " " << c.black;
  }
}

struct CastleCase {
  const char* what;
  const char* fen;
  int8_t whiteSum;
  int8_t blackSum;
  int32_t white;
  int32_t black;
};

TEST(Evaluate, CastleTerms) {
  const std::vector<CastleCase> cases = {
      {"both rights", "r3k2r/pppppppp/8/8/8/8/PPPPPPPP/R3K2R w KQkq -", 3, 3, 0, 0},
      {"no rights", "r3k2r/pppppppp/8/8/8/8/PPPPPPPP/R3K2R w - -", 0, 0, -5000, 5000},
      {"sheltered", "r4rk1/pppppppp/8/8/8/8/PPPPPPPP/R4RK1 w - -", 4, 4, 6000, -6000},
      {"king walked back", "r3kr2/pppppppp/8/8/8/8/PPPPPPPP/R3KR2 w - -", 4, 4, -2500, 2500},
      {"no g-pawn", "r4rk1/pppppp1p/8/8/8/8/PPPPPP1P/R4RK1 w - -", 4, 4, -3000, 3000},
      {"h3 and g4", "r4rk1/pppppp2/6pp/8/6P1/7P/PPPPPP2/R4RK1 w - -", 4, 4, 6000, -6000},
      {"h6 and g5", "r4rk1/pppppp2/7p/6p1/8/8/PPPPPP2/R4RK1 w - -", 4, 4, -3000, -2500},
      {"queen side", "2kr3r/ppp5/8/8/8/8/PPP5/2KR3R w - -", 5, 5, 3000, -3000},
  };
  for (const CastleCase& c : cases) {
    setPosition(c.fen);
    root().castleSum[WHITE] = c.whiteSum;
    root().castleSum[BLACK] = c.blackSum;
    root().phase = eval::PHASE_OPENING;
    eval::EvalTerms terms;
    eval::evaluateTerms(0, terms);
    EXPECT_EQ(terms.castleWhite, c.white) << c.what;
    EXPECT_EQ(terms.castleBlack, c.black) << c.what;
  }
}

TEST(Evaluate, CastleTermsEndWithALostQueenAndAfterPlySixty) {
  setPosition("r3k2r/pppppppp/8/8/8/8/PPPPPPPP/R3K2R w - -");
  root().phase = eval::PHASE_OPENING;
  root().queenLost[BLACK] = 1;
  eval::EvalTerms terms;
  eval::evaluateTerms(0, terms);
  EXPECT_EQ(terms.castleWhite, 0);
  EXPECT_EQ(terms.castleBlack, 5000);
  board::gamePly = 61;
  eval::evaluateTerms(0, terms);
  EXPECT_EQ(terms.castleBlack, 0);
  // A FEN position's own moves count for the game ply, not for the fade.
  board::gamePly = 0;
  board::setupPly = 61;
  root().E_position = 100;
  eval::evaluateTerms(0, terms);
  EXPECT_EQ(terms.castleBlack, 0);
  EXPECT_EQ(terms.positionalFinal, 1000);
}

TEST(Evaluate, DevelopmentLeadAndMobilityRamps) {
  setPosition("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -");
  root().E_developpement = 3;   // Black behind; White to move makes the lag 4
  root().E_mob = -25;           // Black's lead in mobility counts a tenth
  board::gamePly = 55;          // development ramp 50 %, mobility ramp full
  eval::EvalTerms terms;
  eval::evaluateTerms(0, terms);
  EXPECT_EQ(terms.development, 4000);
  EXPECT_EQ(terms.developmentScaled, 2000);
  EXPECT_EQ(terms.mobility, -2);
  EXPECT_EQ(terms.mobilityScaled, -500);

  board::gameMode = board::MODE_ENGINE_WHITE;   // the engine's own lead counts half
  eval::evaluateTerms(0, terms);
  EXPECT_EQ(terms.development, 2000);

  board::gamePly = 10;   // mobility ramp 38 %
  root().E_developpement = 0;
  root().E_mob = 10;
  eval::evaluateTerms(0, terms);
  EXPECT_EQ(terms.mobilityScaled, 3 * 250);
}

TEST(Evaluate, HeavyPieceAttackOnAnOpenKing) {
  setPosition("k7/8/8/8/8/8/8/Q6K w - -");
  root().kingLineExposure[BLACK] = 4;
  eval::EvalTerms terms;
  eval::evaluateTerms(0, terms);
  EXPECT_EQ(terms.attackOnBlack, 600);   // a lone queen takes the lesser rule

  setPosition("k7/8/8/8/8/8/8/QR5K w - -");
  root().kingLineExposure[BLACK] = 4;
  eval::evaluateTerms(0, terms);
  EXPECT_EQ(terms.attackOnBlack, 8000);
  board::gameMode = board::MODE_ENGINE_WHITE;
  eval::evaluateTerms(0, terms);
  EXPECT_EQ(terms.attackOnBlack, 2000);
}

TEST(Evaluate, TrappedBishopAndPawnSurplus) {
  setPosition("4k3/B1p5/1p6/8/8/8/PPPPP3/4K3 w - -");
  root().phase = eval::PHASE_MIDDLE;
  eval::EvalTerms terms;
  eval::evaluateTerms(0, terms);
  EXPECT_EQ(terms.bishopPatterns, -8000);
  // Three pawns up is no surplus; four is damped by 5000, six by 5000 + 20000 / 5.
  EXPECT_EQ(terms.pawnSurplus, 0);
  setPosition("4k3/8/8/8/8/8/PPPPPP2/4K3 w - -");
  root().phase = eval::PHASE_MIDDLE;
  eval::evaluateTerms(0, terms);
  EXPECT_EQ(terms.pawnSurplus, -9000);
}


// Outside the pawn ending the terms are written, not cleared first: every term must be written on
// every path, or one left by an earlier evaluation would survive into the report.
void expectSameTerms(const eval::EvalTerms& a, const eval::EvalTerms& b) {
  const int32_t fields[][2] = {
      {a.phase, b.phase}, {a.nodeGamePly, b.nodeGamePly}, {a.reversiblePlies, b.reversiblePlies},
      {a.drawCode, b.drawCode}, {a.materiel, b.materiel}, {a.position, b.position}, {a.mob, b.mob},
      {a.tower, b.tower}, {a.developpement, b.developpement}, {a.pawnScore, b.pawnScore},
      {a.castleWhite, b.castleWhite}, {a.castleBlack, b.castleBlack}, {a.development, b.development},
      {a.developmentRamp, b.developmentRamp}, {a.developmentScaled, b.developmentScaled},
      {a.mobility, b.mobility}, {a.mobilityRamp, b.mobilityRamp}, {a.mobilityScaled, b.mobilityScaled},
      {a.bishopPatterns, b.bishopPatterns}, {a.pawnSurplus, b.pawnSurplus},
      {a.attackOnWhite, b.attackOnWhite}, {a.attackOnBlack, b.attackOnBlack},
      {a.kingActivity, b.kingActivity}, {a.positional, b.positional},
      {a.positionalFinal, b.positionalFinal}, {a.endingSum, b.endingSum},
      {a.pawnEnding.strongSide, b.pawnEnding.strongSide}, {a.pawnEnding.pawnMass, b.pawnEnding.pawnMass},
      {a.pawnEnding.opposition, b.pawnEnding.opposition}, {a.pawnEnding.raceWinner, b.pawnEnding.raceWinner},
      {a.pawnEnding.race, b.pawnEnding.race}, {a.pawnEnding.passedPair, b.pawnEnding.passedPair},
      {a.pawnEnding.kpkCode, b.pawnEnding.kpkCode}, {a.pawnEnding.kpk, b.pawnEnding.kpk},
      {a.pawnEnding.kingDistance, b.pawnEnding.kingDistance},
      {a.pawnEnding.rookPawnDraw, b.pawnEnding.rookPawnDraw}, {a.pawnEnding.total, b.pawnEnding.total},
      {a.total, b.total},
  };
  for (size_t i = 0; i < std::size(fields); ++i) EXPECT_EQ(fields[i][0], fields[i][1]) << "field " << i;
}

TEST(Evaluate, EveryTermIsWrittenWhateverTheTermsHeldBefore) {
  const struct {
    const char* fen;
    int8_t phase;
  } cases[] = {
      {"r3k2r/pppbqppp/2n2n2/3pp3/3PP3/2N2N2/PPPBQPPP/R3K2R w KQkq -", eval::PHASE_OPENING},
      {"r3k3/pp3ppp/8/8/8/8/PP3PPP/R1B1K3 w - -", eval::PHASE_MIDDLE},
      {"4k3/8/8/8/4K3/8/P7/3N4 w - -", eval::PHASE_ENDING},
      {"4k3/8/8/4P3/8/8/8/4K3 w - -", eval::PHASE_PAWNS_ONLY},
  };
  for (const auto& c : cases) {
    setPosition(c.fen);
    ASSERT_EQ(root().phase, c.phase) << c.fen;
    eval::EvalTerms clean{};
    eval::evaluateTerms(0, clean);
    eval::EvalTerms stale;
    std::memset(static_cast<void*>(&stale), 0x5A, sizeof stale);
    eval::evaluateTerms(0, stale);
    SCOPED_TRACE(c.fen);
    expectSameTerms(clean, stale);
  }
}

}  // namespace
