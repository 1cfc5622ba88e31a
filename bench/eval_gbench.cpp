// Cost of the static evaluation: evaluate on fixed positions of every phase, and at every node of
// short walks where the cost of the walk itself is measured alongside to be taken away.
#include <benchmark/benchmark.h>

#include <cstdint>

#include "bench_positions.h"
#include "board/game.h"
#include "board/init.h"
#include "board/legal_moves.h"
#include "board/play.h"
#include "board/setup.h"
#include "eval/evaluate.h"
#include "eval/pawns.h"

namespace {

constexpr int POSITION_COUNT = sizeof BENCH_POSITIONS / sizeof BENCH_POSITIONS[0];

void setUp(int index) {
  board::initBoardTables();
  board::setupFromFen(BENCH_POSITIONS[index].fen);
}

void evaluateGamePosition(benchmark::State& state) {
  const int index = int(state.range(0));
  setUp(index);
  for (auto _ : state) benchmark::DoNotOptimize(eval::evaluate(0));
  state.SetLabel(BENCH_POSITIONS[index].name);
}
BENCHMARK(evaluateGamePosition)->DenseRange(0, POSITION_COUNT - 1);

bool touchesPawns(const board::MoveEntry& entry) {
  return entry.move->letter == board::PAWN || entry.capLetter == board::PAWN;
}

// Walks every line of the depth, refreshing the pawn structure after pawn moves as the search
// does and evaluating each node `repeats` times; returns the nodes visited.
int64_t walk(int depth, const board::MoveEntry& lastMove, int repeats) {
  int64_t nodes = 0;
  board::forEachLegalMove(lastMove, [&](const board::MoveEntry& legal) {
    board::MoveEntry entry = legal;
    board::playAtPly(entry);
    if (touchesPawns(entry)) eval::pawnStructure();
    for (int i = 0; i < repeats; ++i) benchmark::DoNotOptimize(eval::evaluate(board::searchPly));
    ++nodes;
    if (depth > 1) nodes += walk(depth - 1, entry, repeats);
    board::takeBackAtPly(entry);
  });
  return nodes;
}

// Arguments: the position and the evaluations per node (0 measures the walk alone).
void evaluateWhileWalking(benchmark::State& state) {
  const int index = int(state.range(0));
  const int repeats = int(state.range(1));
  constexpr int WALK_DEPTH = 3;
  setUp(index);
  int64_t nodes = 0;
  for (auto _ : state) {
    board::enterSearchRoot();
    nodes += walk(WALK_DEPTH, board::lastGameMove, repeats);
    board::searchPly = 0;
  }
  state.counters["nodes"] = benchmark::Counter(double(nodes), benchmark::Counter::kIsRate);
  state.SetLabel(BENCH_POSITIONS[index].name);
}
BENCHMARK(evaluateWhileWalking)
    ->ArgsProduct({{0, 1, 3}, {0, 4}})
    ->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
