#include "board/perft.h"

#include "board/fen.h"
#include "board/game.h"
#include "board/legal_moves.h"
#include "board/make_move.h"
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
  countWatch.nextLook = countWatch.leaves + PERFT_POLL_NODES;
  if (countWatch.ask()) countWatch.stopped = true;
}

char promotionText(uint8_t promo) {
  switch (promo) {
    case QUEEN:
      return 'q';
    case ROOK:
      return 'r';
    case BISHOP:
      return 'b';
    default:
      return 'n';
  }
}

uint64_t countFrom(int depth, const MoveEntry& lastMove);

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
    forEachLegalMove(lastMove, [&](const MoveEntry&) { ++nodes; });
    addLeaves(nodes);
    return nodes;
  }
  forEachLegalMove(lastMove, [&](const MoveEntry& entry) {
    if (!countWatch.stopped) nodes += countThrough(entry, depth);
  });
  return nodes;
}

}  // namespace

void enterSearchRoot() {
  plyRecords[ROOT_PLY] = plyRecords[0];
  inCheck[ROOT_PLY] = inCheck[0];
  evasionMask[ROOT_PLY] = evasionMask[0];
  discoverPiece[ROOT_PLY] = discoverPiece[0];
  discoverDir[ROOT_PLY] = discoverDir[0];
  // The root position's key reads the en passant square at its own ply; a root move overwrites it.
  epBit[ROOT_PLY] = epBit[0];
  searchPly = ROOT_PLY;
  regenList[ROOT_PLY][0] = 0;
}

void playAtPly(const MoveEntry& entry) {
  const MoveRecord& move = *entry.move;
  plyRecords[searchPly + 1] = plyRecords[searchPly];
  makeMove(entry.mover, move.from, move.to, move.special, move.promo, 1);
  ++searchPly;
  regenList[searchPly][0] = 0;
  updateCastling(entry.mover, move.from, move.to);
  refreshMoves(entry);
}

void takeBackAtPly(MoveEntry& entry) {
  --searchPly;
  unmakeMove(entry, 1);
}

std::string moveText(const MoveRecord& record) {
  std::string text = squareText(record.from) + squareText(record.to);
  if (record.special == PROMOTION) text += promotionText(record.promo);
  return text;
}

uint64_t perft(int depth) {
  if (depth <= 0) return 1;
  countWatch = CountWatch{};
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
