// Drives the root search directly, as the search driver starts it: from the game position set
// up by a position command, with the limits of a go command given in the uci settings.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>

#include "search/search_support.h"
#include "support/piped_input.h"

namespace root_test {

// What a root search left behind.
struct RootResult {
  uint32_t code = 0;       // the root's result code
  std::string best;        // bestMove in coordinates, or its end code letter
  std::string ponder;      // ponderMove likewise
  int32_t score = 0;       // lastScore from the side to move's view
  int depth = 0;           // iterationDepth when the search ended
  int64_t nodes = 0;       // nodes the search counted
  std::string output;      // what it sent to the GUI
};

// The search tests' fixture with an input reader on a silent pipe for the search's polls, the
// go settings of an unlimited search and the node counter at 0.
class RootSearchTest : public search_test::SearchTest {
 protected:
  static void SetUpTestSuite();
  static void TearDownTestSuite();
  void SetUp() override;
  void TearDown() override;

 private:
  static std::unique_ptr<testing_support::PipedInput> input;
};

// Sets up the FEN as the game position; fails the test on refusal.
void setFen(const std::string& fen);

// The limits of "go depth N", "go mate N" and "go infinite" (searches no budget ends).
void goDepth(int depth);
void goMate(int moves);
void goInfinite();

// A search under a node budget: the clock's node limit as the engine's turn sets it.
void goNodes(int64_t budget);

// Runs the root search from the game position as the driver does and collects its results.
RootResult search();

// The coordinate text of a line entry, or its end code letter.
std::string entryText(const board::MoveEntry& entry);

// True when the move with this text is legal in the game position.
bool isLegalInGame(const std::string& text);

}  // namespace root_test
