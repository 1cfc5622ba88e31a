#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

#include "base/output.h"
#include "records/book.h"

namespace records {

std::string bookFileName = BOOK_FILE_NAME;
uint8_t bookFileMissing = 0;
uint8_t ownBookOption = 1;
uint8_t ownBookActive = 1;
char* bookText = nullptr;
int32_t bookLength = 0;
NotationBoard bookBoard{};
board::MoveRecord* bookMoveList[BOOK_MAX_MOVES] = {};
char bookMoveText[BOOK_MAX_MOVES][MOVE_TEXT_SIZE] = {};
char bookSan[BOOK_MAX_PLY + 1][MOVE_TEXT_SIZE] = {};
int16_t bookPly = 0;
uint8_t bookMovePlayed = 0;
uint8_t bookUpdated = 0;

void resetBookPlay() {
  bookPly = 0;
  bookMovePlayed = 0;
  bookUpdated = 0;
}

namespace {

constexpr int32_t OUTPUT_MARGIN = 10;    // normalising stops this close to the buffer's end
constexpr int MOVES_PER_LINE = 4;        // a line break after every fourth weighted move
constexpr char WEIGHT_TEXT[] = "(30) ";  // BOOK_DEFAULT_WEIGHT as inserted, with its blank

static_assert(BOOK_DEFAULT_WEIGHT == 30, "WEIGHT_TEXT spells the default weight");

// Reads up to `capacity` bytes; returns the count, or -1 when the file cannot be read.
int32_t readUpTo(int fd, char* buffer, int32_t capacity) {
  int32_t total = 0;
  while (total < capacity) {
    const ssize_t got = ::read(fd, buffer + total, size_t(capacity - total));
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) return total > 0 ? total : -1;
    if (got == 0) break;
    total += int32_t(got);
  }
  return total;
}

bool isBreakOrBlank(char c) { return c == '\r' || c == '\n' || c == ' '; }

// The normaliser's output with the operations its steps need; the caller's buffer has
// BOOK_MAX_BYTES bytes and the loop never lets the text come within OUTPUT_MARGIN of its end.
struct Output {
  char* text;
  int32_t length = 0;

  void append(char c) { text[length++] = c; }
  void removeLast() { text[--length] = 0; }
  // Inserts the characters before the last one.
  void insertBeforeLast(const char* part, int32_t partLength) {
    const char last = text[length - 1];
    for (int32_t i = 0; i < partLength; ++i) text[length - 1 + i] = part[i];
    length += partLength;
    text[length - 1] = last;
  }
};

}  // namespace

int32_t normalizeBook(const char* input, int32_t inputLength, char* output) {
  Output out{output};
  bool inHeader = false;
  bool inParen = false;
  bool inToken = false;
  bool afterBreak = false;
  bool weightPending = false;
  int32_t movesInGame = 0;
  char previous = 0;  // previous input character

  for (int32_t i = 0; i < inputLength && out.length + OUTPUT_MARGIN < BOOK_MAX_BYTES - 1; ++i) {
    const char c = input[i];
    // 1. An @ outside a token is dropped, and is not the previous character either.
    if (c == BOOK_NOT_PROPOSED && !inToken) continue;
    const char before = previous;
    previous = c;
    // 2. The character is taken.
    out.append(c);
    // 3. A dot goes with the character before it: one-digit move numbers vanish.
    if (c == '.') {
      out.removeLast();
      if (out.length > 0) out.removeLast();
      continue;
    }
    // 4. Breaks and blanks after a line break are dropped.
    if (afterBreak && isBreakOrBlank(c)) {
      out.removeLast();
      continue;
    }
    // 5. A header starts on a line of its own.
    if (c == '[') {
      inHeader = true;
      afterBreak = false;
      const int32_t at = out.length - 1;
      if (at >= 2 && !(out.text[at - 2] == '\r' && out.text[at - 1] == '\n')) {
        out.text[at - 1] = '\r';
        out.insertBeforeLast("\n", 1);
      }
      continue;
    }
    // 6. The end of a header ends its line and starts a game.
    if (c == ']') {
      out.append('\r');
      out.append('\n');
      inHeader = false;
      weightPending = false;
      inToken = false;
      movesInGame = 0;
      afterBreak = true;
      previous = '\n';
      continue;
    }
    // 7. Inside a header everything is kept as it is.
    if (inHeader) continue;
    // 8. A move without a weight gets the default one.
    if (weightPending && c != '(' && out.length < BOOK_MAX_BYTES - OUTPUT_MARGIN) {
      out.insertBeforeLast(WEIGHT_TEXT, int32_t(sizeof(WEIGHT_TEXT) - 1));
      weightPending = false;
      if (movesInGame % MOVES_PER_LINE == 0) {
        out.insertBeforeLast("\r\n", 2);
        afterBreak = true;
        if (isBreakOrBlank(c)) {
          out.removeLast();
          continue;
        }
      }
    }
    // 9. Weights in parentheses, doubled blanks and the rest of the moves.
    if (c == '(') {
      inParen = true;
      weightPending = false;
    } else if (c == ')') {
      inParen = false;
    } else if (inParen) {
      // kept
    } else if (c == ' ' && before == ' ') {
      out.removeLast();
    } else if (isBreakOrBlank(c)) {
      if (inToken) {
        ++movesInGame;
        weightPending = true;
        inToken = false;
      }
    } else {
      inToken = true;
      afterBreak = false;
    }
  }
  return out.length;
}

void loadBook() {
  freeBook();
  const int fd = ::open(bookFileName.c_str(), O_RDONLY);
  bookFileMissing = fd < 0;
  if (fd < 0) {
    base::error("\nErreur P_456 : Disque - Pas de biblioth\xE8que d'ouverture !");
    ownBookOption = 0;
    return;
  }
  char* input = static_cast<char*>(std::malloc(BOOK_MAX_BYTES));
  if (input == nullptr) {
    ::close(fd);
    base::error("\nErreur P_102");
    return;
  }
  const int32_t inputLength = readUpTo(fd, input, BOOK_MAX_BYTES);
  ::close(fd);
  if (inputLength <= 0) {
    std::free(input);
    base::error("\nPas de biblioth\xE8que d'ouverture");
    return;
  }

  char* output = static_cast<char*>(std::calloc(BOOK_MAX_BYTES, 1));
  if (output == nullptr) {
    std::free(input);
    base::error("\nErreur P_102");
    return;
  }
  const int32_t length = normalizeBook(input, inputLength, output);
  std::free(input);
  // A text that normalised to nothing still keeps a block, so that an empty book is not
  // mistaken for a failed shrink.
  char* kept = static_cast<char*>(std::realloc(output, size_t(length > 0 ? length : 1)));
  if (kept == nullptr) {
    std::free(output);
    base::error("\nErreur P_102");
    return;
  }
  bookText = kept;
  bookLength = length;
}

void freeBook() {
  std::free(bookText);
  bookText = nullptr;
  bookLength = 0;
}

}  // namespace records
