// go searchmoves through the binary: the root searches the listed moves only.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "support/engine_process.h"
#include "support/gui.h"

using testing_support::GoAnswer;
using testing_support::Gui;
using testing_support::wordAfter;

namespace {

// The first move of every pv line and the deepest depth they reach.
struct PvSummary {
  std::set<std::string> firstMoves;
  int deepest = 0;
};

PvSummary summary(const GoAnswer& answer) {
  PvSummary s;
  for (const std::string& line : answer.lines) {
    if (line.find(" pv ") == std::string::npos) continue;
    s.firstMoves.insert(wordAfter(line, "pv"));
    s.deepest = std::max(s.deepest, std::stoi(wordAfter(line, "depth")));
  }
  return s;
}

TEST(Searchmoves, TheRootSearchesTheListedMovesOnly) {
  struct Case {
    const char* go;
    std::set<std::string> allowed;
  };
  // After 1.e4 e5 the engine would not play a3 or h4 of its own accord.
  for (const Case& c : {Case{"go depth 5 searchmoves a2a3", {"a2a3"}},
                        Case{"go searchmoves a2a3 h2h4 depth 5", {"a2a3", "h2h4"}}}) {
    SCOPED_TRACE(c.go);
    testing_support::EngineProcess engine;
    Gui gui(engine, {"Ownbook=false"});
    gui.send("position startpos moves e2e4 e7e5");
    const GoAnswer answer = gui.go(c.go);
    ASSERT_TRUE(answer.answered);
    EXPECT_EQ(c.allowed.count(answer.move), 1u) << answer.move;
    const PvSummary pv = summary(answer);
    EXPECT_EQ(pv.deepest, 5) << "the other parameters stand";
    for (const std::string& first : pv.firstMoves) EXPECT_EQ(c.allowed.count(first), 1u) << first;
  }
}

// An illegal or malformed move is reported and ignored; with none left the root searches every
// move, as without searchmoves; the list holds for its go only.
TEST(Searchmoves, IllegalMovesAreIgnoredAndAnEmptyListMeansAllMoves) {
  testing_support::EngineProcess engine;
  Gui gui(engine, {"Ownbook=false"});
  gui.send("position startpos moves e2e4 e7e5");
  const GoAnswer free = gui.go("go depth 5");
  gui.send("setoption name Clear Hash");
  gui.send("position startpos moves e2e4 e7e5");
  const GoAnswer listed = gui.go("go depth 5 searchmoves e2e4 g1f3x");
  ASSERT_TRUE(listed.answered);
  EXPECT_NE(listed.lastWith("info string Coup de searchmoves ignore, illegal ou mal forme : e2e4"), "");
  EXPECT_NE(listed.lastWith("info string Coup de searchmoves ignore, illegal ou mal forme : g1f3x"), "");
  EXPECT_EQ(listed.move, free.move);
  EXPECT_EQ(summary(listed).firstMoves, summary(free).firstMoves);

  gui.send("position startpos moves e2e4 e7e5");
  ASSERT_TRUE(gui.go("go depth 3 searchmoves a2a3").answered);
  gui.send("position startpos moves e2e4 e7e5");
  const GoAnswer next = gui.go("go depth 5");
  EXPECT_NE(next.move, "a2a3") << "the next go searches every move";
}

}  // namespace
