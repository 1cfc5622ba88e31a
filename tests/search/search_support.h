// Shared helpers of the search tests: tables built once, positions set up from a position
// command, moves played below the game position as the search plays them, and snapshots of
// the position for before-and-after comparisons.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "board/state.h"

namespace search_test {

// Fixture whose suite builds every table (hash tables of 1 MB) once; each test starts from the
// standard position with an empty transposition table and the search's line flags cleared.
class SearchTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite();
  void SetUp() override;
  void TearDown() override;
};

// Runs "position <text>" as the parser does (e.g. "startpos moves e2e4"); fails on refusal.
void setPosition(const std::string& text);

// The legal move with this coordinate text at searchPly after lastMove; false when none.
bool findLegal(const std::string& text, const board::MoveEntry& lastMove, board::MoveEntry& found);

// Every field of the board, the piece list, ply records 0 and 1, the activity records of
// plies 0 and 1, the side to move and the search ply, as text.
std::string positionSnapshot();

}  // namespace search_test
