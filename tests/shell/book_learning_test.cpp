// The book in the engine's turn and the main loop, through the binary: the drawn first move,
// and the learning: after a book move, a game that has left the book with a clear score has
// the book's weights updated once, with its messages (which weights move is the book's own
// test).
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

#include "support/engine_process.h"
#include "support/gui.h"

using testing_support::EngineProcess;
using testing_support::GoAnswer;
using testing_support::Gui;
using testing_support::TempDir;

namespace {

std::string shippedBook() {
  std::ifstream in(std::string(QUILLON_SOURCE_DIR) + "/data/quillon.txt", std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

TEST(MainLoopBookLearning, TheFirstMoveIsDrawnAmongFourWithNoReply) {
  TempDir dir;
  dir.write("quillon.txt", shippedBook());
  for (int game = 0; game < 3; ++game) {
    EngineProcess engine(dir.path());
    Gui gui(engine);
    gui.send("position startpos");
    const GoAnswer first = gui.go("go wtime 60000 btime 60000");
    ASSERT_TRUE(first.answered);
    EXPECT_TRUE(first.move == "e2e4" || first.move == "d2d4" || first.move == "g1f3" || first.move == "c2c4")
        << first.move;
    EXPECT_EQ(first.ponder, "") << "a book move expects no reply";
  }
}

TEST(MainLoopBookLearning, AClearScoreAfterBookMovesUpdatesTheBookOnce) {
  TempDir dir;
  dir.write("quillon.txt", shippedBook());
  EngineProcess engine(dir.path());
  Gui gui(engine);
  gui.send("position startpos moves e2e4");
  const GoAnswer book = gui.go("go depth 3");
  ASSERT_TRUE(book.answered);
  ASSERT_NE(book.lastWith("Move found"), "") << "the reply to e4 comes from the book";

  // Black, the engine, is a queen up: a clear result, and the book is left behind.
  const std::string won = "fen rnbqkbnr/pppp1ppp/8/4p3/4P3/8/PPPP1PPP/RNB1KBNR w KQkq - 0 3";
  gui.send("position " + won);
  const GoAnswer learnt = gui.go("go depth 1");
  ASSERT_TRUE(learnt.answered);
  EXPECT_NE(learnt.lastWith("Mise \xe0 jour biblioth\xe8que d'ouverture en cours ..."), "");
  EXPECT_NE(learnt.lastWith("Mise \xe0 jour termin\xe9" "e"), "");

  gui.send("position " + won);
  const GoAnswer again = gui.go("go depth 1");
  ASSERT_TRUE(again.answered);
  EXPECT_EQ(again.lastWith("Mise \xe0 jour"), "") << "once after each stretch of book moves";
}

}  // namespace
