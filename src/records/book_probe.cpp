#include <algorithm>
#include <cstring>

#include "base/output.h"
#include "base/random.h"
#include "board/game.h"
#include "records/book.h"

namespace records {

namespace {

// The selection figure of a weight is FIGURE_BASE + FIGURE_PER_MEAN * weight / mean weight of
// the candidates. From figure 60 on the selection weight is 50 * (figure - 10), so a move with
// at least half the mean weight gets 5000 * weight / mean: the chances among such moves are
// those of their weights. Lighter moves fall where the selection weights drop steeply and are
// seldom played.
constexpr int32_t FIGURE_BASE = 10;
constexpr int32_t FIGURE_PER_MEAN = 100;

bool isBlankOrLineFeed(char c) { return c == ' ' || c == '\n'; }
bool isDigit(char c) { return c >= '0' && c <= '9'; }

const char* gameMoveText(int ply) {
  if (board::gameRecord == nullptr || ply < 1 || ply > board::gamePly) return "";
  return board::gameRecord[ply].moveText;
}

// The weight written after a candidate token ending at `end`: " (NN)" with two digits, else
// the default.
int32_t weightAfter(int32_t end) {
  if (end + 4 >= bookLength) return BOOK_DEFAULT_WEIGHT;
  const char* after = bookText + end + 1;
  if (after[0] != '(' || after[3] != ')' || !isDigit(after[1]) || !isDigit(after[2])) {
    return BOOK_DEFAULT_WEIGHT;
  }
  return (after[1] - '0') * 10 + (after[2] - '0');
}

bool alreadyTaken(const Candidate* candidates, int count, const char* text) {
  for (int i = 0; i < count; ++i) {
    if (compareMoveText(candidates[i].text, text) == 0) return true;
  }
  return false;
}

void appendToSan(char* san, char c) {
  const size_t length = strnlen(san, MOVE_TEXT_CHARS);
  if (length < size_t(MOVE_TEXT_CHARS)) {
    san[length] = c;
    san[length + 1] = 0;
  }
}

int8_t leaveBook() {
  base::info("\nSortie de la bibliotheque d'ouverture");
  ownBookActive = 0;
  return 0;
}

}  // namespace

int scanBook(Candidate (&candidates)[BOOK_MAX_CANDIDATES]) {
  int count = 0;
  if (bookText == nullptr) return 0;
  const int gamePly = board::gamePly;
  bool inHeader = false;
  bool matching = false;
  bool inParen = false;
  bool afterHeader = false;
  bool afterWeight = false;
  int ply = 0;
  char previous = 0;

  // One step past the text: its end closes a last token as a line feed would.
  for (int32_t i = 0; i <= bookLength; ++i) {
    const bool pastEnd = i == bookLength;
    const char c = pastEnd ? '\n' : bookText[i];
    // 1. Carriage returns are skipped.
    if (c == '\r') continue;
    const char before = previous;
    previous = c;
    // 2. An @ of a move already played is only a mark.
    if (c == BOOK_NOT_PROPOSED && ply < gamePly + 1) continue;
    // 3. Runs of blanks and line feeds count as one.
    if (isBlankOrLineFeed(c) && isBlankOrLineFeed(before)) continue;
    // 4. A header starts.
    if (c == '[') {
      inHeader = true;
      continue;
    }
    // 5. Headers are skipped; the end of one starts a game.
    if (inHeader) {
      if (c == ']') {
        inHeader = false;
        std::memset(bookSan, 0, sizeof(bookSan));
        matching = true;
        ply = 1;
        inParen = false;
        afterHeader = true;
        afterWeight = false;
      }
      continue;
    }
    // 6. A game that has left the game's moves is skipped to its end.
    if (!matching) continue;
    // 7. Weights are read only with a candidate.
    if (c == '(') {
      inParen = true;
      continue;
    }
    if (c == ')') {
      inParen = false;
      afterWeight = true;
      continue;
    }
    if (inParen) continue;
    // 8. Plies past the next one are not read.
    if (ply > gamePly + 1 || ply > BOOK_MAX_PLY) continue;
    // 9. A move's characters, without capture and check marks.
    if (!isBlankOrLineFeed(c)) {
      if (c == 'x' || c == '+') continue;
      appendToSan(bookSan[ply], c);
      afterHeader = false;
      continue;
    }
    // 10. The end of a token.
    if (afterWeight) {
      afterWeight = false;
      continue;
    }
    if (afterHeader) continue;
    if (ply <= gamePly && compareMoveText(bookSan[ply], gameMoveText(ply)) != 0) matching = false;
    if (ply == gamePly + 1 && matching) {
      matching = false;  // the rest of this game is skipped
      const char* text = bookSan[ply];
      if (std::strchr(text, BOOK_NOT_PROPOSED) == nullptr &&
          !alreadyTaken(candidates, count, text)) {
        Candidate& candidate = candidates[count++];
        std::memcpy(candidate.text, text, MOVE_TEXT_SIZE);
        candidate.weight = pastEnd ? BOOK_DEFAULT_WEIGHT : weightAfter(i);
        if (count == BOOK_MAX_CANDIDATES) return count;
      }
    }
    ++ply;
    afterWeight = false;
  }
  return count;
}

int32_t selectionFigure(int32_t weight, int32_t total, int count) {
  // Weights that are all 0 are all the mean.
  if (total <= 0) return FIGURE_BASE + FIGURE_PER_MEAN;
  return FIGURE_BASE + std::clamp(weight, 0, BOOK_MAX_WEIGHT) * count * FIGURE_PER_MEAN / total;
}

int32_t selectionWeight(int32_t figure) {
  if (figure < 20) return 1;
  if (figure < 30) return 3 * figure - 40;
  if (figure < 40) return (figure - 30) * 3 / 2 + 50;
  if (figure < 50) return 80 * figure - 3000;
  if (figure < 60) return 50 * (figure - 20);
  return 50 * (figure - 10);
}

int candidateForDraw(const Candidate* candidates, int count, int32_t randomDraw) {
  int32_t weights = 0;
  for (int i = 0; i < count; ++i) weights += std::clamp(candidates[i].weight, 0, BOOK_MAX_WEIGHT);
  const auto selection = [&](int i) {
    return selectionWeight(selectionFigure(candidates[i].weight, weights, count));
  };
  int64_t total = 0;
  for (int i = 0; i < count; ++i) total += selection(i);
  const int64_t draw = std::min<int64_t>(randomDraw * total / base::RANDOM_MAX, total);
  int64_t running = 0;
  for (int i = 0; i < count; ++i) {
    running += selection(i);
    if (running >= draw) return i;
  }
  return count - 1;
}

int chooseCandidate(const Candidate* candidates, int count) {
  return candidateForDraw(candidates, count, base::randomValue());
}

// The texts are equal once normalised, without the tolerance of compareMoveText.
bool sameNormalizedText(const char* a, const char* b) {
  char left[MOVE_TEXT_SIZE] = {};
  char right[MOVE_TEXT_SIZE] = {};
  std::memcpy(left, a, strnlen(a, MOVE_TEXT_CHARS));
  std::memcpy(right, b, strnlen(b, MOVE_TEXT_CHARS));
  normalizeMoveText(left);
  normalizeMoveText(right);
  return std::strcmp(left, right) == 0;
}

int findBookMove(const char* text, bool exactText) {
  if (exactText) {
    for (int i = 0; i < BOOK_MAX_MOVES && bookMoveList[i] != nullptr; ++i) {
      if (std::strcmp(bookMoveText[i], text) == 0) return i;
    }
    return -1;
  }
  // A two-character pawn capture such as "dc" also matches dxc4: a move whose text is the
  // same as the book's goes before one that only compares equal.
  for (int i = 0; i < BOOK_MAX_MOVES && bookMoveList[i] != nullptr; ++i) {
    if (sameNormalizedText(bookMoveText[i], text)) return i;
  }
  for (int i = 0; i < BOOK_MAX_MOVES && bookMoveList[i] != nullptr; ++i) {
    if (compareMoveText(bookMoveText[i], text) == 0) return i;
  }
  return -1;
}

int8_t probeBook(board::MoveEntry& move) {
  // The book's games start from the standard position.
  if (board::standardStart == 0) return leaveBook();
  Candidate candidates[BOOK_MAX_CANDIDATES];
  const int count = scanBook(candidates);
  if (count == 0) return leaveBook();
  const int index = findBookMove(candidates[chooseCandidate(candidates, count)].text, false);
  if (index < 0) return leaveBook();

  board::MoveRecord* record = bookMoveList[index];
  bookPly = int16_t(board::gamePly + 1);
  bookMovePlayed = 1;
  bookUpdated = 0;
  move.kind = board::KIND_PLAYED;
  move.mover = board::board[record->from].slot;
  move.capLetter = board::board[record->to].occupant;
  move.capSlot = board::board[record->to].slot;
  move.move = record;
  return 1;
}

}  // namespace records
