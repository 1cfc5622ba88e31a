// The Zobrist key of the current position.
#include <cassert>
#include <cstdint>

#include "hash/hash.h"

namespace hash {

namespace {

constexpr int BOARD_BITS = 64;

}  // namespace

uint64_t piecesKey() {
  uint64_t key = 0;
  for (const board::PieceEntry& piece : board::pieceList) {
    if (piece.letter != 0) key ^= pieceKeys[piece.pstColumn * BOARD_BITS + piece.bit];
  }
  return key;
}

uint64_t positionKey(int8_t nullMode) {
  if (hashEnabled == 0) return 0;
  // The pieces' part is kept by make and unmake.
  assert(board::pieceKey == piecesKey());
  uint64_t key = board::pieceKey;
  const int8_t mover = board::sideToMove;
  const board::PlyRecord& record = board::plyRecords[board::searchPly];
  key ^= sideKeys[mover];
  key ^= castleKeys[board::CASTLE_STATES * record.castleSum[1 - mover] + record.castleSum[mover]];
  key ^= epKeys[board::epBit[board::searchPly]];
  key ^= nullKeys[nullMode];
  return key;
}

}  // namespace hash
