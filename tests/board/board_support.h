// Shared helpers of the board tests: tables built once, positions set up, game moves played.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "board/state.h"

namespace board_test {

// The number of the square with this name ("e4" is 54).
inline int sq(const char* name) { return 10 * (name[0] - 'a' + 1) + (name[1] - '0'); }

// Fixture whose suite builds the board tables once and starts each test from the standard position.
class BoardTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite();
  void SetUp() override;
};

void setUpStandard();

// Sets up the FEN and fails the test when it is refused.
void setUpFen(const std::string& fen);

// Coordinate texts of the legal moves of the game position, sorted.
std::vector<std::string> legalMoveTexts();

// Plays the legal move with this coordinate text as a game move, as the main loop does; returns
// false when no legal move has that text.
bool playGameMove(const std::string& text);

// A line of moves played below the game position as the search plays them, from the root at
// ply 1; whatever is still played is taken back when the line ends.
class SearchLine {
 public:
  SearchLine();
  ~SearchLine();
  SearchLine(const SearchLine&) = delete;
  SearchLine& operator=(const SearchLine&) = delete;

  // Plays the legal move with this coordinate text; false when there is none.
  bool play(const std::string& text);
  void takeBack();
  // The move that led to the current ply (the last game move at the root).
  const board::MoveEntry& lastMove() const;
  std::vector<std::string> legalMoves() const;
  int length() const { return count; }

 private:
  board::MoveEntry entries[board::PLY_RECORDS];
  int count = 0;
};

// Coordinate texts of the legal moves at searchPly after lastMove, sorted.
std::vector<std::string> legalMoveTexts(const board::MoveEntry& lastMove);

// Text of every field of the board squares and the piece list (activity records by slot and
// ply), so that two states can be compared with a readable difference.
std::string positionDump();

// Text of every field of a ply record.
std::string plyRecordDump(const board::PlyRecord& record);

// Differences between the record's material and activity sums and a fresh count over the live
// pieces; empty when they agree. The development sum is compared only when asked.
std::string sumErrors(const board::PlyRecord& record, bool withDevelopment);

}  // namespace board_test
