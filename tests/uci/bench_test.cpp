// The bench: its node signature, the same from the command line and from the console after a
// game, whatever the search did before.
#include <gtest/gtest.h>

#include <string>

#include "support/engine_process.h"
#include "support/gui.h"
#include "support/run_binary.h"

namespace {

// The bench's node count. Every change to what the search computes changes it: give the new
// figure here and in the commit message ("Bench: N").
constexpr const char* BENCH_SIGNATURE = "2188030";

// The figure of "Bench: N nodes M nps" in the output, empty when no such line came.
std::string signatureIn(const std::string& output) {
  const size_t line = output.rfind("Bench: ");
  if (line == std::string::npos) return "";
  const size_t start = line + std::string("Bench: ").size();
  return output.substr(start, output.find(' ', start) - start);
}

TEST(Bench, CommandLineBenchPrintsTheSignatureAndExits) {
  const testing_support::BinaryRun run = testing_support::runBinary({"bench"}, 240.0);
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(signatureIn(run.output), BENCH_SIGNATURE);
  EXPECT_NE(run.output.find(" nodes "), std::string::npos);
  EXPECT_NE(run.output.rfind(" nps\n"), std::string::npos);
}

// Cleared tables, the side the engine plays, the hint of the last best line: nothing a game
// leaves may change the count.
TEST(Bench, ConsoleBenchAfterAGameCountsTheSame) {
  testing_support::EngineProcess engine;
  testing_support::Gui gui(engine, {"Hash=32"});
  gui.send("position fen 8/8/8/4k3/8/8/4P3/4K3 w - - 0 1");
  ASSERT_TRUE(gui.go("go depth 6").answered);
  gui.send("position startpos moves e2e4 e7e5");
  ASSERT_TRUE(gui.go("go wtime 1000 btime 1000").answered);
  gui.send("bench");
  std::string output;
  while (auto line = engine.readLine(240.0)) {
    output += *line + "\n";
    if (line->rfind("Bench: ", 0) == 0) break;
  }
  EXPECT_EQ(signatureIn(output), BENCH_SIGNATURE);
  gui.send("d");
  EXPECT_FALSE(engine.readUntil("Fen: rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1").empty())
      << "the bench leaves the start position";
}

}  // namespace
