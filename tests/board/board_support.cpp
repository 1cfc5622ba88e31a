#include "board_support.h"

#include <algorithm>

#include "board/init.h"
#include "board/legal_moves.h"
#include "board/make_move.h"
#include "board/perft.h"
#include "board/refresh.h"
#include "board/setup.h"
#include "eval/pawns.h"
#include "shell/game.h"

namespace board_test {

using namespace board;

void BoardTest::SetUpTestSuite() { initBoardTables(); }

void BoardTest::SetUp() { setUpStandard(); }

void setUpStandard() {
  installStandardPosition();
  setupPosition();
}

void setUpFen(const std::string& fen) { ASSERT_TRUE(setupFromFen(fen.c_str())) << fen; }

namespace {

bool findMove(const std::string& text, const MoveEntry& lastMove, MoveEntry& found) {
  bool seen = false;
  forEachLegalMove(lastMove, [&](const MoveEntry& entry) {
    if (!seen && moveText(*entry.move) == text) {
      found = entry;
      seen = true;
    }
  });
  return seen;
}

}  // namespace

std::vector<std::string> legalMoveTexts(const MoveEntry& lastMove) {
  std::vector<std::string> texts;
  forEachLegalMove(lastMove, [&](const MoveEntry& entry) { texts.push_back(moveText(*entry.move)); });
  std::sort(texts.begin(), texts.end());
  return texts;
}

std::vector<std::string> legalMoveTexts() { return legalMoveTexts(shell::lastGameMove); }

bool playGameMove(const std::string& text) {
  MoveEntry entry{};
  if (!findMove(text, shell::lastGameMove, entry)) return false;
  const MoveRecord& move = *entry.move;
  updateCastling(entry.mover, move.from, move.to);
  ++shell::gamePly;
  makeMove(entry.mover, move.from, move.to, move.special, move.promo, 1);
  eval::pawnStructure();
  shell::lastGameMoveRecord = move;
  shell::lastGameMove = MoveEntry{entry.kind, entry.mover, entry.capLetter, entry.capSlot, &shell::lastGameMoveRecord};
  refreshMoves(entry);
  regenList[0][0] = 0;
  if (pieceList[entry.mover].letter == PAWN || move.special == PROMOTION ||
      (entry.capLetter != 0 && entry.capLetter != uint8_t(NO_SLOT))) {
    shell::historyBase = shell::gamePly;
  }
  plyRecords[0].lastIrreversiblePly = shell::historyBase;
  plyRecords[1] = plyRecords[0];
  return true;
}

SearchLine::SearchLine() { enterSearchRoot(); }

SearchLine::~SearchLine() {
  while (count > 0) takeBack();
  searchPly = 0;
}

bool SearchLine::play(const std::string& text) {
  MoveEntry entry{};
  if (!findMove(text, lastMove(), entry)) return false;
  entries[count++] = entry;
  playAtPly(entries[count - 1]);
  return true;
}

void SearchLine::takeBack() { takeBackAtPly(entries[--count]); }

const MoveEntry& SearchLine::lastMove() const { return count == 0 ? shell::lastGameMove : entries[count - 1]; }

std::vector<std::string> SearchLine::legalMoves() const { return legalMoveTexts(lastMove()); }

}  // namespace board_test
