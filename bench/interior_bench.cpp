// Speed of the interior search alone: from every position of the search bench, each legal root
// move is played and the position it reaches is searched by interiorSearch in a full window,
// as the full-width search does at its horizon. The table is emptied before each position, so
// the node count is the same in every run; it is printed as the signature, with the speed of
// the fastest of the rounds.
//
//   interior_bench [rounds]
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "base/input_reader.h"
#include "base/output.h"
#include "board/game.h"
#include "board/legal_moves.h"
#include "board/play.h"
#include "board/setup.h"
#include "hash/hash.h"
#include "search/state.h"
#include "shell/startup.h"
#include "support/horizon_search.h"
#include "uci/bench.h"

namespace {

constexpr int DEFAULT_ROUNDS = 5;

using Clock = std::chrono::steady_clock;

// Searches every root move of the position; returns the nodes counted.
int64_t searchPosition(const char* fen, int& rootMoves) {
  std::memset(hash::ttTable, 0, sizeof(hash::TtEntry) * hash::ttEntries);
  board::gameMode = std::strstr(fen, " b ") == nullptr ? board::MODE_ENGINE_WHITE : board::MODE_ENGINE_BLACK;
  board::setupFromFen(fen);
  search::resetSelectiveFlags();
  search::abortSearch = search::stopCmd = 0;
  search::referenceScore = 0;
  const int64_t before = search::nodes;
  testing_support::enterHorizonRoot();
  // The root moves are collected first: the search below rewrites the lists of ply 1's pieces
  // only deeper, but collecting keeps the walk simple.
  board::MoveEntry moves[256];
  int count = 0;
  board::forEachLegalMove(board::lastGameMove, [&](const board::MoveEntry& e) { moves[count++] = e; });
  for (int i = 0; i < count; ++i) testing_support::searchAtHorizon(moves[i], testing_support::HorizonCall{});
  board::searchPly = 0;
  rootMoves = count;
  return search::nodes - before;
}

}  // namespace

int main(int argc, char** argv) {
  const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : DEFAULT_ROUNDS;
  // The search polls the input every 65536 nodes; a silent pipe answers it.
  int ends[2];
  if (::pipe(ends) != 0) return 1;
  auto reader = std::make_unique<base::InputReader>(ends[0]);
  base::inputReader = reader.get();
  shell::initialiseForBench();
  search::nodeLimit = INT64_MAX / 2;
  search::nodes = search::nodesAtStart = 0;
  search::timeStart = base::clock();

  int64_t signature = 0;
  double best = 0;
  for (int round = 0; round < rounds; ++round) {
    int64_t total = 0;
    const Clock::time_point start = Clock::now();
    for (int i = 0; i < uci::BENCH_POSITION_COUNT; ++i) {
      int rootMoves = 0;
      const int64_t nodes = searchPosition(uci::BENCH_POSITIONS[i], rootMoves);
      if (round == 0) std::printf("position %2d: %3d root moves %9" PRId64 " nodes\n", i + 1, rootMoves, nodes);
      total += nodes;
    }
    const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    if (round == 0 || seconds < best) best = seconds;
    signature = total;
  }
  std::printf("Interior: %" PRId64 " nodes, best of %d rounds %.3f s, %.0f nps\n", signature, rounds, best,
              double(signature) / best);
  std::fflush(stdout);
  std::_Exit(0);
}
