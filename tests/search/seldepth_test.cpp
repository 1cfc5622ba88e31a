// The seldepth of the pv lines, through the binary.
#include <gtest/gtest.h>

#include <string>

#include "support/engine_process.h"
#include "support/gui.h"

using testing_support::GoAnswer;
using testing_support::Gui;
using testing_support::wordAfter;

namespace {

// Every pv line names the deepest ply of its iteration, which lies past the iteration's depth
// (the interior search starts at the horizon) and within the deepest ply the search allows.
TEST(Seldepth, EveryPvLineCarriesTheDeepestPlyOfItsIteration) {
  testing_support::EngineProcess engine;
  Gui gui(engine, {"Ownbook=false"});
  gui.send("position startpos moves e2e4 e7e5 g1f3 b8c6");
  const GoAnswer answer = gui.go("go depth 6");
  ASSERT_TRUE(answer.answered);
  int pvLines = 0;
  for (const std::string& line : answer.lines) {
    if (line.find(" pv ") == std::string::npos) continue;
    ++pvLines;
    ASSERT_EQ(line.rfind("info depth ", 0), 0u) << line;
    const int depth = std::stoi(wordAfter(line, "depth"));
    const std::string seldepth = wordAfter(line, "seldepth");
    ASSERT_FALSE(seldepth.empty()) << line;
    EXPECT_GT(std::stoi(seldepth), depth) << line;
    EXPECT_LE(std::stoi(seldepth), 38) << line;
    EXPECT_EQ(line.find(" seldepth "), line.find(" ", std::string("info depth ").size())) << "right after the depth: " << line;
  }
  EXPECT_GE(pvLines, 6);
}

}  // namespace
