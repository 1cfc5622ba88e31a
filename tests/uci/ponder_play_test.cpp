// Pondering through the binary, as a GUI drives it: go ponder searches silently on the
// opponent's time; ponderhit gets one legal move within the clock sent with go ponder; stop,
// a new go or the end of input get the one answer the go ponder is owed; the Ponder option, the
// status texts, the pv lines and the position after a hit or a miss.
#include <gtest/gtest.h>

#include <algorithm>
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

constexpr const char* PONDERED = "startpos moves e2e4 e7e5";
constexpr const char* THREE_SECONDS = "wtime 3000 btime 3000";   // the clocks of most go ponder lines
// Black has just played the move pondered on; White mates with d1d8.
constexpr const char* MATE_IN_ONE = "fen 6k1/5ppp/8/8/8/8/5PPP/3R2K1 b - - 0 1 moves g8h8";

void pause(double seconds) { std::this_thread::sleep_for(std::chrono::duration<double>(seconds)); }

// What where answers, skipping the search's lines; "bestmove" when a bestmove came first.
std::string statusOf(Gui& gui) {
  gui.send("where");
  while (auto line = gui.process().readLine(5.0)) {
    if (line->rfind("bestmove", 0) == 0) return "bestmove";
    for (const char* status : {"Waiting ....", "Waiting permanent-brain uci", "search", "end of search"}) {
      if (*line == std::string("info ") + status) return status;
    }
  }
  return "no answer";
}

// The lines the search sent before the bestmove, from the ponderhit on, that report a depth.
int searchLines(const GoAnswer& answer) {
  return int(std::count_if(answer.lines.begin(), answer.lines.end(),
                           [](const std::string& line) { return line.find(" depth ") != std::string::npos; }));
}

// The position as the engine holds it: the board, its FEN and key from d, and the evaluation
// terms kept move by move (material, phase, pawns, castling, development and the rest).
std::vector<std::string> positionHeld(Gui& gui) {
  gui.send("eval");
  gui.send("d");
  std::vector<std::string> kept;
  while (auto line = gui.process().readLine(5.0)) {
    for (const char* term : {"phase", "E_materiel", "E_position", "E_tower", "pawnScore", "E_developpement",
                             "E_mob", "castle"}) {
      if (line->rfind(std::string("info string   ") + term + " ", 0) == 0) kept.push_back(*line);
    }
    if (line->rfind(" |", 0) == 0 || line->rfind("Fen: ", 0) == 0 || line->rfind("Key: ", 0) == 0) {
      kept.push_back(*line);
    }
    if (line->rfind("Side to move: ", 0) == 0) {
      kept.push_back(*line);
      break;
    }
  }
  return kept;
}

std::vector<std::string> freshlySetUp(const std::string& position) {
  EngineProcess engine;
  Gui gui(engine);
  gui.send("position " + position);
  return positionHeld(gui);
}

TEST(PonderPlay, APonderhitGetsOneLegalMoveWithinTheClockAndThePvStartsAtTheRoot) {
  EngineProcess engine;
  Gui gui(engine);
  gui.ponder(PONDERED, THREE_SECONDS);
  const GoAnswer silent = gui.waitBestmove(0.4);
  EXPECT_FALSE(silent.answered) << "no bestmove before ponderhit";
  // The GUI reads the pv from the position it sent, which holds the move pondered on.
  int pvLines = 0;
  for (const std::string& line : silent.lines) {
    if (line.find(" pv ") == std::string::npos) continue;
    ++pvLines;
    EXPECT_TRUE(isLegalIn(PONDERED, wordAfter(line, "pv"))) << line;
  }
  EXPECT_GT(pvLines, 0);
  gui.send("ponderhit");
  const GoAnswer hit = gui.waitBestmove(3.0);
  ASSERT_TRUE(hit.answered) << "the move comes within the clock";
  EXPECT_TRUE(isLegalIn(PONDERED, hit.move)) << hit.move;
  EXPECT_TRUE(isLegalIn(withMove(PONDERED, hit.move), hit.ponder)) << hit.ponder;
  expectQuietUntilReady(gui, "after ponderhit");
}

