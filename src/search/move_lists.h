// A move looked up in a piece's current move lists, and the legality filter call. Shared by the
// line replay and the interior search (its table line); to walk every usable record of a piece
// use board::forEachPseudoLegalMove (board/legal_moves.h).
#pragma once

#include <cstdint>

#include "board/attacks.h"
#include "board/state.h"

namespace search {

// The slot's usable record at searchPly with these squares, special code and promotion letter,
// found by the reading contract of the move lists; null when the slot holds no live piece or has
// no such record.
board::MoveRecord* findUsableRecord(int8_t slot, int8_t from, int8_t to, int8_t special, uint8_t promo);

// Runs the legality test on a record of the side to move at searchPly with that ply's check
// state, the own king and the mover's pin; lastMove led to the position. Returns 1 when legal and
// then sets legalSeen and legalField to 1; otherwise sets legalField to -1. For en passant the
// record's capSlot becomes the slot of the pawn taken. Inline: the interior search calls it for
// most moves it makes.
inline int8_t legalityFilter(board::MoveRecord& record, const board::MoveEntry& lastMove, int8_t& legalSeen,
                             int8_t& legalField) {
  const int8_t pinStep = board::plyRecords[board::searchPly].pinDir[record.mover];
  return board::isLegal(record, board::inCheck[board::searchPly], board::kingIndex[board::sideToMove], pinStep,
                        lastMove, legalSeen, legalField);
}

// True when the record, as found by findUsableRecord, passes the legality filter.
bool isUsableAndLegal(board::MoveRecord* record, const board::MoveEntry& lastMove);

}  // namespace search
