// Perft counts of positions chosen for their special moves, walked as the search walks them.
#include "board/perft.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cstdint>
#include <string>
#include <vector>

#include "board/game.h"
#include "board/legal_moves.h"
#include "board/play.h"
#include "board/sums.h"
#include "board_support.h"

namespace {

using board_test::BoardTest;

struct PerftCase {
  const char* fen;
  std::vector<uint64_t> counts;  // depth 1, 2, ...
};

// Depths kept small so that the whole table stays at a few million nodes.
const PerftCase PERFT_CASES[] = {
    {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", {20, 400, 8902, 197281}},
    {"r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1", {48, 2039, 97862}},
    {"8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - - 0 1", {14, 191, 2812, 43238, 674624}},
    {"r3k2r/Pppp1ppp/1b3nbN/nP6/BBP1P3/q4N2/Pp1P2PP/R2Q1RK1 w kq - 0 1", {6, 264, 9467, 422333}},
    {"rnbq1k1r/pp1Pbppp/2p5/8/2B5/8/PPP1NnPP/RNBQK2R w KQ - 1 8", {44, 1486, 62379}},
    {"r4rk1/1pp1qppp/p1np1n2/2b1p1B1/2B1P1b1/P1NP1N2/1PP1QPPP/R4RK1 w - - 0 10", {46, 2079, 89890}},
    // The pawn taken en passant is all that shields a king from a bishop or a queen.
    {"7k/8/8/8/3Pp3/8/8/B3K3 b - d3 0 1", {4, 30, 182, 1703, 10676}},
    {"8/k7/8/8/3Pp3/8/8/4K1Q1 b - d3 0 1", {6, 106, 605, 13715, 76673}},
};

TEST_F(BoardTest, PerftMatchesThePublishedCounts) {
  for (const PerftCase& c : PERFT_CASES) {
    board_test::setUpFen(c.fen);
    for (size_t depth = 1; depth <= c.counts.size(); ++depth) {
      EXPECT_EQ(board::perft(int(depth)), c.counts[depth - 1]) << c.fen << " depth " << depth;
    }
  }
}

// The count adds the per-byte bit counts of up to sixteen sets before summing them: the sum
// must be the sets' bit count wherever their bits lie, up to every bit of all sixteen.
TEST(BitCounts, SumOfPerByteCountsIsTheBitCountOfTheSets) {
  const std::vector<std::vector<uint64_t>> cases = {
      {0},
      {1, uint64_t(1) << 63},
      {0x8000000000000001, 0x00ff00000000ff00, 0x0123456789abcdef},
      std::vector<uint64_t>(16, ~uint64_t(0)),
      std::vector<uint64_t>(16, 0xff00000000000000),
  };
  for (const std::vector<uint64_t>& sets : cases) {
    uint64_t counts = 0;
    uint64_t expected = 0;
    for (uint64_t set : sets) {
      counts += board::bitCountsPerByte(set);
      expected += uint64_t(std::popcount(set));
    }
    EXPECT_EQ(board::sumOfBytes(counts), expected) << std::hex << sets[0];
  }
}

// A count's examinations leave the evaluation's bytes; once it is over, a move played as the
// search plays it keeps the sums again, for every move of a position where they all change.
TEST_F(BoardTest, AfterACountTheExaminationsKeepTheSumsAgain) {
  board_test::setUpFen("r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1");
  EXPECT_EQ(board::perft(3), 97862u);
  board::enterSearchRoot();
  testing::internal::CaptureStdout();
  board::forEachLegalMove(board::lastGameMove, [](board::MoveEntry entry) {
    board::playAtPly(entry);
    board::checkEvalTerms(board::searchPly, false, board::ALL_PLIES);
    board::takeBackAtPly(entry);
  });
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
  board::searchPly = 0;
}

TEST_F(BoardTest, DivideWritesOneLinePerRootMoveAndTheTotal) {
  std::string out;
  EXPECT_EQ(board::perftDivide(2, out), 400u);
  EXPECT_NE(out.find("e2e4: 20\n"), std::string::npos) << out;
  EXPECT_NE(out.find("g1f3: 20\n"), std::string::npos) << out;
  EXPECT_EQ(std::count(out.begin(), out.end(), '\n'), 21) << "no empty line before the total";
  EXPECT_EQ(out.substr(out.size() - 21), "\nNodes searched: 400\n");

  board_test::setUpFen("k7/4P3/8/8/8/8/8/7K w - - 0 1");
  out.clear();
  EXPECT_EQ(board::perftDivide(1, out), 7u);
  for (const char* line : {"e7e8q: 1\n", "e7e8r: 1\n", "e7e8b: 1\n", "e7e8n: 1\n", "h1g1: 1\n"}) {
    EXPECT_NE(out.find(line), std::string::npos) << out;
  }
}

// A count asked to end stops within the poll interval, takes back every move it played and
// marks what it counted as incomplete.
TEST_F(BoardTest, DivideStopsWhenItsWatchSaysSoAndLeavesThePositionAsItWas) {
  static int polls = 0;
  polls = 0;
  const std::string before = board_test::positionDump();
  std::string out;
  const uint64_t counted = board::perftDivide(5, out, [] { return ++polls == 2; });
  EXPECT_EQ(polls, 2);
  EXPECT_GE(counted, 2 * board::PERFT_POLL_NODES);
  EXPECT_LT(counted, 3 * board::PERFT_POLL_NODES + 1000) << "no more than one interval and one leaf list past the stop";
  EXPECT_EQ(out.substr(out.size() - 14), " (incomplete)\n") << out;
  EXPECT_NE(out.find("\nNodes searched: " + std::to_string(counted) + " (incomplete)\n"), std::string::npos) << out;
  EXPECT_EQ(std::count(out.begin(), out.end(), '('), 2) << "the root move cut short and the total: " << out;
  EXPECT_EQ(board::searchPly, 0);
  EXPECT_EQ(board_test::positionDump(), before);
  EXPECT_EQ(board::perft(3), 8902u) << "the count still works";

  polls = 0;
  out.clear();
  EXPECT_EQ(board::perftDivide(3, out, [] { return ++polls > 100; }), 8902u) << "a watch that never fires";
  EXPECT_EQ(out.find("incomplete"), std::string::npos);
}

}  // namespace
