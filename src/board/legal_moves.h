// Reading the moves of the position at searchPly: every piece's usable records, by the reading
// contract of the generator, and the legal ones among them.
#pragma once

#include <bit>
#include <cstdint>

#include "board/attacks.h"
#include "board/state.h"

namespace board {

// Calls visit(record) for every usable record of the piece, in list order, until a visit returns
// true; returns whether one did. The records are those the examination marked in usableRecords.
template <typename Visit>
bool walkUsableRecords(const PieceEntry& piece, Visit&& visit) {
  const PieceActivity& activity = *piece.activity;
  MoveRecord* const lists = activity.lists;
  for (uint64_t usable = activity.usableRecords; usable != 0; usable &= usable - 1) {
    if (visit(lists[std::countr_zero(usable)])) return true;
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

// What the legality test needs of the side to move at searchPly.
struct LegalityState {
  int first;  // the side's first slot
  uint8_t checkState;
  int8_t kingSlot;
};

inline LegalityState legalityState() {
  return {sideToMove == WHITE ? WHITE_FIRST_SLOT : BLACK_FIRST_SLOT, inCheck[searchPly], kingIndex[sideToMove]};
}

// Out of check, an unpinned piece other than the king is legal but for en passant, whose test
// looks at the last move.
inline bool freeOfTests(const LegalityState& state, const PieceEntry& piece, int8_t pinStep) {
  return state.checkState == NOT_IN_CHECK && pinStep == 0 && piece.letter != KING;
}

// Calls visit(entry) for every legal move of the piece in the slot.
template <typename Visit>
void forEachLegalMoveOf(const LegalityState& state, int slot, const MoveEntry& lastMove, Visit&& visit) {
  const PieceEntry& piece = pieceList[slot];
  const int8_t pinStep = plyRecords[searchPly].pinDir[slot];
  const bool free = freeOfTests(state, piece, pinStep);
  forEachPseudoLegalMove(piece, [&](MoveRecord& record) {
    if (!free || record.special == EN_PASSANT) {
      int8_t flagA = 0;
      int8_t flagB = 0;
      if (isLegal(record, state.checkState, state.kingSlot, pinStep, lastMove, flagA, flagB) != 1) return;
    }
    visit(MoveEntry{KIND_PLAYED, int8_t(slot), record.capLetter, record.capSlot, &record});
  });
}

// Calls visit(entry) for every legal move of the side to move at searchPly, in slot order; the
// entry is what makeMove, refreshMoves and unmakeMove take. lastMove is the move that led to the
// position (at ply 1 the last game move). The visit may make and unmake moves deeper.
template <typename Visit>
void forEachLegalMove(const MoveEntry& lastMove, Visit&& visit) {
  const LegalityState state = legalityState();
  for (int slot = state.first; slot < state.first + PIECE_SLOTS / 2; ++slot) {
    if (pieceList[slot].letter != 0) forEachLegalMoveOf(state, slot, lastMove, visit);
  }
}

// Only a pawn on its fifth rank has en passant records.
inline bool hasEnPassantRecords(const PieceEntry& piece) {
  constexpr int8_t WHITE_FIFTH_RANK = 5;
  constexpr int8_t BLACK_FIFTH_RANK = 4;
  return piece.letter == PAWN && piece.rank == (piece.colour > 0 ? WHITE_FIFTH_RANK : BLACK_FIFTH_RANK);
}

// The bits of a set counted per byte, each byte holding its own count (0..8). The default build
// has no population-count instruction, and the library's call costs more than these steps; the
// bytes of many sets are added before they are summed once.
constexpr uint64_t bitCountsPerByte(uint64_t set) {
  set -= (set >> 1) & 0x5555555555555555;
  set = (set & 0x3333333333333333) + ((set >> 2) & 0x3333333333333333);
  return (set + (set >> 4)) & 0x0f0f0f0f0f0f0f0f;
}

// The sum of the bytes of a set of per-byte counts, each up to 255.
constexpr uint64_t sumOfBytes(uint64_t counts) {
  const uint64_t pairs = (counts & 0x00ff00ff00ff00ff) + ((counts >> 8) & 0x00ff00ff00ff00ff);
  return (pairs * 0x0001000100010001) >> 48;
}

// The number of moves forEachLegalMove visits. A piece free of the tests and without en passant
// records contributes its usable records, counted without reading them: per byte across the
// side's sixteen pieces, which stays below 256 a byte.
inline uint64_t countLegalMoves(const MoveEntry& lastMove) {
  const LegalityState state = legalityState();
  uint64_t count = 0;
  uint64_t freeCounts = 0;
  for (int slot = state.first; slot < state.first + PIECE_SLOTS / 2; ++slot) {
    const PieceEntry& piece = pieceList[slot];
    if (piece.letter == 0) continue;
    if (!hasEnPassantRecords(piece) && freeOfTests(state, piece, plyRecords[searchPly].pinDir[slot])) {
      freeCounts += bitCountsPerByte(piece.activity->usableRecords);
      continue;
    }
    forEachLegalMoveOf(state, slot, lastMove, [&](const MoveEntry&) { ++count; });
  }
  return count + sumOfBytes(freeCounts);
}

}  // namespace board
