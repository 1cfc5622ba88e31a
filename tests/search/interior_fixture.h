// Drives the interior search as the full-width search does at its horizon: from the game
// position a root move is played at ply 1, and the position it reaches is searched by
// interiorSearch in a given window.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>

#include "board/state.h"
#include "search/search_support.h"
#include "support/horizon_search.h"
#include "support/piped_input.h"

namespace interior_test {

using testing_support::HorizonCall;

// What the interior search left for the position it searched (at ply 2).
struct Horizon {
  int32_t score;           // plyBest, from the searched side's view
  int32_t material;        // plyBestMaterial: material at the end of the best line
  int32_t staticValue;     // plyEval of the searched position
  int32_t staticMaterial;  // plyMaterial of the searched position
  int64_t nodes;           // nodes counted below the root move
  std::string line;        // the best line: moves in coordinates, then the end code letter
};

// The search tests' fixture with an input reader on a silent pipe for the search's polls, no
// node limit and the search's clock started.
class InteriorTest : public search_test::SearchTest {
 protected:
  static void SetUpTestSuite();
  static void TearDownTestSuite();
  void SetUp() override;
  void TearDown() override;
  // Writes the text to the engine's input and waits until the reader has a line of it.
  static void sendInput(const std::string& text);

 private:
  static std::unique_ptr<testing_support::PipedInput> input;
};

// Plays the move at the root and searches the position reached as the call says; the move is
// taken back afterwards.
Horizon searchAfter(const std::string& move, const HorizonCall& call = {});

// Text of a line: each move's coordinates and a blank, then the end code letter.
std::string lineText(const board::MoveEntry* line);

}  // namespace interior_test