TEST(PonderPlay, AMissIsAnsweredOnceAndTheRealMoveIsSearched) {
  EngineProcess engine;
  Gui gui(engine);
  gui.ponder(PONDERED, THREE_SECONDS);
  pause(0.2);
  gui.send("isready");
  EXPECT_EQ(engine.readUntil("readyok", 0.2).empty(), false) << "isready is answered at once while pondering";
  gui.send("stop");
  const GoAnswer missed = gui.waitBestmove(1.0);
  ASSERT_TRUE(missed.answered);
  EXPECT_TRUE(isLegalIn(PONDERED, missed.move)) << "the ponder search's best move: " << missed.move;
  const std::string real = "startpos moves e2e4 c7c5";
  gui.send("position " + real);
  const GoAnswer answer = gui.go("go wtime 3000 btime 3000");
  ASSERT_TRUE(answer.answered);
  EXPECT_TRUE(isLegalIn(real, answer.move)) << answer.move;
  expectQuietUntilReady(gui, "after the real go");
}

// Switched off during the ponder search, the option ends it; the go ponder still waits for
// the GUI's verdict, and ponderhit then gets a search of its own.
TEST(PonderPlay, PonderOffEndsThePonderSearchButTheGoPonderStillWaitsForItsVerdict) {
  for (const char* verdict : {"stop", "ponderhit"}) {
    EngineProcess engine;
    Gui gui(engine);
    gui.ponder(PONDERED, THREE_SECONDS);
    pause(0.2);
    gui.send("setoption name Ponder value false");
    EXPECT_FALSE(gui.waitBestmove(0.3).answered) << verdict;
    EXPECT_EQ(statusOf(gui), "Waiting permanent-brain uci") << verdict;
    gui.send(verdict);
    const GoAnswer answer = gui.waitBestmove(3.0);
    ASSERT_TRUE(answer.answered) << verdict;
    EXPECT_TRUE(isLegalIn(PONDERED, answer.move)) << verdict << ": " << answer.move;
    EXPECT_EQ(answer.ponder, "") << verdict << ": Ponder is off";
    expectQuietUntilReady(gui, verdict);
  }
}

TEST(PonderPlay, WhereTellsEachWaitingState) {
  EngineProcess engine;
  Gui gui(engine);
  EXPECT_EQ(statusOf(gui), "Waiting ....");
  gui.ponder(PONDERED, THREE_SECONDS);
  pause(0.1);
  EXPECT_EQ(statusOf(gui), "search");
  gui.send("stop");
  ASSERT_TRUE(gui.waitBestmove(1.0).answered);
  EXPECT_EQ(statusOf(gui), "Waiting ....");
  // A ponder search that ended by itself.
  gui.ponder(MATE_IN_ONE, THREE_SECONDS);
  pause(0.2);
  EXPECT_EQ(statusOf(gui), "Waiting permanent-brain uci");
  gui.send("stop");
  ASSERT_TRUE(gui.waitBestmove(1.0).answered);
  // Before any ply there is no move to ponder on: the engine only waits, and stop gets a legal
  // move all the same (0000 only where there is none).
  for (const char* position : {"startpos", "fen K7/b7/1b6/1b6/8/8/8/k6B b - - 0 1"}) {
    gui.ponder(position, THREE_SECONDS);
    EXPECT_EQ(statusOf(gui), "Waiting permanent-brain uci") << position;
    gui.send("stop");
    const GoAnswer unplayed = gui.waitBestmove(1.0);
    ASSERT_TRUE(unplayed.answered) << position;
    EXPECT_TRUE(isLegalIn(position, unplayed.move)) << position << ": " << unplayed.move;
  }
  // One of its searchmoves, when it gave some.
  gui.ponder("startpos", std::string(THREE_SECONDS) + " searchmoves g1f3 b1c3");
  gui.send("stop");
  const GoAnswer listed = gui.waitBestmove(1.0);
  ASSERT_TRUE(listed.answered);
  EXPECT_TRUE(listed.move == "g1f3" || listed.move == "b1c3") << listed.move;
  gui.ponder("fen 7k/5Q2/6K1/8/8/8/8/8 b - - 0 1", THREE_SECONDS);
  gui.send("stop");
  const GoAnswer stalemated = gui.waitBestmove(1.0);
  ASSERT_TRUE(stalemated.answered);
  EXPECT_EQ(stalemated.move, "0000");
  expectQuietUntilReady(gui, "after the last stop");
}

