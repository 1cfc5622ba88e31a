#include "board/perft.h"

#include "board/fen.h"
#include "board/game.h"
#include "board/legal_moves.h"
#include "board/play.h"
#include "board/refresh.h"

namespace board {

namespace {

constexpr const char* INCOMPLETE_MARK = " (incomplete)";

// The running count's watch and how far the count has gone.
struct CountWatch {
  PerftWatch ask = nullptr;
  uint64_t leaves = 0;
  uint64_t nextLook = PERFT_POLL_NODES;
  bool stopped = false;
};
CountWatch countWatch;

// Adds counted leaves and asks the watch once another interval of them is done.
void addLeaves(uint64_t leaves) {
  countWatch.leaves += leaves;
  if (countWatch.ask == nullptr || countWatch.leaves < countWatch.nextLook) return;
  // The interval restarts from the count reached: a look at 65,540 leaves sets the next at
  // 131,076.
  countWatch.nextLook = countWatch.leaves + PERFT_POLL_NODES;
  if (countWatch.ask()) countWatch.stopped = true;
}

// The examinations of a count leave the evaluation's bytes, for as long as the count runs.
struct CountingMoves {
  CountingMoves() { countingMoves = true; }
  ~CountingMoves() { countingMoves = false; }
  CountingMoves(const CountingMoves&) = delete;
  CountingMoves& operator=(const CountingMoves&) = delete;
};

uint64_t countFrom(int depth, const MoveEntry& lastMove);

// The entry is a copy because taking the move back writes to it; it also serves as the last move
// for the replies.
uint64_t countThrough(MoveEntry entry, int depth) {
  playAtPly(entry);
  const uint64_t nodes = countFrom(depth - 1, entry);
  takeBackAtPly(entry);
  return nodes;
}

// Counts below the position; once the watch has ended the count, the moves left are skipped.
uint64_t countFrom(int depth, const MoveEntry& lastMove) {
  uint64_t nodes = 0;
  if (depth == 1) {
    nodes = countLegalMoves(lastMove);
    addLeaves(nodes);
    return nodes;
  }
  forEachLegalMove(lastMove, [&](const MoveEntry& entry) {
    if (!countWatch.stopped) nodes += countThrough(entry, depth);
  });
  return nodes;
}

}  // namespace

uint64_t perft(int depth) {
  if (depth <= 0) return 1;
  countWatch = CountWatch{};
  const CountingMoves counting;
  enterSearchRoot();
  const uint64_t nodes = countFrom(depth, board::lastGameMove);
  searchPly = 0;
  return nodes;
}

uint64_t perftDivide(int depth, std::string& out, PerftWatch watch) {
  uint64_t total = 0;
  countWatch = CountWatch{};
  countWatch.ask = watch;
  if (depth >= 1) {
    const CountingMoves counting;
    enterSearchRoot();
    forEachLegalMove(board::lastGameMove, [&](const MoveEntry& entry) {
      if (countWatch.stopped) return;
      const uint64_t nodes = depth == 1 ? 1 : countThrough(entry, depth);
      out += moveText(*entry.move) + ": " + std::to_string(nodes);
      out += countWatch.stopped ? std::string(INCOMPLETE_MARK) + "\n" : "\n";
      total += nodes;
    });
    searchPly = 0;
  }
  out += "Nodes searched: " + std::to_string(total);
  out += countWatch.stopped ? std::string(INCOMPLETE_MARK) + "\n" : "\n";
  countWatch = CountWatch{};
  return total;
}

}  // namespace board
