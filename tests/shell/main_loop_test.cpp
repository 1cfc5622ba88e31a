// The engine's turn and the main loop's move, in this process: the search leaves the game
// position as it found it, and a move played by the main loop leaves the same position, sums,
// key, history and game record as the position command that replays it.
#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "base/output.h"
#include "board/board_support.h"
#include "board/fen.h"
#include "board/game.h"
#include "board/play.h"
#include "hash/hash.h"
#include "search/driver.h"
#include "search/limits.h"
#include "search/search_support.h"
#include "search/state.h"
#include "shell/main_loop.h"
#include "shell/shell_support.h"
#include "support/capture.h"
#include "support/piped_input.h"
#include "uci/settings.h"
#include "uci/state.h"

namespace {

using search_test::positionSnapshot;
using search_test::setPosition;
using shell_test::gameState;

// The search polls the input: a reader on a pipe that stays silent stands in for the GUI.
class EngineTurn : public search_test::SearchTest {
 protected:
  // Runs the engine's turn as go depth would; returns the move it chose, legal or not.
  static std::string searchToDepth(int depth) {
    search::limits = search::Limits{};
    search::limits.depthGiven = 1;
    search::limits.depth = int8_t(depth);
    board::MoveEntry chosen{};
    testing_support::captureStdout([&] {
      search::engineTurn();
      if (!board::findGameMove(search::bestMove, chosen)) chosen.move = nullptr;
    });
    return chosen.move == nullptr ? "none" : board::moveText(*chosen.move);
  }

 private:
  testing_support::PipedInput input;
};

// The game position's part of the state: the board, the piece list, ply record 0 and the
// activity records of ply 0 (ply 1 and below belong to the search).
std::string gamePositionSnapshot() {
  std::ostringstream out;
  const std::string snapshot = positionSnapshot();
  return snapshot.substr(0, snapshot.find("\nE_materiel", snapshot.find("\n0/0:")));
}

TEST_F(EngineTurn, SearchLeavesTheGamePositionAsItFoundIt) {
  const char* const positions[] = {
      "startpos",
      "fen r1bq1rk1/pp2bppp/2n2n2/3p4/3P4/2NB1N2/PP3PPP/R1BQ1RK1 w - - 4 10",
      "fen r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1",   // castling both ways
      "startpos moves e2e4 a7a6 e4e5 d7d5",                                          // en passant
      "fen 8/P5k1/8/8/8/8/6Kp/8 w - - 0 1",                                          // promotions
      "fen r3k2r/Pppp1ppp/1b3nbN/nP6/BBP1P3/q4N2/Pp1P2PP/R2Q1RK1 w kq - 0 1",       // in check
  };
  for (const char* position : positions) {
    setPosition(position);
    const std::string before = gamePositionSnapshot();
    const uint64_t key = hash::positionKey(search::nullMode);
    const std::string move = searchToDepth(4);
    EXPECT_NE(move, "none") << position;
    EXPECT_EQ(gamePositionSnapshot(), before) << position;
    EXPECT_EQ(hash::positionKey(search::nullMode), key) << position;
  }
}

// The clock guard counts from the moment the go's line arrived: whatever held the engine up
// before its turn began (the position's set-up, a slow disk, the scheduler) is the GUI's time
// too. Without an arrival it counts from the turn's start.
TEST_F(EngineTurn, TheClockGuardCountsFromTheGoLinesArrival) {
  setPosition("startpos");
  search::limits = search::Limits{};
  search::limits.movetimeGiven = 1;
  search::limits.movetimeMs = 300;
  const double arrival = base::clock() - 0.2;
  search::goArrival = arrival;
  testing_support::captureStdout([] { search::engineTurn(); });
  EXPECT_NEAR(search::hardDeadline, arrival + 0.29, 1e-9);
  EXPECT_EQ(search::goArrival, 0.0) << "an arrival serves one turn";
  testing_support::captureStdout([] { search::engineTurn(); });
  EXPECT_NEAR(search::hardDeadline, search::moveStart + 0.29, 1e-9);
}

// The engine plays both sides; after every move the state equals that of a position command
// with the same moves.
TEST_F(EngineTurn, MainLoopMovesAgreeWithThePositionCommand) {
  for (const char* start : {"startpos", "fen 8/P5k1/8/8/3r4/8/6Kp/2R5 w - - 0 1"}) {
    std::string position = std::string(start) + " moves";
    setPosition(start);
    for (int ply = 0; ply < 24; ++ply) {
      const std::string move = searchToDepth(2);
      if (move == "none") break;   // the game has ended
      board::MoveEntry chosen{};
      ASSERT_TRUE(board::findGameMove(search::bestMove, chosen));
      testing_support::captureStdout([&] { shell::playGameMove(chosen); });
      position += " " + move;
      EXPECT_EQ(board_test::sumErrors(board::plyRecords[0], false), "") << position;
      const std::string played = gameState();
      setPosition(position);
      ASSERT_EQ(played, gameState()) << position;
    }
  }
}

// Knights going back and forth for 510 plies: the record grows past its 500 plies keeping every
// entry, and the repetition history, which holds 142, is not written past its end.
TEST_F(EngineTurn, ALongGameKeepsEveryPlyInItsRecord) {
  const char* const shuffle[] = {"g1f3", "b8c6", "f3g1", "c6b8"};
  constexpr int PLIES = 510;
  for (int ply = 0; ply < PLIES; ++ply) {
    board::MoveEntry move{};
    ASSERT_TRUE(search_test::findLegal(shuffle[ply % 4], board::lastGameMove, move)) << ply;
    testing_support::captureStdout([&] { shell::playGameMove(move); });
  }
  ASSERT_EQ(board::gamePly, PLIES);
  EXPECT_GE(board::gameRecordCapacity, PLIES);
  const char* const texts[] = {"Nf3", "Nc6", "Ng1", "Nb8"};
  for (int ply = 1; ply <= PLIES; ++ply) {
    const board::GameMoveRecord& entry = board::gameRecord[ply];
    ASSERT_EQ(board::squareText(entry.from) + board::squareText(entry.to), shuffle[(ply - 1) % 4]) << ply;
    ASSERT_STREQ(entry.moveText, texts[(ply - 1) % 4]) << ply;
    ASSERT_EQ(entry.ply, ply);
  }
}

}  // namespace
