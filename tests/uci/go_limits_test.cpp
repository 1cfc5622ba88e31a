// The limits of a go line through the binary: every limit given applies whatever the word
// order, movetime is searched to its end, go nodes is a cap, the end of input ends any search,
// and a mate limit out of range is refused or held in range.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "support/engine_process.h"
#include "support/gui.h"

using testing_support::EngineProcess;
using testing_support::GoAnswer;
using testing_support::Gui;
using testing_support::isLegalIn;
using testing_support::wordAfter;

namespace {

constexpr const char* MIDDLEGAME = "fen r1bq1rk1/pp2bppp/2n2n2/3p4/3P4/2NB1N2/PP3PPP/R1BQ1RK1 w - - 4 10";
// White mates in two, 1. Re8+ Rxe8 2. Rxe8#, and not in one.
constexpr const char* MATE_IN_TWO = "fen 3r2k1/5ppp/8/8/8/8/4RPPP/4R1K1 w - - 0 1";
// Black's king has one legal move, a8a7.
constexpr const char* ONE_LEGAL_MOVE = "fen k7/8/8/8/8/2K5/8/1R6 b - - 0 1";

// Each go names a limit that ends the search soon beside one that would not; the soon one
// must end it wherever it stands on the line.
TEST(GoLimits, TheFirstLimitReachedEndsTheSearchInAnyWordOrder) {
  const char* lines[] = {
      "go wtime 200 btime 200 nodes 100000000",
      "go nodes 100000000 wtime 200 btime 200",
      "go movetime 200 depth 30",
      "go depth 30 movetime 200",
      "go wtime 200 btime 200 mate 15",
      "go mate 15 wtime 200 btime 200",
      "go movetime 200 nodes 100000000",
      "go depth 2 movetime 20000",
      "go movetime 20000 depth 2",
      "go nodes 3000 wtime 100000 btime 100000",
      "go wtime 100000 btime 100000 nodes 3000",
  };
  EngineProcess engine;
  Gui gui(engine, {"Ownbook=false"});
  for (const char* line : lines) {
    gui.send("position " + std::string(MIDDLEGAME));
    gui.ready();
    const GoAnswer answer = gui.go(line, 5.0);
    ASSERT_TRUE(answer.answered) << line;
    EXPECT_TRUE(isLegalIn(MIDDLEGAME, answer.move)) << line;
    EXPECT_LT(answer.seconds, 1.5) << line;
  }
}

// go movetime N is searched to N less a small margin, unless the move cannot change.
TEST(GoLimits, MovetimeIsSearchedToItsEnd) {
  EngineProcess engine;
  Gui gui(engine, {"Ownbook=false"});
  gui.send("position " + std::string(MIDDLEGAME));
  const GoAnswer answer = gui.go("go movetime 1000");
  ASSERT_TRUE(answer.answered);
  EXPECT_GT(answer.seconds, 0.9);
  EXPECT_LT(answer.seconds, 1.3);
}

TEST(GoLimits, MovetimeEndsEarlyOnlyWhenTheMoveCannotChange) {
  struct Case {
    const char* position;
    const char* go;
    const char* move;   // empty: any legal move
    double seconds;     // the answer comes before this
  };
  const Case cases[] = {
      {ONE_LEGAL_MOVE, "go movetime 5000", "a8a7", 1.0},
      {MATE_IN_TWO, "go movetime 5000", "e2e8", 1.5},
      {MIDDLEGAME, "go movetime 5", "", 0.2},              // below the margin: at once
      {MIDDLEGAME, "go movetime 0", "", 0.2},
  };
  EngineProcess engine;
  Gui gui(engine, {"Ownbook=false"});
  for (const Case& c : cases) {
    gui.send("position " + std::string(c.position));
    gui.ready();
    const GoAnswer answer = gui.go(c.go, 10.0);
    ASSERT_TRUE(answer.answered) << c.position << " " << c.go;
    EXPECT_TRUE(isLegalIn(c.position, answer.move)) << c.position << " " << c.go;
    if (*c.move != '\0') {
      EXPECT_EQ(answer.move, c.move) << c.position;
    }
    EXPECT_LT(answer.seconds, c.seconds) << c.position << " " << c.go;
  }
}

// No info line of a go nodes search reports more nodes than it was given.
TEST(GoLimits, GoNodesIsACap) {
  const char* positions[] = {"startpos", MIDDLEGAME, "fen 8/5pk1/6p1/8/8/5KP1/5P2/8 w - - 0 50",
                             "fen r2q1rk1/ppp2ppp/2np1n2/2b1p1B1/2B1P1b1/2NP1N2/PPP2PPP/R2Q1RK1 w - - 0 8"};
  EngineProcess engine;
  Gui gui(engine, {"Ownbook=false"});
  for (const int64_t cap : {int64_t(3000), int64_t(40000), int64_t(150000)}) {
    for (const char* position : positions) {
      gui.send("position " + std::string(position));
      const GoAnswer answer = gui.go("go nodes " + std::to_string(cap));
      ASSERT_TRUE(answer.answered) << position;
      int64_t most = 0;
      for (const std::string& line : answer.lines) {
        const std::string nodes = wordAfter(line, "nodes");
        if (!nodes.empty()) most = std::max<int64_t>(most, std::stoll(nodes));
      }
      EXPECT_LE(most, cap) << position << " go nodes " << cap;
    }
  }
}

// The GUI has gone: whatever the search's limit, it answers and the engine ends.
TEST(GoLimits, EndOfInputEndsEverySearchWithItsBestmove) {
  for (const char* go : {"go depth 60", "go nodes 2000000000", "go mate 19", "go movetime 100000",
                         "go wtime 3000000 btime 3000000 movestogo 1"}) {
    EngineProcess engine;
    Gui gui(engine, {"Ownbook=false"});
    gui.send("position " + std::string(MIDDLEGAME));
    gui.send(go);
    engine.closeInput();
    const GoAnswer answer = gui.waitBestmove(3.0);
    ASSERT_TRUE(answer.answered) << go;
    EXPECT_TRUE(isLegalIn(MIDDLEGAME, answer.move)) << go;
    EXPECT_EQ(engine.waitExit(5.0), 0) << go;
  }
}

// A mate limit below 1 is refused and the rest of the line stands; one beyond what the search
// can reach is held to the deepest mate it can find.
TEST(GoLimits, AMateLimitOutOfRangeIsRefusedOrHeldInRange) {
  struct Case {
    const char* go;
    bool refused;
  };
  const Case cases[] = {
      {"go mate 0 movetime 300", true},
      {"go movetime 300 mate -1", true},
      {"go mate 256", false},    // must not wrap to 0 and search on forever
      {"go mate 1000000", false},
  };
  EngineProcess engine;
  Gui gui(engine, {"Ownbook=false"});
  for (const Case& c : cases) {
    gui.send("position " + std::string(MATE_IN_TWO));
    gui.ready();
    const GoAnswer answer = gui.go(c.go, 5.0);
    ASSERT_TRUE(answer.answered) << c.go;
    EXPECT_EQ(answer.move, "e2e8") << c.go;
    EXPECT_EQ(!answer.lastWith("info string").empty(), c.refused) << c.go;
    EXPECT_LT(answer.seconds, 2.0) << c.go;
  }
}

}  // namespace