// A GUI sends go ponder only when it means it: a move before its verdict would break UCI.
TEST(PonderPlay, GoPonderPondersWithThePonderOptionOff) {
  EngineProcess engine;
  Gui gui(engine, {"Ponder=false"});
  gui.ponder(PONDERED, THREE_SECONDS);
  EXPECT_FALSE(gui.waitBestmove(0.3).answered);
  EXPECT_EQ(statusOf(gui), "search");
  gui.send("ponderhit");
  const GoAnswer hit = gui.waitBestmove(3.0);
  ASSERT_TRUE(hit.answered);
  EXPECT_TRUE(isLegalIn(PONDERED, hit.move)) << hit.move;
  EXPECT_EQ(hit.ponder, "");
}

// The move pondered on is a capture, a promotion or a castling: after the hit the engine's
// reply, and after a miss the real move and the reply, leave the position a fresh set-up of the
// same moves gives.
TEST(PonderPlay, ThePositionAfterAHitOrAMissIsThatOfAFreshSetUp) {
  struct Case {
    const char* game;
    const char* pondered;
    const char* played;   // the opponent's move of a miss
  };
  const Case cases[] = {
      {"startpos moves e2e4 d7d5", "e4d5", "b1c3"},
      {"fen 1n4k1/P7/8/8/8/8/6Kp/8 w - - 0 1", "a7b8q", "a7a8q"},
      {"fen r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1", "e1g1", "e1c1"},
  };
  for (const Case& c : cases) {
    const std::string pondered = withMove(c.game, c.pondered);
    EngineProcess engine;
    Gui gui(engine);
    gui.ponder(pondered, "wtime 2000 btime 2000");
    pause(0.2);
    gui.send("ponderhit");
    const GoAnswer hit = gui.waitBestmove(3.0);
    ASSERT_TRUE(hit.answered) << pondered;
    ASSERT_TRUE(isLegalIn(pondered, hit.move)) << pondered << ": " << hit.move;
    gui.ready();
    EXPECT_EQ(positionHeld(gui), freshlySetUp(withMove(pondered, hit.move))) << pondered << " " << hit.move;

    gui.ponder(pondered, "wtime 2000 btime 2000");
    pause(0.1);
    gui.send("stop");
    ASSERT_TRUE(gui.waitBestmove(1.0).answered) << pondered;
    const std::string missed = withMove(c.game, c.played);
    gui.send("position " + missed);
    const GoAnswer reply = gui.go("go depth 2");
    ASSERT_TRUE(reply.answered) << missed;
    ASSERT_TRUE(isLegalIn(missed, reply.move)) << missed << ": " << reply.move;
    gui.ready();
    EXPECT_EQ(positionHeld(gui), freshlySetUp(withMove(missed, reply.move))) << missed << " " << reply.move;
  }
}

