// The engine playing through its binary as a GUI drives it: one legal bestmove for every go,
// whatever its limits; stop, isready and the end of input during a search; the answers of a
// finished game; pondering's waiting paths.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "support/engine_process.h"
#include "support/gui.h"

using testing_support::EngineProcess;
using testing_support::GoAnswer;
using testing_support::Gui;
using testing_support::expectQuietUntilReady;
using testing_support::isLegalIn;
using testing_support::withMove;
using testing_support::wordAfter;

namespace {

// The leading word fen lets the text follow "position " directly, just as "startpos" does. White
// is to move, so wtime is the mover's clock.
constexpr const char* MIDDLEGAME = "fen r1bq1rk1/pp2bppp/2n2n2/3p4/3P4/2NB1N2/PP3PPP/R1BQ1RK1 w - - 4 10";

// One engine serves all the cases, so each go also runs on whatever the searches before it left
// behind. That makes the order of the cases part of the test.
TEST(Play, EveryGoGetsOneLegalBestmove) {
  struct Case {
    std::string position;
    std::string go;
  };
  // The limits differ in kind and in word order: movestogo may come before the clocks, and btime
  // before wtime. In the last case Black is to move with 800 ms while White has a minute.
  const Case cases[] = {
      {"startpos", "go depth 1"},
      {"startpos moves e2e4", "go depth 2"},
      {"startpos moves e2e4 e7e5", "go depth 3"},
      {MIDDLEGAME, "go depth 4"},
      {"startpos moves d2d4 d7d5 c2c4", "go depth 5"},
      {"fen 8/5pk1/6p1/8/8/5KP1/5P2/8 w - - 0 50", "go depth 6"},
      {MIDDLEGAME, "go nodes 20000"},
      {MIDDLEGAME, "go movetime 300"},
      {"startpos moves g1f3", "go wtime 2000 btime 2000"},
      {"startpos moves g1f3 d7d5", "go wtime 3000 btime 2000 winc 100 binc 100"},
      {MIDDLEGAME, "go wtime 5000 btime 5000 movestogo 10"},
      {MIDDLEGAME, "go movestogo 2 wtime 1000 btime 1000"},
      {"startpos moves e2e4", "go btime 800 wtime 60000 binc 0 winc 0"},
  };
  EngineProcess engine;
  Gui gui(engine);
  for (const Case& c : cases) {
    gui.send("position " + c.position);
    const GoAnswer answer = gui.go(c.go);
    ASSERT_TRUE(answer.answered) << c.go;
    EXPECT_TRUE(isLegalIn(c.position, answer.move)) << c.position << " / " << c.go << ": " << answer.move;
    if (!answer.ponder.empty()) {
      // The ponder move is the reply the engine expects, so it must be legal after the bestmove
      // has been played, not in the position searched.
      EXPECT_TRUE(isLegalIn(withMove(c.position, answer.move), answer.ponder)) << c.go << ": ponder " << answer.ponder;
    }
    expectQuietUntilReady(gui, c.go);
  }
}

TEST(Play, GoDepthSearchesToThatDepthAndNoFurther) {
  EngineProcess engine;
  Gui gui(engine);
  gui.send("position " + std::string(MIDDLEGAME));
  const GoAnswer answer = gui.go("go depth 4");
  ASSERT_TRUE(answer.answered);
  // The spaces around the word keep seldepth from matching, so the last line found reports the
  // nominal depth.
  const std::string deepest = answer.lastWith(" depth ");
  EXPECT_EQ(wordAfter(deepest, "depth"), "4") << deepest;
}

// A mate search holds the deepest ply for itself; the next search goes as deep as before.
TEST(Play, GoMateLeavesTheDeepestPlyAsItWas) {
  EngineProcess engine;
  Gui gui(engine);
  gui.send("position fen 6k1/5ppp/8/8/8/8/5PPP/3R2K1 w - - 0 1");
  const GoAnswer mate = gui.go("go mate 1");
  ASSERT_TRUE(mate.answered);
  EXPECT_EQ(mate.move, "d1d8");
  gui.send("position " + std::string(MIDDLEGAME));
  const GoAnswer deep = gui.go("go depth 3");
  ASSERT_TRUE(deep.answered);
  // A depth limit left behind by the mate in one would show here as a search that stops short of
  // 3.
  EXPECT_EQ(wordAfter(deep.lastWith(" depth "), "depth"), "3");
}

// Positions checked with another engine: the mate and its only first move.
TEST(Play, MatesAreFoundWithTheirDistance) {
  struct Case {
    const char* fen;
    const char* mate;
    const char* move;
  };
  const Case cases[] = {
      {"6k1/5ppp/8/8/8/8/5PPP/3R2K1 w - - 0 1", "1", "d1d8"},
      {"r2qkb1r/pp2nppp/3p4/2pNN1B1/2BnP3/3P4/PPP2PPP/R2bK2R w KQkq - 1 1", "2", "d5f6"},
      {"6k1/pp4p1/2p5/2bp4/8/P5Pb/1P3rrP/2BRRN1K b - - 0 1", "2", "g2g1"},
      {"r5rk/5p1p/5R2/4B3/8/8/7P/7K w - - 0 1", "3", "f6a6"},
      {"r1b1kb1r/pppp1ppp/5q2/4n3/3KP3/2N3PN/PPP4P/R1BQ1B1R b kq - 0 1", "3", "f8c5"},
  };
  EngineProcess engine;
  Gui gui(engine);
  for (const Case& c : cases) {
    for (const std::string go : {"go mate 3", "go depth 6"}) {
      gui.send(std::string("position fen ") + c.fen);
      // Depth 6 of the last position takes two million nodes: seconds, many more on a loaded machine.
      const GoAnswer answer = gui.go(go, 120.0);
      ASSERT_TRUE(answer.answered) << c.fen;
      EXPECT_EQ(answer.move, c.move) << c.fen << " " << go;
      EXPECT_EQ(wordAfter(answer.lastWith("score"), "mate"), c.mate) << c.fen << " " << go;
    }
  }
}

// The search's window two pawns from a mate lies beyond the longest mate it can see: a pass that
// fails there sends a bound in range.
TEST(Play, MateScoresOfBoundLinesStayInRange) {
  EngineProcess engine;
  Gui gui(engine);
  gui.send("position fen 8/8/8/8/8/8/6k1/4K2R w K - 0 1 moves h1f1 g2h3 f1g1 h3h4 e1f2 h4h5");
  const GoAnswer answer = gui.go("go depth 13");
  ASSERT_TRUE(answer.answered);
  int mates = 0;
  for (const std::string& line : answer.lines) {
    const std::string mate = wordAfter(line, "mate");
    if (mate.empty()) continue;
    ++mates;
    EXPECT_LE(std::abs(std::stoi(mate)), 20) << line;
  }
  EXPECT_GT(mates, 0) << "the mate is found";
}

TEST(Play, InfiniteAnswersOnlyAfterStopAndIsreadyIsAnsweredMeanwhile) {
  struct Case {
    std::string position;
    const char* what;
  };
  // The second position matters because its search has nothing left to find almost at once: the
  // engine must hold its answer back even then, as the protocol allows no bestmove to go infinite
  // before stop.
  const Case cases[] = {
      {MIDDLEGAME, "a long search"},
      {"fen 6k1/5ppp/8/8/8/8/5PPP/3R2K1 w - - 0 1", "a mate in one, found at once"},
  };
  EngineProcess engine;
  Gui gui(engine);
  for (const Case& c : cases) {
    gui.send("position " + c.position);
    gui.send("go infinite");
    const GoAnswer early = gui.waitBestmove(0.5);
    EXPECT_FALSE(early.answered) << c.what << ": no bestmove before stop";
    // The lines of the running search may come before readyok, so they are read past. Only the
    // answered flag of the GoAnswer is used here, to carry the outcome out of the lambda.
    const GoAnswer ready = [&] {
      gui.send("isready");
      GoAnswer seen;
      while (auto line = engine.readLine(0.2)) {
        if (*line == "readyok") {
          seen.answered = true;
          break;
        }
      }
      return seen;
    }();
    EXPECT_TRUE(ready.answered) << c.what << ": readyok within 200 ms";
    gui.send("stop");
    const GoAnswer answer = gui.waitBestmove(2.0);
    ASSERT_TRUE(answer.answered) << c.what;
    EXPECT_TRUE(isLegalIn(c.position, answer.move)) << c.what << ": " << answer.move;
    expectQuietUntilReady(gui, c.what);
  }
}

// A go during a search ends that search with its move, then searches on its own limits: every
// go gets one bestmove, and the new line does not change the running search's limits. Without
// a position between them, each go searches the position after the engine's last move.
TEST(Play, AGoDuringASearchEndsItWithItsMoveThenSearches) {
  EngineProcess engine;
  Gui gui(engine);
  gui.send("position " + std::string(MIDDLEGAME));
  for (int i = 0; i < 3; ++i) {
    gui.send("go movetime 1000");
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  std::string position = MIDDLEGAME;
  for (int i = 0; i < 3; ++i) {
    const GoAnswer answer = gui.waitBestmove(i < 2 ? 0.5 : 2.0);
    ASSERT_TRUE(answer.answered) << "go " << i + 1;
    EXPECT_TRUE(isLegalIn(position, answer.move)) << "go " << i + 1 << ": " << answer.move;
    position = withMove(position, answer.move);
  }
  expectQuietUntilReady(gui, "after three go lines");

  const std::string pondered = "startpos moves e2e4 e7e5";
  gui.ponder(pondered, "infinite");
  gui.send("ponderhit");
  gui.send("go nodes 21");
  const GoAnswer hit = gui.waitBestmove(0.5);
  ASSERT_TRUE(hit.answered) << "the go ends the search the ponderhit made the engine's";
  EXPECT_TRUE(isLegalIn(pondered, hit.move)) << hit.move;
  const GoAnswer next = gui.waitBestmove(2.0);
  ASSERT_TRUE(next.answered) << "go nodes 21";
  EXPECT_TRUE(isLegalIn(withMove(pondered, hit.move), next.move)) << next.move;
  expectQuietUntilReady(gui, "after the go that followed ponderhit");
}

// A search takes every line that waits at each of its polls: a burst of lines before isready or
// stop does not delay the answer by a poll per line.
TEST(Play, ASearchTakesABurstOfLinesAtOnce) {
  struct Case {
    const char* line;
    int count;
    const char* last;
    const char* answer;
  };
  const Case cases[] = {
      {"where", 40, "isready", "readyok"},
      {"setoption name Ponder value true", 30, "stop", "bestmove"},
  };
  EngineProcess engine;
  Gui gui(engine);
  for (const Case& c : cases) {
    gui.send("position " + std::string(MIDDLEGAME));
    gui.send("go infinite");
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    std::string burst;
    for (int i = 0; i < c.count; ++i) burst += std::string(c.line) + "\n";
    const double sent = testing_support::secondsNow();
    engine.send(burst + c.last + "\n");
    double answered = 0;
    while (auto line = engine.readLine(1.0)) {
      if (line->rfind(c.answer, 0) == 0) {
        answered = testing_support::secondsNow();
        break;
      }
    }
    ASSERT_GT(answered, 0) << c.last;
    // A few polls at most, with room for a loaded machine.
    EXPECT_LT(answered - sent, 0.1) << c.count << " lines before " << c.last;
    if (std::string(c.last) != "stop") {
      gui.send("stop");
      ASSERT_TRUE(gui.waitBestmove(1.0).answered);
    }
    expectQuietUntilReady(gui, c.last);
  }
}

TEST(Play, StopEndsABoundedSearchAndAStrayStopAnswersNothing) {
  EngineProcess engine;
  Gui gui(engine);
  // With no search running, this stop must neither be answered nor be remembered and cut short the
  // go that follows.
  gui.send("stop");
  expectQuietUntilReady(gui, "stop before any go");
  gui.send("position " + std::string(MIDDLEGAME));
  gui.send("go depth 30");
  // Sent straight after the go, the stop may be waiting before the search has properly begun. It
  // must still take effect, since depth 30 would not be expected to end within the five seconds
  // allowed below.
  gui.send("stop");
  const GoAnswer answer = gui.waitBestmove(5.0);
  ASSERT_TRUE(answer.answered);
  EXPECT_TRUE(isLegalIn(MIDDLEGAME, answer.move));
  gui.send("stop");
  expectQuietUntilReady(gui, "stop after the bestmove");
}

TEST(Play, AFinishedGameIsAnsweredWithTheNullMove) {
  struct Case {
    std::string position;
    std::string score;
  };
  // Both ways a game can end without a legal move are covered. Checkmate scores mate 0 for the
  // side to move; in the second position Black is not in check but has no move, so the stalemate
  // scores cp 0.
  const Case cases[] = {
      {"fen 6k1/5ppp/8/8/8/8/5PPP/3R2K1 w - - 0 1 moves d1d8", "score mate 0"},
      {"fen 7k/5Q2/6K1/8/8/8/8/8 b - - 0 1", "score cp 0"},
      {"startpos moves f2f3 e7e5 g2g4 d8h4", "score mate 0"},
  };
  EngineProcess engine;
  Gui gui(engine);
  for (const Case& c : cases) {
    gui.send("position " + c.position);
    const GoAnswer answer = gui.go("go movetime 200");
    ASSERT_TRUE(answer.answered) << c.position;
    EXPECT_EQ(answer.move, "0000") << c.position;
    EXPECT_NE(answer.lastWith("score").find(c.score), std::string::npos) << c.position;
    expectQuietUntilReady(gui, c.position);
  }
}

TEST(Play, GoWithoutAPositionSearchesTheStartPosition) {
  EngineProcess engine;
  // No position command is sent in this test. With the book switched off, the moves have to come
  // from the search.
  Gui gui(engine, {"Ownbook=false"});
  const GoAnswer answer = gui.go("go depth 2");
  ASSERT_TRUE(answer.answered);
  EXPECT_TRUE(isLegalIn("startpos", answer.move)) << answer.move;
  // A second go plays on from the engine's own move.
  const GoAnswer next = gui.go("go depth 2");
  ASSERT_TRUE(next.answered);
  EXPECT_TRUE(isLegalIn("startpos moves " + answer.move, next.move)) << next.move;
}

TEST(Play, EndOfInputLetsTheSearchAnswerAndEndsTheEngine) {
  // Closing the input takes away any chance of a later stop, so for go infinite the end of input
  // has to act as one. Each case needs its own process because the engine exits at the end.
  for (const char* go : {"go depth 3", "go infinite"}) {
    EngineProcess engine;
    Gui gui(engine);
    gui.send("position startpos moves e2e4");
    gui.send(go);
    engine.closeInput();
    const GoAnswer answer = gui.waitBestmove(10.0);
    EXPECT_TRUE(answer.answered) << go;
    EXPECT_TRUE(isLegalIn("startpos moves e2e4", answer.move)) << go << ": " << answer.move;
    EXPECT_EQ(engine.waitExit(5.0), 0) << go;
  }
}

// The clock guard: with a fraction of a second on the clock the move comes within it.
TEST(Play, ATinyClockIsNotOverrun) {
  struct Case {
    const char* go;
    double seconds;
  };
  // White is to move, so btime never limits these searches. A clock already below zero must still
  // give a legal move, and is held to the same 0.1 seconds as wtime 100.
  const Case cases[] = {
      {"go wtime 300 btime 300", 0.3},
      {"go wtime 100", 0.1},
      {"go wtime -50 btime 1000", 0.1},
      {"go movetime 150", 0.15},
  };
  EngineProcess engine;
  Gui gui(engine);
  for (const Case& c : cases) {
    gui.send("position " + std::string(MIDDLEGAME));
    // Waiting for readyok first means the position has been set up before the go is sent, so the
    // measured time belongs to the go alone.
    gui.ready();
    const GoAnswer answer = gui.go(c.go);
    ASSERT_TRUE(answer.answered) << c.go;
    EXPECT_TRUE(isLegalIn(MIDDLEGAME, answer.move)) << c.go;
    // The margin of the pipes and the scheduler on a loaded machine.
    EXPECT_LT(answer.seconds, c.seconds + 0.15) << c.go;
  }
}

// The first touches of a table's memory are slow; a fresh or resized table must not make a short
// movetime overrun.
TEST(Play, AShortMovetimeIsKeptOnAFreshAndOnAResizedTable) {
  const std::string position = "fen k7/6p1/8/8/8/8/7P/K7 w - - 0 1 moves h2h4 a8b8 a1a2 g7g5 a2a1 g5h4";
  EngineProcess engine;
  Gui gui(engine);
  for (const char* before : {"", "setoption name Hash value 256", ""}) {
    if (*before != '\0') gui.send(before);
    gui.send("position " + position);
    gui.ready();
    const GoAnswer answer = gui.go("go movetime 17", 2.0);
    ASSERT_TRUE(answer.answered) << before;
    EXPECT_TRUE(isLegalIn(position, answer.move)) << answer.move;
    // The margin of the pipes and the scheduler on a loaded machine.
    EXPECT_LT(answer.seconds, 0.017 + 0.04) << before;
  }
}

TEST(Play, PonderReplyComesWithPonderOnAndNeverAfterAMate) {
  EngineProcess engine;
  Gui gui(engine);
  gui.send("position " + std::string(MIDDLEGAME));
  const GoAnswer on = gui.go("go depth 4");
  ASSERT_TRUE(on.answered);
  EXPECT_FALSE(on.ponder.empty()) << "Ponder is on by default";
  EXPECT_TRUE(isLegalIn(withMove(MIDDLEGAME, on.move), on.ponder)) << on.ponder;

  gui.send("position fen 6k1/5ppp/8/8/8/8/5PPP/3R2K1 w - - 0 1");
  const GoAnswer mating = gui.go("go depth 3");
  ASSERT_TRUE(mating.answered);
  EXPECT_EQ(mating.move, "d1d8");
  EXPECT_EQ(mating.ponder, "") << "a mating move expects no reply";

  // The position and depth of the first search are repeated, so the missing ponder move can be put
  // down to the option.
  gui.send("setoption name Ponder value false");
  gui.send("position " + std::string(MIDDLEGAME));
  const GoAnswer off = gui.go("go depth 4");
  ASSERT_TRUE(off.answered);
  EXPECT_EQ(off.ponder, "");
}

// A go ponder waits for the GUI's verdict: ponderhit asks for the move, stop gets the one
// answer the go ponder is owed.
TEST(Play, GoPonderIsAnsweredOnceOnPonderhitOrStop) {
  EngineProcess engine;
  Gui gui(engine);
  // Ponderhit means the expected move was played, so the answer must be legal in this very
  // position. The second half plays the other outcome, where the opponent chose something else.
  const std::string pondered = "startpos moves e2e4 e7e5";
  gui.ponder(pondered, "wtime 2000 btime 2000");
  EXPECT_FALSE(gui.waitBestmove(0.3).answered) << "no answer before the GUI's verdict";
  gui.send("ponderhit");
  const GoAnswer hit = gui.waitBestmove(5.0);
  ASSERT_TRUE(hit.answered);
  EXPECT_TRUE(isLegalIn(pondered, hit.move)) << hit.move;
  expectQuietUntilReady(gui, "after ponderhit");

  gui.ponder(pondered + " g1f3 b8c6", "wtime 2000 btime 2000");
  gui.send("stop");
  const GoAnswer missed = gui.waitBestmove(2.0);
  ASSERT_TRUE(missed.answered);
  // The GUI throws away the answer to a missed ponder, so the null move is accepted as well as a
  // legal one.
  EXPECT_TRUE(missed.move == "0000" || isLegalIn(pondered + " g1f3 b8c6", missed.move)) << missed.move;
  // The game goes on with g8f6 instead of the pondered b8c6. The next bestmove must belong to this
  // position, not to the search that was stopped.
  gui.send("position " + pondered + " g1f3 g8f6");
  const GoAnswer real = gui.go("go wtime 2000 btime 2000");
  ASSERT_TRUE(real.answered);
  EXPECT_TRUE(isLegalIn(pondered + " g1f3 g8f6", real.move)) << real.move;
  expectQuietUntilReady(gui, "after the real go");
}

TEST(Play, DisplayShowsTheBoardItsFenAndKey) {
  EngineProcess engine;
  Gui gui(engine);
  gui.send("position startpos moves e2e4");
  gui.send("d");
  std::vector<std::string> lines = engine.readUntil("Side to move: black");
  ASSERT_FALSE(lines.empty());
  // Whole lines are compared, so the spacing of the board counts too.
  const auto has = [&](const std::string& text) { return std::find(lines.begin(), lines.end(), text) != lines.end(); };
  EXPECT_TRUE(has(" | r | n | b | q | k | b | n | r | 8"));
  EXPECT_TRUE(has(" |   |   |   |   | P |   |   |   | 4"));
  EXPECT_TRUE(has("   a   b   c   d   e   f   g   h"));
  // The en passant square e3 is shown after e2e4 although no black pawn stands where it could
  // capture there.
  EXPECT_TRUE(has("Fen: rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq e3 0 1"));
  const auto key = std::find_if(lines.begin(), lines.end(), [](const std::string& l) { return l.rfind("Key: ", 0) == 0; });
  ASSERT_NE(key, lines.end());
  // Only the width is checked: 16 hexadecimal digits for a 64-bit key.
  EXPECT_EQ(key->size(), std::string("Key: ").size() + 16) << *key;
}

}  // namespace
