#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "base/random.h"
#include "board/game.h"
#include "board/legal_moves.h"
#include "board/setup.h"
#include "records/book.h"

namespace records {

namespace {

// The random first move: its texts and their running weight totals (30, 30, 30, 10).
constexpr const char* FIRST_MOVE_TEXTS[] = {"e4", "d4", "Nf3", "c4"};
constexpr int32_t FIRST_MOVE_RUNNING_WEIGHTS[] = {30, 60, 90, 100};
constexpr int32_t FIRST_MOVE_TOTAL = 100;
constexpr int FIRST_RECORDS_SEARCHED = 3;

bool carriesMove(const board::GameMoveRecord& entry) { return entry.from != 0 && entry.to != 0; }

int8_t letterOn(int8_t square) {
  return isPlayableSquare(square) ? int8_t(std::abs(bookBoard[size_t(square)])) : 0;
}

// The text of a listed move on the book board. An en passant capture is given the captured
// pawn's letter, so that it reads "ed" as in the game record and matches a book's exd6.
void writeListedText(const board::MoveRecord& move, char* out) {
  const int8_t captured = move.special == board::EN_PASSANT ? N_PAWN : letterOn(move.to);
  writeMoveText(move.from, move.to, toEnglishLetter(int8_t(move.promo)), captured, move.special,
                letterOn(move.from), out, bookBoard);
}

}  // namespace

void prepareBookMoves() {
  // 1. The notation board replays the game's moves.
  if (ownBookActive == 1 && board::gamePly <= BOOK_PREPARE_MAX_PLY) {
    if (board::standardStart == 1) {
      initNotationBoard(bookBoard);
    } else {
      fillNotationBoard(bookBoard, board::letterBoard);
    }
    for (int ply = 1; ply <= board::gamePly && board::gameRecord != nullptr; ++ply) {
      const board::GameMoveRecord& entry = board::gameRecord[ply];
      if (!carriesMove(entry)) break;
      replayOnNotationBoard(bookBoard, entry.from, entry.to, entry.special,
                            toEnglishLetter(int8_t(entry.promo)));
    }
  }
  // 2. The lists emptied.
  std::memset(bookMoveList, 0, sizeof(bookMoveList));
  std::memset(bookMoveText, 0, sizeof(bookMoveText));
  // 3. The legal moves of the game position, piece by piece in slot order.
  const int first =
      board::sideToMove == board::WHITE ? board::WHITE_FIRST_SLOT : board::BLACK_FIRST_SLOT;
  const uint8_t checkState = board::inCheck[0];
  const int8_t kingSlot = board::kingIndex[board::sideToMove];
  int count = 0;
  for (int slot = first; slot < first + board::PIECE_SLOTS / 2; ++slot) {
    const board::PieceEntry& piece = board::pieceList[slot];
    if (piece.letter == 0) continue;
    const int8_t pinStep = board::plyRecords[0].pinDir[slot];
    board::forEachPseudoLegalMove(piece, [&](board::MoveRecord& move) {
      int8_t flagA = 0;
      int8_t flagB = 0;
      if (count >= BOOK_MAX_MOVES) return;
      if (board::isLegal(move, checkState, kingSlot, pinStep, board::lastGameMove, flagA, flagB) !=
          1) {
        return;
      }
      // 4. A legal move is listed with its text.
      bookMoveList[count] = &move;
      if (ownBookActive == 1) writeListedText(move, bookMoveText[count]);
      ++count;
    });
  }
}

int8_t randomFirstMove(board::MoveEntry& move) {
  if (board::standardStart == 0 || board::gamePly != 0) return 0;
  const int32_t draw =
      std::min(base::randomValue() * FIRST_MOVE_TOTAL / base::RANDOM_MAX, FIRST_MOVE_TOTAL);
  int chosen = 0;
  while (FIRST_MOVE_RUNNING_WEIGHTS[chosen] < draw) ++chosen;
  const int index = findBookMove(FIRST_MOVE_TEXTS[chosen], true);
  if (index < 0) return 0;

  const board::MoveRecord* record = bookMoveList[index];
  move.kind = board::KIND_PLAYED;
  move.mover = record->mover;
  move.capLetter = 0;
  move.capSlot = board::NO_SLOT;
  // The move's record at ply 0 among the first records of the mover's first list; the listed
  // record itself when none of them goes there.
  move.move = bookMoveList[index];
  board::MoveRecord* list =
      board::listBlock(record->from, 0, board::pieceList[record->mover].kind);
  for (int i = 0; list != nullptr && i < FIRST_RECORDS_SEARCHED; ++i) {
    if (list[i].from == board::LIST_END_SQUARE) break;
    if (list[i].to == record->to) {
      move.move = &list[i];
      break;
    }
  }
  return 1;
}

namespace {

// A new game's book: the switch back at the Ownbook option, then the position's book moves.
void startGame() {
  ownBookActive = ownBookOption;
  prepareBookMoves();
}

// The set-up of a game prepares the book for it (board/setup.h).
const bool setupHookSet = [] {
  board::setupHooks.bookNewGame = startGame;
  return true;
}();

}  // namespace

}  // namespace records
