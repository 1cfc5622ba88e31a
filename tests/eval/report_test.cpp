// The console breakdown of the evaluation: readable lines whose total is evaluate's.
#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "eval/evaluate.h"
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
    eval_test::root().E_position = 37;
    const std::string report = eval::evaluationReport();
    std::istringstream lines(report);
    std::string line;
    long total = -1;
    while (std::getline(lines, line)) {
      ASSERT_EQ(line.rfind("info string ", 0), 0u) << line;
      const size_t at = line.find("total");
      if (at != std::string::npos) total = std::stol(line.substr(at + 5));
    }
    EXPECT_EQ(total, eval::evaluate(0)) << fen;
    EXPECT_NE(report.find("E_materiel"), std::string::npos);
    EXPECT_NE(report.find("pawnScore"), std::string::npos);
    EXPECT_NE(report.find("phase"), std::string::npos);
  }
}

}  // namespace
