#include <algorithm>
#include <cstring>

#include "base/output.h"
#include "board/game.h"
#include "records/book.h"
#include "records/replace_file.h"

namespace records {

namespace {

constexpr int32_t TARGET_SCALE = 100;  // targets 0 and 200 pull a weight toward 0 and 99
constexpr int32_t KEPT_TENTHS = 9;     // w' = (9w + t/2) / 10

bool isDigit(char c) { return c >= '0' && c <= '9'; }

bool gameMoveEquals(int ply, const char* text) {
  if (board::gameRecord == nullptr || ply < 1 || ply > board::gamePly) return false;
  return compareMoveText(text, board::gameRecord[ply].moveText) == 0;
}

// Rewrites the two-digit weight whose closing parenthesis stands at `close`. A weight that is
// not exactly two digits between parentheses is left alone: writing over it would corrupt the
// text around it.
void moveWeight(int32_t close, int ply, int8_t result) {
  if (close < 3) return;
  char* weight = bookText + close - 3;
  if (weight[0] != '(' || !isDigit(weight[1]) || !isDigit(weight[2])) return;
  const int32_t w = (weight[1] - '0') * 10 + (weight[2] - '0');
  const bool whiteMove = ply % 2 == 1;
  const int32_t target =
      whiteMove ? (result + 1) * TARGET_SCALE : TARGET_SCALE - result * TARGET_SCALE;
  const int32_t moved = std::clamp((KEPT_TENTHS * w + target / 2) / 10, 0, BOOK_MAX_WEIGHT);
  weight[1] = char('0' + moved / 10);
  weight[2] = char('0' + moved % 10);
}

}  // namespace

void adjustBookWeights(int8_t result) {
  if (bookText == nullptr) return;
  bool inHeader = false;
  bool inParen = false;
  bool inToken = false;
  bool afterHeader = false;
  bool followed = false;  // the current book game has so far equalled the game played
  int ply = 0;

  for (int32_t i = 0; i < bookLength; ++i) {
    const char c = bookText[i];
    if (c == BOOK_NOT_PROPOSED) continue;
    if (c == '[') {
      inHeader = true;
      continue;
    }
    if (inHeader) {
      if (c == ']') {
        inHeader = false;
        std::memset(bookSan, 0, sizeof(bookSan));
        followed = false;
        ply = 0;
        inParen = false;
        inToken = false;
        afterHeader = true;
      }
      continue;
    }
    if (c == '(') {
      inParen = true;
      continue;
    }
    if (c == ')') {
      inParen = false;
      if (followed && ply <= bookPly) moveWeight(i, ply, result);
      continue;
    }
    if (inParen) continue;
    if (ply > bookPly || ply > BOOK_MAX_PLY) continue;
    if (c == ' ' || c == '\r' || c == '\n') {
      if (inToken && !afterHeader) {
        inToken = false;
        if (!gameMoveEquals(ply, bookSan[ply])) {
          followed = false;
        } else if (ply == 1) {
          followed = true;
        }
      }
      continue;
    }
    if (c == 'x' || c == '+') continue;
    afterHeader = false;
    if (!inToken) {
      inToken = true;
      ++ply;
    }
    // A token past the last followed ply is never compared, so it needs no room.
    if (ply <= BOOK_MAX_PLY) {
      char* san = bookSan[ply];
      const size_t length = std::strlen(san);
      if (length < size_t(MOVE_TEXT_CHARS)) {
        san[length] = c;
        san[length + 1] = 0;
      }
    }
  }
}

int8_t updateBookWeights(int8_t result) {
  // A game from a set-up position never followed the book's games.
  if (board::standardStart == 0) return 0;
  loadBook();
  // Nothing was read back: writing now would empty the file.
  if (bookText == nullptr || bookLength == 0) return 1;
  adjustBookWeights(result);
  if (replaceFile(bookFileName.c_str(), bookText, size_t(bookLength), false) < 0) {
    base::error("\nErreur P_925 : Disque - Pas de biblioth\xE8que d'ouverture !");
    return 1;
  }
  return 0;
}

}  // namespace records
