// The position command: the game rebuilt from its start position and its moves.
#include "uci/state.h"

#include "shell/game.h"

namespace uci {

namespace {

// The coordinate text of a promotion piece, from its internal letter.
char promotionChar(uint8_t letter) {
  switch (letter) {
    case board::QUEEN: return 'q';
    case board::ROOK: return 'r';
    case board::BISHOP: return 'b';
    case board::KNIGHT: return 'n';
    default: return '?';
  }
}

bool isPlayable(int8_t square) {
  return square >= board::FIRST_SQUARE && square <= board::LAST_SQUARE && square % 10 >= 1 && square % 10 <= 8;
}

void appendSquare(std::string& text, int8_t square) {
  text.push_back(char('a' + square / 10 - 1));
  text.push_back(char('0' + square % 10));
}

}  // namespace

std::string moveText(const board::MoveEntry& entry) {
  const board::MoveRecord* record = entry.move;
  // UCI's null move stands for an entry that holds no move.
  if (record == nullptr || !isPlayable(record->from) || !isPlayable(record->to)) return "0000";
  std::string text;
  appendSquare(text, record->from);
  appendSquare(text, record->to);
  if (record->special == board::PROMOTION) text.push_back(promotionChar(record->promo));
  return text;
}

void applyPosition() {
  positionPending = 0;
  shell::newPosition = 1;
}

}  // namespace uci
