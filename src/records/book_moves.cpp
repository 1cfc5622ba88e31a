#include <algorithm>
#include <cstring>

#include "records/book.h"
#include "search/state.h"
#include "shell/game.h"
#include "shell/random.h"

namespace records {

namespace {

// The random first move: its texts and their running weight totals (30, 30, 30, 10).
constexpr const char* FIRST_MOVE_TEXTS[] = {"e4", "d4", "Nf3", "c4"};
constexpr int32_t FIRST_MOVE_RUNNING_WEIGHTS[] = {30, 60, 90, 100};
constexpr int32_t FIRST_MOVE_TOTAL = 100;
constexpr int FIRST_RECORDS_SEARCHED = 3;

bool carriesMove(const shell::GameMoveRecord& entry) { return entry.from != 0 && entry.to != 0; }

}  // namespace

void prepareBookMoves() {
  // 1.
  if (ownBookActive == 1 && shell::gamePly <= BOOK_PREPARE_MAX_PLY) {
    if (shell::standardStart == 1) {
      initNotationBoard(bookBoard);
    } else {
      fillNotationBoard(bookBoard, board::letterBoard);
    }
    for (int ply = 1; ply <= shell::gamePly && shell::gameRecord != nullptr; ++ply) {
      const shell::GameMoveRecord& entry = shell::gameRecord[ply];
      if (!carriesMove(entry)) break;
      replayOnNotationBoard(bookBoard, entry.from, entry.to, entry.special,
                            toEnglishLetter(int8_t(entry.promo)));
    }
  }
  // 2.
  std::memset(bookMoveList, 0, sizeof(bookMoveList));
  std::memset(bookMoveText, 0, sizeof(bookMoveText));
}

int8_t randomFirstMove() {
  if (shell::standardStart == 0 || shell::gamePly != 0) return 0;
  const int32_t draw =
      std::min(shell::randomValue() * FIRST_MOVE_TOTAL / shell::RANDOM_MAX, FIRST_MOVE_TOTAL);
  int chosen = 0;
  while (FIRST_MOVE_RUNNING_WEIGHTS[chosen] < draw) ++chosen;
  const int index = findBookMove(FIRST_MOVE_TEXTS[chosen], true);
  if (index < 0) return 0;

  const board::MoveRecord* record = bookMoveList[index];
  search::bestMove.kind = board::KIND_PLAYED;
  search::bestMove.mover = record->mover;
  search::bestMove.capLetter = 0;
  search::bestMove.capSlot = board::NO_SLOT;
  // The move's record at ply 0 among the first records of the mover's first list; the listed
  // record itself when none of them goes there.
  search::bestMove.move = bookMoveList[index];
  board::MoveRecord* list =
      board::moveListHead[record->from][0][board::pieceList[record->mover].kind][0];
  for (int i = 0; list != nullptr && i < FIRST_RECORDS_SEARCHED; ++i) {
    if (list[i].from == board::LIST_END_SQUARE) break;
    if (list[i].to == record->to) {
      search::bestMove.move = &list[i];
      break;
    }
  }
  search::ponderMove.kind = NO_REPLY_KIND;
  search::lastScore = 0;
  search::prevIterScore = 0;
  search::searchResult = 0;
  return 1;
}

}  // namespace records
