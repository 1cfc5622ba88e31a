// The sums rebuilt from the pieces and the consistency check of the kept sums.
#include <gtest/gtest.h>

#include "board/sums.h"
#include "eval/evaluate.h"
#include "eval/position_fixture.h"

namespace {

using eval_test::root;
using eval_test::setPosition;

constexpr int WHITE = board::WHITE;
constexpr int BLACK = board::BLACK;

// The reference is to the live record, so a write here reaches the next resync. The square must
// hold a piece.
board::PieceActivity& activityOn(int square) {
  return *board::board[square].piece->activity;
}

class EvalSums : public ::testing::Test {
 protected:
  void SetUp() override {
    setPosition("4k3/8/8/8/8/8/4P3/4KQ2 w - -");
    // Squares are numbered ten times the file plus the rank: e2 is 52, f1 is 61 and e8 is 58.
    board::PieceActivity& pawn = activityOn(52);
    pawn.mobility = 100;
    pawn.pst = 5;
    pawn.development = -2;
    pawn.promoThreat = 1;
    board::PieceActivity& queen = activityOn(61);
    queen.mobility = 100;
    queen.tower = 6;
    queen.force = 1;
    board::PieceActivity& blackKing = activityOn(58);
    blackKing.mobility = 3;
    blackKing.development = 1;
  }
  void TearDown() override { board::searchPly = 0; }
};

TEST_F(EvalSums, ResyncFoldsActivitiesWithEightBitWrap) {
  root().phase = eval::PHASE_OPENING;
  board::resyncEvalTerms(0, search::levelMax);
  // White adds and Black subtracts: 197 does not fit in eight signed bits and wraps to -59.
  EXPECT_EQ(root().E_mob, int8_t(100 + 100 - 3));
  EXPECT_EQ(root().E_tower, 6);
  EXPECT_EQ(root().E_position, 5);
  // Development is added as stored for both colours: -2 + 1 = -1.
  EXPECT_EQ(root().E_developpement, -1);
  EXPECT_EQ(root().E_force[WHITE], 1);
  EXPECT_EQ(root().E_menace_promo[WHITE], 1);
  EXPECT_EQ(root().E_materiel, 105000);
  EXPECT_EQ(root().E_materiel_pieces[WHITE], 95000);
  EXPECT_EQ(root().E_materiel_pions[WHITE], 10000);
  EXPECT_EQ(root().E_materiel_dames[WHITE], 95000);
  EXPECT_EQ(root().E_materiel_tours[BLACK], 0);
}

TEST_F(EvalSums, DevelopmentIsKeptOnlyInTheOpeningWithBothQueens) {
  root().phase = eval::PHASE_ENDING;
  // 7 is a marker: the pieces would give -1, so a 7 that stays shows the sum was skipped, not
  // cleared or rebuilt.
  root().E_developpement = 7;
  board::resyncEvalTerms(0, search::levelMax);
  EXPECT_EQ(root().E_developpement, 7);
  root().phase = eval::PHASE_OPENING;
  // The flag decides, not the board: Black has no queen in this position either way.
  root().queenLost[BLACK] = 1;
  board::resyncEvalTerms(0, search::levelMax);
  EXPECT_EQ(root().E_developpement, 7);
}

TEST_F(EvalSums, NothingIsRebuiltAtTheDeepestPlies) {
  // The limit is compared with searchPly, not with the ply argument, which stays 0 here.
  board::searchPly = int8_t(search::levelMax - 1);
  root().E_mob = 42;
  board::resyncEvalTerms(0, search::levelMax);
  EXPECT_EQ(root().E_mob, 42);
}

TEST_F(EvalSums, CheckReportsEachWrongSumAndRepairs) {
  board::resyncEvalTerms(0, search::levelMax);
  board::gamePly = 12;
  testing::internal::CaptureStdout();
  board::checkEvalTerms(0, false, search::levelMax);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "");

  root().E_mob = int8_t(root().E_mob + 1);
  root().E_materiel_dames[BLACK] = 95000;
  root().E_menace_promo[WHITE] = 0;
  testing::internal::CaptureStdout();
  board::checkEvalTerms(0, false, search::levelMax);
  // Lines come in the order of the checks, not of the changes above; the number is gamePly.
  EXPECT_EQ(testing::internal::GetCapturedStdout(),
            "info string Erreur E_mob en : 12\n"
            "info string Erreur E_menace promo en : 12\n"
            "info string Erreur E_materiel_dames en : 12\n");
  EXPECT_EQ(root().E_materiel_dames[BLACK], 95000);   // checked, not repaired

  testing::internal::CaptureStdout();
  board::checkEvalTerms(0, true, search::levelMax);
  // Both runs share one capture, so a second E_mob line would show that the first had not written
  // the sum back.
  board::checkEvalTerms(0, false, search::levelMax);
  const std::string output = testing::internal::GetCapturedStdout();
  EXPECT_EQ(root().E_materiel_dames[BLACK], 0);
  EXPECT_EQ(output.find("E_mob"), output.rfind("E_mob"));   // reported once, then repaired
}

}  // namespace
