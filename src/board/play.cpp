#include "board/play.h"

#include "board/fen.h"
#include "board/make_move.h"
#include "board/refresh.h"
#include "board/squares.h"

namespace board {

namespace {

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

}  // namespace

void enterSearchRoot() {
  copyPlyRecord(0);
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
  copyPlyRecord(searchPly);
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

std::string moveText(const MoveEntry& entry) {
  const MoveRecord* record = entry.move;
  // UCI's null move stands for an entry that holds no move.
  if (record == nullptr || !isPlayable(record->from) || !isPlayable(record->to)) return "0000";
  return moveText(*record);
}

std::string moveText(const MoveRecord& record) {
  std::string text = squareText(record.from) + squareText(record.to);
  if (record.special == PROMOTION) text += promotionText(record.promo);
  return text;
}

}  // namespace board
