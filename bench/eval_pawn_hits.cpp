// Pawn-table hit rate along perft-like walks: every line of the depth is played as the search
// plays it, and the pawn structure is refreshed after each move that moves or takes a pawn.
// Usage: eval_pawn_hits [depth]   (default 4)
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "bench_positions.h"
#include "board/game.h"
#include "board/init.h"
#include "board/legal_moves.h"
#include "board/perft.h"
#include "board/play.h"
#include "board/setup.h"
#include "eval/pawns.h"
#include "hash/hash.h"

namespace {

constexpr int16_t TT_MB = 1;      // the transposition table is not used here
constexpr int16_t PAWN_MB = 2;    // the size the engine runs with
constexpr int DEFAULT_DEPTH = 4;

uint64_t calls = 0;

bool touchesPawns(const board::MoveEntry& entry) {
  return entry.move->letter == board::PAWN || entry.capLetter == board::PAWN;
}

void walk(int depth, const board::MoveEntry& lastMove) {
  board::forEachLegalMove(lastMove, [&](const board::MoveEntry& legal) {
    board::MoveEntry entry = legal;
    board::playAtPly(entry);
    if (touchesPawns(entry)) {
      eval::pawnStructure();
      ++calls;
    }
    if (depth > 1) walk(depth - 1, entry);
    board::takeBackAtPly(entry);
  });
}

}  // namespace

int main(int argc, char** argv) {
  const int depth = argc > 1 ? std::atoi(argv[1]) : DEFAULT_DEPTH;
  board::initBoardTables();
  hash::sizeHashTables(TT_MB, PAWN_MB);
  if (hash::pawnTable == nullptr) {
    std::printf("no pawn table\n");
    return 1;
  }
  std::printf("pawn table of %u entries, depth %d\n", hash::pawnEntries, depth);
  for (const BenchPosition& position : BENCH_POSITIONS) {
    board::setupFromFen(position.fen);
    calls = 0;
    hash::pawnStores = hash::pawnDisplaced = 0;
    board::enterSearchRoot();
    walk(depth, board::lastGameMove);
    board::searchPly = 0;
    const uint64_t misses = hash::pawnStores;
    const double hitRate = calls == 0 ? 0.0 : 100.0 * double(calls - misses) / double(calls);
    std::printf("%-12s probes %10llu  misses %9llu  displaced %9u  hit rate %5.1f %%\n",
                position.name, static_cast<unsigned long long>(calls),
                static_cast<unsigned long long>(misses), hash::pawnDisplaced, hitRate);
  }
  return 0;
}
