// A short game the engine plays against itself with pondering, through two processes and a
// driver that does what a GUI does: after each move the mover ponders on the reply it expects,
// and when the real reply comes it gets "ponderhit" or "stop". Every move is legal, every clock
// is kept, and every go and go ponder gets exactly one bestmove, never before its verdict.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <sstream>
#include <string>
#include <vector>

#include "support/engine_process.h"
#include "support/gui.h"

using testing_support::EngineProcess;
using testing_support::GoAnswer;
using testing_support::Gui;
using testing_support::isLegalIn;
using testing_support::legalMoves;

namespace {

constexpr int PLIES = 40;
constexpr int START_CLOCK_MS = 3000;
constexpr int INCREMENT_MS = 50;

// One side as the driver sees it: its engine and the position it ponders on, if any.
struct Player {
  EngineProcess engine;
  Gui gui{engine};
  std::string pondered;   // the position sent with go ponder; empty when not pondering
};

// The lines a pondering engine has sent so far; a bestmove among them came before its verdict.
bool answeredEarly(EngineProcess& engine) {
  const auto start = std::chrono::steady_clock::now();
  while (std::chrono::steady_clock::now() - start < std::chrono::milliseconds(20)) {
    const auto line = engine.readLine(0.002);
    if (!line) return false;
    if (line->rfind("bestmove", 0) == 0) return true;
  }
  return false;
}

std::string clocks(const int (&clockMs)[2]) {
  std::ostringstream out;
  out << "wtime " << clockMs[1] << " btime " << clockMs[0] << " winc " << INCREMENT_MS << " binc " << INCREMENT_MS;
  return out.str();
}

TEST(PonderSelfPlay, TwoPonderingEnginesPlayWithOneBestmoveForEveryRequest) {
  Player players[2];   // black, white
  int clockMs[2] = {START_CLOCK_MS, START_CLOCK_MS};
  std::string position = "startpos moves";
  int hits = 0;
  int misses = 0;
  for (int ply = 0; ply < PLIES && !legalMoves(position).empty(); ++ply) {
    const int side = ply % 2 == 0 ? 1 : 0;
    Player& mover = players[side];
    GoAnswer answer;
    if (!mover.pondered.empty()) {
      ASSERT_FALSE(answeredEarly(mover.engine)) << "bestmove before the verdict: " << mover.pondered;
      if (mover.pondered == position) {
        mover.gui.send("ponderhit");
        answer = mover.gui.waitBestmove(10.0);
        ++hits;
      } else {
        mover.gui.send("stop");
        const GoAnswer dropped = mover.gui.waitBestmove(2.0);
        ASSERT_TRUE(dropped.answered) << "stop after go ponder: " << mover.pondered;
        ++misses;
      }
    }
    if (!answer.answered) {
      mover.gui.send("position " + position);
      answer = mover.gui.go("go " + clocks(clockMs), 10.0);
    }
    mover.pondered.clear();
    ASSERT_TRUE(answer.answered) << position;
    ASSERT_TRUE(isLegalIn(position, answer.move)) << "illegal " << answer.move << " after " << position;
    clockMs[side] -= int(answer.seconds * 1000);
    ASSERT_GT(clockMs[side], 0) << "lost on time after " << position;
    clockMs[side] += INCREMENT_MS;
    position += " " + answer.move;
    if (!answer.ponder.empty() && isLegalIn(position, answer.ponder)) {
      mover.pondered = position + " " + answer.ponder;
      mover.gui.ponder(mover.pondered, clocks(clockMs));
    }
  }
  RecordProperty("ponderhits", hits);
  RecordProperty("misses", misses);
  EXPECT_GT(hits, 0) << position;
  // A go ponder still open at the end gets its answer too, and no other line follows.
  for (Player& player : players) {
    if (player.pondered.empty()) continue;
    player.gui.send("stop");
    EXPECT_TRUE(player.gui.waitBestmove(2.0).answered);
    for (const std::string& line : player.gui.ready()) {
      EXPECT_NE(line.rfind("bestmove", 0), 0u) << line;
    }
  }
}

}  // namespace
