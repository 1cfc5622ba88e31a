// The game file as a GUI's game leaves it: a GUI sends "position ... moves ..." and then "go",
// so the file must follow the game from the engine's own moves, and show the end of a game the
// engine finished.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

#include "support/engine_process.h"
#include "support/gui.h"

using testing_support::EngineProcess;
using testing_support::GoAnswer;
using testing_support::Gui;
using testing_support::legalMoves;

namespace {

std::string gameFileIn(const EngineProcess& engine) {
  std::ifstream in(engine.dir() + "/Chess.pgn", std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// The move part of a game file: what follows the empty line after the tags.
std::string movesOf(const std::string& game) {
  const size_t start = game.find("\n\n");
  return start == std::string::npos ? "" : game.substr(start + 1);
}

std::string plyCountOf(const std::string& game) {
  const std::string tag = "[PlyCount \"";
  const size_t start = game.find(tag);
  if (start == std::string::npos) return "";
  return game.substr(start + tag.size(), game.find('"', start + tag.size()) - start - tag.size());
}

// Plays a move by go and waits until the engine has gone back to waiting for the GUI.
GoAnswer playAndSettle(Gui& gui, const std::string& position) {
  gui.send("position " + position);
  const GoAnswer answer = gui.go("go depth 2");
  gui.ready();
  return answer;
}

TEST(GameRecord, TheGameFileFollowsAGuiGameAfterEachEngineMove) {
  EngineProcess engine;
  Gui gui(engine, {"Ownbook=false"});
  std::string position = "startpos moves e2e4";
  const GoAnswer first = playAndSettle(gui, position);
  ASSERT_TRUE(first.answered);
  std::string game = gameFileIn(engine);
  EXPECT_EQ(plyCountOf(game), "2") << game;
  EXPECT_EQ(movesOf(game).rfind("\n1.e4 ", 0), 0u) << game;

  position += " " + first.move + " " + legalMoves(position + " " + first.move).front();
  const GoAnswer second = playAndSettle(gui, position);
  ASSERT_TRUE(second.answered);
  game = gameFileIn(engine);
  EXPECT_EQ(plyCountOf(game), "4") << game;
  EXPECT_NE(movesOf(game).find(" 2."), std::string::npos) << game;
}

// A game the engine ends with its move is written with its result, as a game ended by a move
// the GUI sent is.
TEST(GameRecord, AMateByTheEngineEndsTheGameFileWithTheResult) {
  struct Case {
    const char* position;
    const char* moves;
  };
  const Case cases[] = {
      {"fen 6k1/5ppp/8/8/8/8/8/R5K1 w - - 0 1", "\n1.Ra8# 1-0 "},
      {"fen r5k1/8/8/8/8/8/5PPP/6K1 b - - 0 1", "\n1... Ra1# 0-1 "},
  };
  for (const Case& c : cases) {
    EngineProcess engine;
    Gui gui(engine);
    gui.send(std::string("position ") + c.position);
    const GoAnswer answer = gui.go("go depth 3");
    ASSERT_TRUE(answer.answered) << c.position;
    gui.ready();
    const std::string game = gameFileIn(engine);
    EXPECT_EQ(movesOf(game).substr(0, std::string(c.moves).size()), c.moves) << c.position << '\n' << game;
  }
}

}  // namespace
