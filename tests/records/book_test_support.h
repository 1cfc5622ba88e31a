// Book set-up for the tests: a book text put straight into memory and legal-move lists built
// by hand, so that the probe runs without a real position.
#pragma once

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "records/book.h"
#include "records/records_fixture.h"

namespace records_test {

// Normalises the text into the book as loadBook would.
inline void setBook(const std::string& text) {
  records::freeBook();
  std::vector<char> output(records::BOOK_MAX_BYTES, 0);
  const int32_t length = records::normalizeBook(text.data(), int32_t(text.size()), output.data());
  records::bookText = static_cast<char*>(std::malloc(size_t(length) + 1));
  std::memcpy(records::bookText, output.data(), size_t(length));
  records::bookLength = length;
}

inline std::string bookString() {
  return std::string(records::bookText, size_t(records::bookLength));
}

// A legal move of the position as prepareBookMoves would list it.
struct ListedMove {
  const char* from;
  const char* to;
  const char* text;
  int8_t moverSlot;
};

// Holds the move records the book's list points at.
class MoveListFixture {
 public:
  explicit MoveListFixture(const std::vector<ListedMove>& moves) : records(moves.size() + 1) {
    std::memset(records::bookMoveList, 0, sizeof(records::bookMoveList));
    std::memset(records::bookMoveText, 0, sizeof(records::bookMoveText));
    for (size_t i = 0; i < moves.size(); ++i) {
      board::MoveRecord& record = records[i];
      record = {};
      record.from = sq(moves[i].from);
      record.to = sq(moves[i].to);
      record.mover = moves[i].moverSlot;
      record.usable = 1;
      records::bookMoveList[i] = &record;
      std::strncpy(records::bookMoveText[i], moves[i].text, records::MOVE_TEXT_CHARS);
      board::board[record.from].slot = moves[i].moverSlot;
      board::board[record.to].slot = board::NO_SLOT;
      board::board[record.to].occupant = 0;
    }
  }
  ~MoveListFixture() {
    std::memset(records::bookMoveList, 0, sizeof(records::bookMoveList));
    std::memset(records::bookMoveText, 0, sizeof(records::bookMoveText));
  }
  MoveListFixture(const MoveListFixture&) = delete;
  MoveListFixture& operator=(const MoveListFixture&) = delete;

  std::vector<board::MoveRecord> records;
};

// The first moves of the standard position that the tests use, with their movers' slots.
inline std::vector<ListedMove> startMoves() {
  return {{"e2", "e4", "e4", 12},
          {"d2", "d4", "d4", 10},
          {"g1", "f3", "Nf3", 13},
          {"c2", "c4", "c4", 6},
          {"b1", "c3", "Nc3", 1}};
}

}  // namespace records_test
