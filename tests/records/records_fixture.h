// Shared set-up of the records tests: a game record of its own, the standard set-up board, and
// moves entered by square names.
#pragma once

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "board/game.h"
#include "board/state.h"
#include "records/book.h"
#include "records/game_file.h"

namespace records_test {

// Square number of a name such as "e4".
inline int8_t sq(const char* name) { return int8_t(10 * (name[0] - 'a' + 1) + (name[1] - '0')); }

// Puts the standard position, in internal letters, into the set-up board.
inline void setStandardLetterBoard() {
  static const uint8_t backRank[8] = {board::ROOK, board::KNIGHT, board::BISHOP, board::QUEEN,
                                      board::KING, board::BISHOP, board::KNIGHT, board::ROOK};
  std::memset(board::letterBoard, 0, sizeof(board::letterBoard));
  for (int file = 1; file <= 8; ++file) {
    board::letterBoard[10 * file + 1] = int8_t(backRank[file - 1]);
    board::letterBoard[10 * file + 2] = int8_t(board::PAWN);
    board::letterBoard[10 * file + 7] = int8_t(-board::PAWN);
    board::letterBoard[10 * file + 8] = int8_t(-backRank[file - 1]);
  }
}

// Gives the game state its own record for the test's lifetime, starting from the standard
// position with no move played.
class GameFixture {
 public:
  GameFixture() : record(600) {
    savedRecord = board::gameRecord;
    board::gameRecord = record.data();
    board::gamePly = 0;
    board::standardStart = 1;
    board::startFen.clear();
    setStandardLetterBoard();
  }
  ~GameFixture() {
    board::gameRecord = savedRecord;
    board::gamePly = 0;
    board::standardStart = 1;
    board::startFen.clear();
  }
  GameFixture(const GameFixture&) = delete;
  GameFixture& operator=(const GameFixture&) = delete;

  // Enters a move as the position command does and gives it its text.
  board::GameMoveRecord& play(const char* from, const char* to, int8_t special = 0,
                              uint8_t promo = 0, uint8_t capLetter = 0) {
    ++board::gamePly;
    board::GameMoveRecord& entry = record[size_t(board::gamePly)];
    entry = {};
    entry.ply = board::gamePly;
    entry.moveNumber = int16_t((board::gamePly + 1) / 2);
    entry.colour = int8_t(board::gamePly % 2 == 1 ? 1 : 2);
    entry.from = sq(from);
    entry.to = sq(to);
    entry.special = special;
    entry.promo = promo;
    entry.capLetter = capLetter;
    entry.capSlot = board::NO_SLOT;
    records::recordMoveText();
    return entry;
  }

  // Enters the game move just made on the board, as the position command does: its record
  // entry, its text and the book moves of the position reached.
  void recordBoardMove() {
    board::GameMoveRecord& entry = record[size_t(board::gamePly)];
    const board::MoveRecord& move = board::lastGameMoveRecord;
    entry = {};
    entry.from = move.from;
    entry.to = move.to;
    entry.special = move.special;
    entry.promo = move.promo;
    entry.capLetter = board::lastGameMove.capLetter;
    records::recordMoveText();
    records::prepareBookMoves();
  }

  // Plays a line of moves given as "e2e4 e7e5 g1f3", none of them special or a capture.
  void playLine(const std::string& line) {
    for (size_t i = 0; i + 4 <= line.size(); i += 5) {
      const std::string from = line.substr(i, 2), to = line.substr(i + 2, 2);
      play(from.c_str(), to.c_str());
    }
  }

  std::vector<board::GameMoveRecord> record;

 private:
  board::GameMoveRecord* savedRecord;
};

}  // namespace records_test
