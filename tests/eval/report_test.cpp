// The console breakdown of the evaluation: readable lines whose total is evaluate's.
#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "eval/evaluate.h"
#include "board/board_support.h"
#include "position_fixture.h"

namespace {

TEST(EvaluationReport, EveryLineIsAnInfoStringAndTheTotalIsEvaluates) {
  const char* positions[] = {
      "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -",   // phase 0
      "4k3/8/8/8/4K3/8/P7/3N4 w - -",                           // phase 2
      "4k3/8/3PK3/8/8/8/8/8 b - -",                             // phase 3
  };
  for (const char* fen : positions) {
    eval_test::setPosition(fen);
    // The fixture's zeroed activities would leave this sum at 0; a nonzero value gives the report
    // one more term to account for.
    eval_test::root().E_position = 37;
    const std::string report = eval::evaluationReport();
    std::istringstream lines(report);
    std::string line;
    long total = -1;
    while (std::getline(lines, line)) {
      // Searching backwards from position 0 can match only at the start of the line, which makes
      // this a prefix test.
      ASSERT_EQ(line.rfind("info string ", 0), 0u) << line;
      const size_t at = line.find("total");
      // stol skips the blanks after the five letters of "total" and reads the sign as well. If
      // several lines held the word, the last would count.
      if (at != std::string::npos) total = std::stol(line.substr(at + 5));
    }
    EXPECT_EQ(total, eval::evaluate(0)) << fen;
    EXPECT_NE(report.find("E_materiel"), std::string::npos);
    EXPECT_NE(report.find("pawnScore"), std::string::npos);
    EXPECT_NE(report.find("phase"), std::string::npos);
  }
}

}  // namespace

namespace {

// The first test below places no pieces itself, so it relies on BoardTest to supply the start
// position.
class BoardEvaluation : public board_test::BoardTest {};

TEST_F(BoardEvaluation, StartPositionScoresZeroWithEveryTermBalanced) {
  eval::EvalTerms terms;
  EXPECT_EQ(eval::evaluateTerms(0, terms), 0);
  EXPECT_EQ(terms.phase, eval::PHASE_OPENING);
  EXPECT_EQ(terms.mob, 0);
  EXPECT_EQ(terms.developpement, 0);
  EXPECT_EQ(terms.mobilityRamp, 0);   // game ply 0
  // Only the sum is checked: the two castling terms may be nonzero as long as they cancel.
  EXPECT_EQ(terms.castleWhite + terms.castleBlack, 0);
  // The blanks are part of the expected text, so a change of column width fails here too.
  EXPECT_NE(eval::evaluationReport().find("total                  0"), std::string::npos);
}

TEST_F(BoardEvaluation, FenPositionReportAgreesWithEvaluate) {
  // White to move at move 10 means (10 - 1) * 2 = 18 game plies, and the 4 is the halfmove clock;
  // the report line checked last must show both.
  board_test::setUpFen("r1bq1rk1/pp2bppp/2n2n2/3p4/3P4/2NB1N2/PP3PPP/R1BQ1RK1 w - - 4 10");
  const std::string report = eval::evaluationReport();
  const size_t at = report.find("total");
  ASSERT_NE(at, std::string::npos);
  EXPECT_EQ(std::stol(report.substr(at + 5)), eval::evaluate(0));
  EXPECT_NE(report.find("game ply 18, 4 plies since"), std::string::npos) << report;
}

}  // namespace
