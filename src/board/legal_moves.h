// Reading the moves of the position at searchPly: every piece's usable records, by the reading
// contract of the generator, and the legal ones among them.
#pragma once

#include <cstdint>

#include "board/attacks.h"
#include "board/state.h"

namespace board {

// Calls visit(record) for every usable record of the piece, direction by direction, until a
// visit returns true; returns whether one did. A slider's direction ends at its first unusable
// record (the one-list pieces skip it); a record whose mover is another slot, or a terminator,
// ends any direction.
template <typename Visit>
bool walkUsableRecords(const PieceEntry& piece, Visit&& visit) {
  const PieceActivity& activity = *piece.activity;
  const int directions = piece.dirCount;
  const int8_t slot = piece.slot;
  for (int d = 0; d < directions; ++d) {
    for (MoveRecord* m = listHead(activity, d); m->from != LIST_END_SQUARE && m->mover == slot; ++m) {
      if (m->usable == 0) {
        if (directions > 1) break;
        continue;
      }
      if (visit(*m)) return true;
    }
  }
  return false;
}

// Calls visit(record) for every usable record of the piece, as walkUsableRecords reads them.
template <typename Visit>
void forEachPseudoLegalMove(const PieceEntry& piece, Visit&& visit) {
  walkUsableRecords(piece, [&](MoveRecord& record) {
    visit(record);
    return false;
  });
}

// Calls visit(entry) for every legal move of the side to move at searchPly, in slot order; the
// entry is what makeMove, refreshMoves and unmakeMove take. lastMove is the move that led to the
// position (at ply 1 the last game move). The visit may make and unmake moves deeper.
template <typename Visit>
void forEachLegalMove(const MoveEntry& lastMove, Visit&& visit) {
  const int first = sideToMove == WHITE ? WHITE_FIRST_SLOT : BLACK_FIRST_SLOT;
  const uint8_t checkState = inCheck[searchPly];
  const int8_t kingSlot = kingIndex[sideToMove];
  for (int slot = first; slot < first + PIECE_SLOTS / 2; ++slot) {
    const PieceEntry& piece = pieceList[slot];
    if (piece.letter == 0) continue;
    const int8_t pinStep = plyRecords[searchPly].pinDir[slot];
    // Out of check, an unpinned piece other than the king is legal but for en passant, whose
    // test looks at the last move.
    const bool free = checkState == NOT_IN_CHECK && pinStep == 0 && piece.letter != KING;
    forEachPseudoLegalMove(piece, [&](MoveRecord& record) {
      if (!free || record.special == EN_PASSANT) {
        int8_t flagA = 0;
        int8_t flagB = 0;
        if (isLegal(record, checkState, kingSlot, pinStep, lastMove, flagA, flagB) != 1) return;
      }
      visit(MoveEntry{KIND_PLAYED, int8_t(slot), record.capLetter, record.capSlot, &record});
    });
  }
}

}  // namespace board
