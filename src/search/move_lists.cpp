/*
 * Matches a move described by slot, squares, special code and promotion letter to a live record,
 * whose pointer, null included, can go straight into the legality test.
 */
#include "search/move_lists.h"

#include "board/legal_moves.h"

namespace search {

board::MoveRecord* findUsableRecord(int8_t slot, int8_t from, int8_t to, int8_t special, uint8_t promo) {
  if (slot < 0 || slot >= board::PIECE_SLOTS) return nullptr;
  const board::PieceEntry& piece = board::pieceList[slot];
  // A live piece standing elsewhere also fails, so a remembered move cannot match another square's
  // piece.
  if (piece.letter == 0 || piece.square != from) return nullptr;
  board::MoveRecord* found = nullptr;
  board::walkUsableRecords(piece, [&](board::MoveRecord& m) {
    if (m.to == to && m.special == special && m.promo == promo) found = &m;
    return found != nullptr;
  });
  return found;
}

bool isUsableAndLegal(board::MoveRecord* record, const board::MoveEntry& lastMove) {
  if (record == nullptr) return false;
  // Throwaway outputs: the caller gets only the verdict, and no node or candidate is marked.
  int8_t legalSeen = 0;
  int8_t legalField = 0;
  return legalityFilter(*record, lastMove, legalSeen, legalField) == 1;
}

}  // namespace search