// A ponder search that ends by itself stays silent until the verdict; ponderhit is then
// answered from the stored result, without a new search.
TEST(PonderPlay, APonderSearchOnAMateEndsByItselfAndWaitsForTheVerdict) {
  EngineProcess engine;
  Gui gui(engine);
  gui.ponder(MATE_IN_ONE, "wtime 10000 btime 10000");
  const GoAnswer silent = gui.waitBestmove(1.0);
  EXPECT_FALSE(silent.answered) << "no bestmove before ponderhit";
  EXPECT_NE(silent.lastWith("score mate 1"), "") << "the mate was found while pondering";
  gui.send("ponderhit");
  const GoAnswer hit = gui.waitBestmove(2.0);
  ASSERT_TRUE(hit.answered);
  EXPECT_EQ(hit.move, "d1d8");
  EXPECT_EQ(hit.ponder, "") << "a mating move expects no reply";
  EXPECT_EQ(searchLines(hit), 0) << "the stored result answers";
  expectQuietUntilReady(gui, "after the mate");
}

// Under go ponder infinite the move waits for stop after the hit too.
TEST(PonderPlay, AnInfinitePonderAnswersOnlyAfterStop) {
  EngineProcess engine;
  Gui gui(engine);
  gui.ponder(MATE_IN_ONE, "infinite");
  EXPECT_FALSE(gui.waitBestmove(0.3).answered);
  gui.send("ponderhit");
  EXPECT_FALSE(gui.waitBestmove(0.3).answered) << "no bestmove before stop";
  gui.send("stop");
  const GoAnswer answer = gui.waitBestmove(1.0);
  ASSERT_TRUE(answer.answered);
  EXPECT_EQ(answer.move, "d1d8");
  expectQuietUntilReady(gui, "after stop");
}

// A go or a new position without stop drops the ponder: the go ponder is answered first.
TEST(PonderPlay, AGoWithoutStopAnswersTheGoPonderFirst) {
  EngineProcess engine;
  Gui gui(engine);
  gui.ponder(PONDERED, THREE_SECONDS);
  pause(0.2);
  const std::string real = "startpos moves e2e4 c7c5";
  gui.send("position " + real);
  gui.send("go depth 3");
  const GoAnswer dropped = gui.waitBestmove(2.0);
  ASSERT_TRUE(dropped.answered);
  EXPECT_TRUE(isLegalIn(PONDERED, dropped.move)) << dropped.move;
  const GoAnswer answer = gui.waitBestmove(5.0);
  ASSERT_TRUE(answer.answered);
  EXPECT_TRUE(isLegalIn(real, answer.move)) << answer.move;
  expectQuietUntilReady(gui, "after the go");
}

// A new position after ponderhit, before the move: the go ponder is answered with the move of
// its search, the position is taken, and the engine reads its input all along.
TEST(PonderPlay, APositionAfterPonderhitGetsTheMoveAndTheEngineKeepsReading) {
  for (const char* limits : {"infinite", "wtime 300000 btime 300000", "movetime 97684"}) {
    EngineProcess engine;
    Gui gui(engine);
    gui.ponder(PONDERED, limits);
    pause(0.3);
    gui.send("ponderhit");
    pause(0.1);
    const std::string next = "startpos moves e2e4";
    gui.send("position " + next);
    pause(0.5);
    gui.send("isready");
    const std::vector<std::string> lines = engine.readUntil("readyok", 1.0);
    ASSERT_FALSE(lines.empty()) << limits << ": isready is answered";
    std::vector<std::string> moves;
    for (const std::string& line : lines) {
      if (line.rfind("bestmove ", 0) == 0) moves.push_back(wordAfter(line, "bestmove"));
    }
    ASSERT_EQ(moves.size(), 1u) << limits << ": the go ponder gets one answer";
    EXPECT_TRUE(isLegalIn(PONDERED, moves[0])) << limits << ": " << moves[0];
    const GoAnswer answer = gui.go("go depth 2", 5.0);
    ASSERT_TRUE(answer.answered) << limits;
    EXPECT_TRUE(isLegalIn(next, answer.move)) << limits << ": " << answer.move;
    gui.send("quit");
    EXPECT_EQ(engine.waitExit(2.0), 0) << limits;
  }
}

