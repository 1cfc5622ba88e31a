// King and pawn endings: the race, the queen line, the KPK codes and the rook-pawn draws.
#include <gtest/gtest.h>

#include <vector>

#include "eval/pawn_ending.h"
#include "position_fixture.h"

namespace {

using eval_test::setPosition;

constexpr int WHITE = board::WHITE;
constexpr int BLACK = board::BLACK;

struct RaceCase {
  const char* what;
  const char* fen;
  int8_t winner;
  int32_t race;
};

TEST(PawnEnding, RaceWinner) {
  const std::vector<RaceCase> cases = {
      // Both pawns three moves from queening; the side to move wins when its queen sees the
      // other promotion square.
      {"a8-h1 diagonal free, White to move", "7k/8/P7/8/8/7p/8/K7 w - -", WHITE, 38000},
      {"a8-h1 diagonal free, Black to move", "7k/8/P7/8/8/7p/8/K7 b - -", BLACK, -38000},
      {"diagonal blocked on d5", "7k/8/P7/3K4/8/7p/8/8 w - -", eval::NO_RACE_WINNER, 0},
      // The king on d8 stands outside the square of h5 when White is to move, inside when
      // Black is.
      {"outside the square", "3k4/8/8/7P/8/8/8/K7 w - -", WHITE, 40000},
      {"inside the square", "3k4/8/8/7P/8/8/8/K7 b - -", eval::NO_RACE_WINNER, 0},
  };
  for (const RaceCase& c : cases) {
    setPosition(c.fen);
    eval::PawnEndingTerms terms;
    eval::pawnEndingTerms(0, terms);
    EXPECT_EQ(terms.raceWinner, c.winner) << c.what;
    EXPECT_EQ(terms.race, c.race) << c.what;
  }
}

TEST(PawnEnding, QueenLineSeesTheSquareOrElseTheKing) {
  setPosition("8/8/8/8/8/k7/8/4K3 w - -");
  EXPECT_TRUE(eval::queenLineClear(WHITE, 18, 81));   // a8-h1 is free
  EXPECT_TRUE(eval::queenLineClear(WHITE, 18, 71));   // g1 is off the lines: the king on a3
  setPosition("8/8/8/P7/8/k7/8/4K3 w - -");
  EXPECT_FALSE(eval::queenLineClear(WHITE, 18, 71));  // a5 stands between
  setPosition("8/8/8/3P4/8/k7/8/4K3 w - -");
  EXPECT_FALSE(eval::queenLineClear(WHITE, 18, 81));  // d5 blocks, the king is not looked at
}

TEST(PawnEnding, KpkSixthRankInOpposition) {
  // pawnScore 2500: d6 passed 3000, island -1000, centre +1000, Black's half-open d -500.
  setPosition("4k3/8/3PK3/8/8/8/8/8 b - -");
  eval::PawnEndingTerms terms;
  EXPECT_EQ(eval::pawnEndingTerms(0, terms), 2500 + 10000 + 10 + 20300);
  EXPECT_EQ(terms.kpkCode, eval::KPK_SIXTH_RANK);
  EXPECT_EQ(terms.raceWinner, eval::NO_RACE_WINNER);

  setPosition("4k3/8/3PK3/8/8/8/8/8 w - -");   // the strong side to move: no KPK term
  EXPECT_EQ(eval::pawnEndingTerms(0, terms), 2500 + 10000 - 10);
  EXPECT_EQ(terms.kpkCode, eval::KPK_NONE);
}

TEST(PawnEnding, RookPawnDraws) {
  setPosition("k7/8/8/8/P7/8/8/4K3 w - -");
  eval::PawnEndingTerms terms;
  EXPECT_EQ(eval::pawnEndingTerms(0, terms), 0);
  EXPECT_TRUE(terms.rookPawnDraw);

  setPosition("8/8/8/8/8/7p/5k2/7K w - -");   // mirrored: Black's h-pawn, White king in front
  EXPECT_EQ(eval::pawnEndingTerms(0, terms), 0);
  EXPECT_TRUE(terms.rookPawnDraw);

  setPosition("7k/8/8/8/P7/8/8/4K3 w - -");   // the king is far: the pawn runs
  EXPECT_GT(eval::pawnEndingTerms(0, terms), 40000);
  EXPECT_FALSE(terms.rookPawnDraw);
}

TEST(PawnEnding, EvaluateHandsKingsAndPawnsToThePawnEnding) {
  setPosition("4k3/8/3PK3/8/8/8/8/8 b - -");
  ASSERT_EQ(eval_test::root().phase, eval::PHASE_PAWNS_ONLY);
  EXPECT_EQ(eval::evaluate(0), eval::pawnEndingEval(0));
  EXPECT_EQ(eval::evaluate(0), 32810);
}

}  // namespace
