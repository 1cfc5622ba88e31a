// Pondering in this process: the ponder search leaves the position the GUI sent as a fresh
// set-up gives it, keeps its result only when it ended normally, and the engine's reply after
// the hit, or the position after a miss, is that of a fresh set-up of the same moves.
#include <gtest/gtest.h>

#include <string>

#include "base/output.h"
#include "board/game.h"
#include "board/play.h"
#include "search/limits.h"
#include "search/search_support.h"
#include "search/state.h"
#include "shell/main_loop.h"
#include "shell/shell_support.h"
#include "support/capture.h"
#include "support/gui.h"
#include "support/piped_input.h"
#include "uci/opponent.h"
#include "uci/settings.h"
#include "uci/state.h"

namespace {

using search_test::setPosition;
using shell_test::gameState;
using testing_support::withMove;

// The search polls the input: a reader on a pipe stands in for the GUI.
class Pondering : public search_test::SearchTest {
 protected:
  void SetUp() override {
    SearchTest::SetUp();
    uci::ponderResultReady = uci::ponderResultValid = uci::ponderAnswerDue = 0;
  }
  void TearDown() override {
    search::pondering = search::ponderhit = search::ponderStop = search::stopReceived = 0;
    SearchTest::TearDown();
  }
  void sendLine(const std::string& line) { ASSERT_TRUE(input.write(line + "\n")) << line; }
  // Ponders as go ponder depth would: the search ends by itself at that depth.
  static void ponderToDepth(int depth) {
    search::limits = search::Limits{};
    search::limits.depthGiven = 1;
    search::limits.depth = int8_t(depth);
    testing_support::captureStdout([] { uci::ponder(); });
  }

 private:
  testing_support::PipedInput input;
};

// The pondered move is the opponent's: a capture, a promotion, castling, en passant.
TEST_F(Pondering, TheStateAfterTheHitAndAfterAMissIsThatOfAFreshSetUp) {
  struct Case {
    const char* game;
    const char* pondered;
    const char* played;   // the opponent's move of a miss
  };
  const Case cases[] = {
      {"startpos moves e2e4 d7d5", "e4d5", "b1c3"},
      {"fen 8/P5k1/8/8/8/8/6Kp/8 w - - 0 1", "a7a8q", "g2h2"},
      {"fen 1n4k1/P7/8/8/8/8/6Kp/8 w - - 0 1", "a7b8n", "a7a8r"},
      {"fen r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1", "e1g1", "e1c1"},
      {"startpos moves e2e4 e7e5 g1f3 b8c6 f1c4 g8f6 d2d3 f8c5 c2c3", "e8g8", "d7d6"},
      {"startpos moves e2e4 a7a6 e4e5 d7d5", "e5d6", "d2d4"},
  };
  for (const Case& c : cases) {
    const std::string pondered = withMove(c.game, c.pondered);
    const std::string missed = withMove(c.game, c.played);
    setPosition(missed);
    const std::string freshMiss = gameState();
    setPosition(pondered);
    const std::string fresh = gameState();

    ponderToDepth(3);
    EXPECT_EQ(gameState(), fresh) << pondered << ": the pondered position stays as the GUI sent it";
    ASSERT_EQ(uci::ponderResultReady, 1) << pondered;
    board::MoveEntry reply{};
    ASSERT_TRUE(board::findGameMove(uci::ponderResult.bestMove, reply)) << pondered;
    const std::string replyText = board::moveText(*reply.move);
    // The hit: the main loop plays the stored reply on the pondered position.
    testing_support::captureStdout([&] { shell::playGameMove(reply); });
    const std::string afterHit = gameState();
    setPosition(withMove(pondered, replyText));
    EXPECT_EQ(afterHit, gameState()) << pondered << " " << replyText;

    // The miss: the GUI sends the move actually played.
    setPosition(pondered);
    ponderToDepth(2);
    setPosition(missed);
    EXPECT_EQ(gameState(), freshMiss) << missed;
  }
}

// A stopped ponder search stores nothing, not even the result of an earlier one, but its best
// move answers the go ponder; a result answers only the position it was searched in.
TEST_F(Pondering, AStoppedPonderSearchKeepsNoResultButAnswersWithItsMove) {
  const std::string pondered = "startpos moves e2e4 e7e5";
  setPosition(pondered);
  ponderToDepth(2);
  ASSERT_EQ(uci::ponderResultReady, 1);

  search::limits = search::Limits{};
  search::limits.infinite = 1;
  sendLine("stop");
  testing_support::captureStdout([] { uci::ponder(); });
  EXPECT_EQ(search::stopReceived, 1);
  EXPECT_EQ(uci::ponderResultReady, 0);
  EXPECT_EQ(search::ponderStop, 0) << "the next search starts afresh";
  const std::string move = uci::ponderAnswer.substr(std::string("bestmove ").size(), 4);
  EXPECT_EQ(uci::ponderAnswer.rfind("bestmove ", 0), 0u) << uci::ponderAnswer;
  board::MoveEntry found{};
  EXPECT_TRUE(search_test::findLegal(move, board::lastGameMove, found)) << uci::ponderAnswer;
}

// The hard guard starts at ponderhit, from the clock of the engine's side that go ponder sent,
// wherever the search then stands on the board.
TEST_F(Pondering, PonderhitStartsTheClockGuardOfTheEnginesSide) {
  setPosition("startpos moves e2e4 e7e5");
  testing_support::captureStdout([] {
    uci::inputLine = "go ponder wtime 100 btime 60000";
    uci::dispatchLine(uci::POLL_WAITING);
  });
  board::gameMode = board::MODE_ENGINE_WHITE;
  search::pondering = 1;
  search::ponderStop = 0;
  search::hardDeadline = 0;
  board::sideToMove = board::BLACK;   // a black node of the search
  const double before = base::clock();
  testing_support::captureStdout([] {
    uci::inputLine = "ponderhit";
    uci::dispatchLine(uci::POLL_SEARCHING);
  });
  board::sideToMove = board::WHITE;
  EXPECT_EQ(search::ponderhit, 1);
  // 100 ms less the 30 ms margin, from the hit on.
  EXPECT_GE(search::hardDeadline, before + 0.07 - 0.001);
  EXPECT_LE(search::hardDeadline, base::clock() + 0.07 + 0.001);
}

}  // namespace