// A new position without stop drops the go ponder, which is answered from the position it
// searched; a ponderhit after it confirms nothing.
TEST(PonderPlay, APositionBeforeTheVerdictAnswersTheGoPonder) {
  for (const double ponderSeconds : {0.0, 0.2}) {
    EngineProcess engine;
    Gui gui(engine);
    gui.ponder(PONDERED, THREE_SECONDS);
    pause(ponderSeconds);
    const std::string other = "startpos moves d2d4 d7d5 c2c4";
    gui.send("position " + other);
    gui.send("ponderhit");
    const GoAnswer dropped = gui.waitBestmove(1.0);
    ASSERT_TRUE(dropped.answered) << ponderSeconds;
    EXPECT_TRUE(isLegalIn(PONDERED, dropped.move)) << ponderSeconds << ": " << dropped.move;
    gui.send("stop");
    expectQuietUntilReady(gui, "after the ponderhit");
  }
}

// A stop and a ponderhit read together by the ponder search: the stop answers the go ponder, and
// the ponderhit after it confirms nothing (it would start the go ponder's search of depth 59).
TEST(PonderPlay, APonderhitAfterTheStopConfirmsNothing) {
  EngineProcess engine;
  Gui gui(engine);
  gui.send("position " + std::string(PONDERED));
  engine.send("go ponder depth 59\nstop\nponderhit\n");
  const GoAnswer answer = gui.waitBestmove(1.0);
  ASSERT_TRUE(answer.answered) << "the stop is answered at once";
  EXPECT_TRUE(isLegalIn(PONDERED, answer.move)) << answer.move;
  expectQuietUntilReady(gui, "after the stray ponderhit");
}

TEST(PonderPlay, TheEndOfInputWhilePonderingAnswersAndEndsTheEngine) {
  for (const char* position : {PONDERED, MATE_IN_ONE}) {
    EngineProcess engine;
    Gui gui(engine);
    gui.ponder(position, THREE_SECONDS);
    pause(0.2);
    engine.closeInput();
    const GoAnswer answer = gui.waitBestmove(2.0);
    ASSERT_TRUE(answer.answered) << position;
    EXPECT_TRUE(isLegalIn(position, answer.move)) << position << ": " << answer.move;
    EXPECT_EQ(engine.waitExit(5.0), 0) << position;
  }
}

// After an early ponderhit the search runs on to the node budget of the move; after a long
// ponder that budget is spent and the move comes at once; a tiny clock is not overrun.
TEST(PonderPlay, APonderhitGetsTheBudgetOfTheMoveCountedFromTheGoPonderWithinTheClock) {
  EngineProcess engine;
  Gui gui(engine);
  gui.ponder(PONDERED, "wtime 75000 btime 75000");
  gui.send("ponderhit");
  const GoAnswer early = gui.waitBestmove(10.0);
  ASSERT_TRUE(early.answered);
  const std::string last = early.lastWith(" nodes ");
  // A third of the smallest budget, 100000 nodes, where no new iteration starts.
  EXPECT_GE(std::stoll(wordAfter(last, "nodes")), 30000) << last;

  gui.ponder(PONDERED, "wtime 1500 btime 1500");
  pause(1.0);
  gui.send("ponderhit");
  const GoAnswer late = gui.waitBestmove(3.0);
  ASSERT_TRUE(late.answered);
  EXPECT_LT(late.seconds, 0.5) << "the budget that the clock's share of 50 ms buys is long spent";

  gui.ponder(PONDERED, "wtime 100 btime 60000");
  gui.ready();
  gui.send("ponderhit");
  const GoAnswer tiny = gui.waitBestmove(2.0);
  ASSERT_TRUE(tiny.answered);
  EXPECT_TRUE(isLegalIn(PONDERED, tiny.move)) << tiny.move;
  // The margin of the pipes and the scheduler on a loaded machine.
  EXPECT_LT(tiny.seconds, 0.1 + 0.15);
  expectQuietUntilReady(gui, "after the tiny clock");
}

}  // namespace
