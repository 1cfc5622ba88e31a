// Which root moves the root searches, through the binary: go searchmoves holds it to the
// listed moves, and MultiPV searches the best lines one after the other.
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
// A search stopped before its first iteration answers with the move it was seeded with: one of
// the listed moves too.
TEST(Searchmoves, ASearchStoppedAtOnceAnswersOneOfTheListedMoves) {
  testing_support::EngineProcess engine;
  Gui gui(engine);
  for (const char* go : {"go searchmoves h2h3 g2g4", "go infinite searchmoves b1a3"}) {
    gui.send("position startpos");
    gui.send(go);
    gui.send("stop");
    const GoAnswer answer = gui.waitBestmove(2.0);
    ASSERT_TRUE(answer.answered) << go;
    EXPECT_NE(std::string(go).find(" " + answer.move), std::string::npos) << go << ": " << answer.move;
  }
}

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

// The lines of the last depth a search reached: its multipv number, first move and score.
struct MultiPvLine {
  int index;
  std::string first;
  int score;
};

std::vector<MultiPvLine> deepestLines(const GoAnswer& answer) {
  std::vector<MultiPvLine> lines;
  const int deepest = summary(answer).deepest;
  for (const std::string& line : answer.lines) {
    if (line.find(" pv ") == std::string::npos || std::stoi(wordAfter(line, "depth")) != deepest) continue;
    const std::string index = wordAfter(line, "multipv");
    lines.push_back(MultiPvLine{index.empty() ? 0 : std::stoi(index), wordAfter(line, "pv"), std::stoi(wordAfter(line, "cp"))});
  }
  return lines;
}

// White takes the queen, the rook or the knight: three lines in that order, the first the one
// MultiPV 1 finds, which sends no multipv word at all.
TEST(MultiPv, ThreeLinesInTheOrderOfTheirScoresTheFirstAsWithOne) {
  const std::string position = "position fen k7/8/8/6r1/3qN3/1n6/P4B2/7K w - - 0 1";
  testing_support::EngineProcess single;
  Gui one(single, {"Ownbook=false"});
  one.send(position);
  const GoAnswer alone = one.go("go depth 5");
  const std::vector<MultiPvLine> best = deepestLines(alone);
  ASSERT_FALSE(best.empty());
  EXPECT_EQ(best.back().index, 0) << "no multipv word with MultiPV 1";

  testing_support::EngineProcess engine;
  Gui three(engine, {"Ownbook=false", "MultiPV=3"});
  three.send(position);
  const GoAnswer answer = three.go("go depth 5");
  ASSERT_TRUE(answer.answered);
  std::vector<MultiPvLine> lines = deepestLines(answer);
  // The first line may improve during its pass; the lines of the others come once, in order.
  while (lines.size() > 3 && lines[0].index == 1 && lines[1].index == 1) lines.erase(lines.begin());
  ASSERT_EQ(lines.size(), 3u);
  std::set<std::string> firsts;
  for (int k = 0; k < 3; ++k) {
    EXPECT_EQ(lines[size_t(k)].index, k + 1);
    firsts.insert(lines[size_t(k)].first);
    if (k > 0) {
      EXPECT_GE(lines[size_t(k - 1)].score, lines[size_t(k)].score);
    }
  }
  EXPECT_EQ(firsts.size(), 3u) << "distinct first moves";
  EXPECT_EQ(lines[0].first, best.back().first);
  EXPECT_EQ(lines[0].score, best.back().score);
  EXPECT_EQ(answer.move, lines[0].first);
}

// No more lines than root moves; values outside 1 to 10 are refused.
TEST(MultiPv, AsManyLinesAsThereAreMovesAndOnlyValidValues) {
  testing_support::EngineProcess engine;
  Gui gui(engine, {"Ownbook=false", "MultiPV=5"});
  gui.send("position fen 1r5k/8/8/8/8/8/7P/K7 w - - 0 1");   // Ka2, h3 and h4
  const GoAnswer answer = gui.go("go depth 4");
  ASSERT_TRUE(answer.answered);
  std::set<std::string> firsts;
  for (const MultiPvLine& line : deepestLines(answer)) firsts.insert(line.first);
  EXPECT_EQ(firsts, (std::set<std::string>{"a1a2", "h2h3", "h2h4"}));
  for (const char* value : {"0", "11", "many"}) {
    gui.send(std::string("setoption name MultiPV value ") + value);
    const std::vector<std::string> lines = gui.ready();
    EXPECT_EQ(lines.front(), std::string("info string Option ignoree, valeur invalide : multipv ") + value);
  }
}

}  // namespace
