/*
 * Turns moves into text and compares such texts, using a small board of signed letters that is
 * passed in by the caller. For a game, the caller fills a board, has each move written while the
 * board still shows the position before it, and then replays the move so the next one finds the
 * right position. The writer looks back from the destination along rays and knight jumps for
 * pieces of the same kind, and one of two rules picks the characters that tell them apart.
 * Comparison needs no board: it reduces copies of both texts to a common form. Nothing is kept
 * between calls.
 */
#include "records/notation.h"

#include <cstdlib>
#include <cstring>

#include "board/state.h"

namespace records {

namespace {

// A square number is file * 10 + rank, so 10 goes one file on and 1 one rank up: from d4 (44),
// step 10 reaches e4 (54) and step -1 reaches d3 (43).
constexpr int8_t ROOK_STEPS[4] = {10, -1, -10, 1};
constexpr int8_t BISHOP_STEPS[4] = {11, 9, -11, -9};
// A jump over the edge lands on rank digit 0 or 9 or outside 11..88, so one isPlayableSquare test
// catches it: from a8 (18), 12 gives 30 and 21 gives 39.
constexpr int8_t KNIGHT_OFFSETS[8] = {12, 21, 19, 8, -12, -21, -19, -8};

struct LetterPair {
  int8_t internal;
  int8_t notation;
};
constexpr LetterPair LETTERS[6] = {
    {int8_t(board::PAWN), N_PAWN},     {int8_t(board::KNIGHT), N_KNIGHT},
    {int8_t(board::BISHOP), N_BISHOP}, {int8_t(board::ROOK), N_ROOK},
    {int8_t(board::QUEEN), N_QUEEN},   {int8_t(board::KING), N_KING},
};

constexpr int8_t WHITE_COLOUR = 1;
constexpr int8_t BLACK_COLOUR = -1;

// Standard start content of the back ranks, files a..h.
constexpr int8_t BACK_RANK[8] = {N_ROOK, N_KNIGHT, N_BISHOP, N_QUEEN,
                                 N_KING, N_BISHOP, N_KNIGHT, N_ROOK};

int8_t colourOf(int8_t piece) { return piece > 0 ? WHITE_COLOUR : piece < 0 ? BLACK_COLOUR : 0; }

int8_t fileOf(int square) { return int8_t(square / 10); }
int8_t rankOf(int square) { return int8_t(square % 10); }
char fileLetter(int square) { return char('a' + fileOf(square) - 1); }
char rankDigit(int square) { return char('0' + rankOf(square)); }

// An unplayable square reads as empty; its colour 0 then matches no piece in the origin searches.
int8_t pieceOn(const NotationBoard& board, int square) {
  return isPlayableSquare(square) ? board[size_t(square)] : 0;
}

bool isFileLetter(char c) { return c >= 'a' && c <= 'h'; }

// Calls found(square) for every square from which a piece of the mover's colour and letter
// reaches `to` in one ray or one knight jump, in the order of the searches.
template <typename Found>
void searchOrigins(int8_t to, int8_t colour, int8_t letter, const NotationBoard& board,
                   Found found) {
  if (letter == N_QUEEN || letter == N_ROOK) {
    for (const int8_t step : ROOK_STEPS) found(findRayPiece(to, colour, letter, step, board));
  }
  if (letter == N_QUEEN || letter == N_BISHOP) {
    for (const int8_t step : BISHOP_STEPS) found(findRayPiece(to, colour, letter, step, board));
  }
  // A king's letter starts none of the three searches, so king moves get no disambiguation.
  if (letter == N_KNIGHT) {
    for (const int8_t offset : KNIGHT_OFFSETS) {
      found(findKnightPiece(to, colour, letter, offset, board));
    }
  }
}

// Rule A: the first two origins found decide; rank digit when they share a file.
int disambiguateRuleA(int8_t from, int8_t to, int8_t letter, const NotationBoard& board,
                      char* out) {
  // Zero can stand for "none" because playable squares start at 11. The mover's own square is
  // among the finds, so a single find means there is no rival.
  int8_t first = 0;
  int8_t second = 0;
  searchOrigins(to, colourOf(pieceOn(board, from)), letter, board, [&](int8_t square) {
    if (square == 0) return;
    if (first == 0) {
      first = square;
    } else {
      // Each later find overwrites this one, so with three origins the first and the last found
      // are compared.
      second = square;
    }
  });
  if (second == 0) return 0;
  // Knights on b1 (21) and f3 (63) can both reach d2: files 2 and 6 differ, so the b1 knight is
  // written Nbd2.
  out[0] = fileOf(first) == fileOf(second) ? rankDigit(from) : fileLetter(from);
  return 1;
}

// Rule B: every other origin is compared with the mover's own square.
int disambiguateRuleB(int8_t from, int8_t to, int8_t letter, const NotationBoard& board,
                      char* out) {
  bool otherFound = false;
  bool rankNeeded = false;
  bool fileNeeded = false;
  searchOrigins(to, colourOf(pieceOn(board, from)), letter, board, [&](int8_t square) {
    if (square == 0 || square == from) return;
    otherFound = true;
    // Both flags can be set by different rivals: with queens on h4, h1 and e4, moving h4 to e1
    // needs the rank against h1 and the file against e4, giving Qh4e1.
    if (fileOf(square) == fileOf(from)) rankNeeded = true;
    if (rankOf(square) == rankOf(from)) fileNeeded = true;
  });
  // A rival sharing neither file nor rank, such as knights on b1 and f3, is told apart by the file
  // alone.
  if (otherFound && !rankNeeded && !fileNeeded) fileNeeded = true;
  int length = 0;
  if (fileNeeded) out[length++] = fileLetter(from);
  if (rankNeeded) out[length++] = rankDigit(from);
  return length;
}

}  // namespace

bool isPlayableSquare(int square) {
  return square >= board::FIRST_SQUARE && square <= board::LAST_SQUARE && rankOf(square) >= 1 &&
         rankOf(square) <= 8;
}

int8_t toEnglishLetter(int8_t letter) {
  for (const LetterPair& pair : LETTERS) {
    if (letter == pair.internal) return pair.notation;
    if (letter == -pair.internal) return int8_t(-pair.notation);
  }
  return letter;
}

int8_t toFrenchLetter(int8_t letter) {
  for (const LetterPair& pair : LETTERS) {
    // Lower case gives the same positive result as upper case; colour is carried by the sign, not
    // by the case.
    if (letter == pair.notation || letter == pair.notation + ('a' - 'A')) return pair.internal;
    if (letter == -pair.notation) return int8_t(-pair.internal);
  }
  return letter;
}

void initNotationBoard(NotationBoard& board) {
  board.fill(0);
  for (int file = 1; file <= 8; ++file) {
    board[size_t(10 * file + 1)] = BACK_RANK[file - 1];
    board[size_t(10 * file + 2)] = N_PAWN;
    board[size_t(10 * file + 7)] = int8_t(-N_PAWN);
    board[size_t(10 * file + 8)] = int8_t(-BACK_RANK[file - 1]);
  }
}

void fillNotationBoard(NotationBoard& board, const int8_t* letterBoard) {
  board.fill(0);
  for (int square = board::FIRST_SQUARE; square <= board::LAST_SQUARE; ++square) {
    if (isPlayableSquare(square)) board[size_t(square)] = toEnglishLetter(letterBoard[square]);
  }
}

void replayOnNotationBoard(NotationBoard& board, int8_t from, int8_t to, int8_t special,
                           int8_t promo) {
  if (!isPlayableSquare(from) || !isPlayableSquare(to)) return;
  // The piece moves before the special cases run, since promotion reads the colour from the
  // destination. An ordinary capture needs no more than this overwrite.
  board[size_t(to)] = board[size_t(from)];
  board[size_t(from)] = 0;
  switch (special) {
    // In the castling cases the king has already moved through from and to, so only the rook is
    // left to place.
    case board::CASTLE_WHITE_KING:
      board[61] = N_ROOK;  // f1
      board[81] = 0;       // h1
      break;
    case board::CASTLE_WHITE_QUEEN:
      board[41] = N_ROOK;  // d1
      board[11] = 0;       // a1
      break;
    case board::CASTLE_BLACK_KING:
      board[68] = int8_t(-N_ROOK);  // f8
      board[88] = 0;                // h8
      break;
    case board::CASTLE_BLACK_QUEEN:
      board[48] = int8_t(-N_ROOK);  // d8
      board[18] = 0;                // a8
      break;
    case board::EN_PASSANT:
      // The captured pawn stands beside the origin, one rank behind the destination.
      if (rankOf(to) > rankOf(from)) board[size_t(to - 1)] = 0;
      // Black taking en passant from e4 (54) to d3 (43) clears d4 (44).
      if (rankOf(to) < rankOf(from)) board[size_t(to + 1)] = 0;
      break;
    case board::PROMOTION:
      // promo has no sign, so the colour comes from the pawn that has just arrived here.
      board[size_t(to)] = board[size_t(to)] < 0 ? int8_t(-promo) : promo;
      break;
    default:
      break;
  }
}

int8_t findRayPiece(int8_t to, int8_t colour, int8_t letter, int8_t step,
                    const NotationBoard& board) {
  // A zero step would stay on the same square and never end the loop when that square is empty.
  if (step == 0) return 0;
  // The walk starts one step beyond `to`, so a piece about to be captured there does not block it.
  for (int square = to + step; isPlayableSquare(square); square += step) {
    const int8_t piece = board[size_t(square)];
    if (piece == 0) continue;
    // The first piece met ends the ray whether it matches or not, because it hides whatever stands
    // behind it.
    return colourOf(piece) == colour && std::abs(piece) == letter ? int8_t(square) : 0;
  }
  return 0;
}

int8_t findKnightPiece(int8_t to, int8_t colour, int8_t letter, int8_t offset,
                       const NotationBoard& board) {
  const int square = to + offset;
  if (!isPlayableSquare(square)) return 0;
  const int8_t piece = board[size_t(square)];
  if (piece == 0) return 0;
  return colourOf(piece) == colour && std::abs(piece) == letter ? int8_t(square) : 0;
}

void writeMoveText(int8_t from, int8_t to, int8_t promo, int8_t captured, int8_t special,
                   int8_t moverLetter, char* out, const NotationBoard& board, Disambiguation rule) {
  // Longest text: letter, two disambiguation characters, x, destination, = and a letter.
  char text[MOVE_TEXT_SIZE + 2] = {};
  int length = 0;
  auto append = [&](const char* part) {
    for (; *part != 0; ++part) text[length++] = *part;
  };
  auto appendDestination = [&] {
    text[length++] = fileLetter(to);
    text[length++] = rankDigit(to);
  };

  if (special == board::CASTLE_WHITE_KING || special == board::CASTLE_BLACK_KING) {
    append("o-o");
  } else if (special == board::CASTLE_WHITE_QUEEN || special == board::CASTLE_BLACK_QUEEN) {
    append("o-o-o");
  } else {
    const bool pawn = moverLetter == N_PAWN;
    if (!pawn) {
      text[length++] = char(moverLetter);
      length += rule == Disambiguation::RULE_A
                    ? disambiguateRuleA(from, to, moverLetter, board, text + length)
                    : disambiguateRuleB(from, to, moverLetter, board, text + length);
    }
    if (captured == 0) {
      appendDestination();
    } else if (pawn) {
      text[length++] = fileLetter(from);
      // A pawn from e4 taking on d5 gives "ed" for a pawn and "exd5" for a piece; abs lets the
      // captured letter carry either sign.
      if (std::abs(captured) == N_PAWN) {
        text[length++] = fileLetter(to);
      } else {
        text[length++] = 'x';
        appendDestination();
      }
    } else {
      text[length++] = 'x';
      appendDestination();
    }
    if (special == board::PROMOTION) {
      text[length++] = '=';
      text[length++] = char(promo);
    }
  }

  // Appends within the 7 characters a move text holds.
  size_t end = strnlen(out, MOVE_TEXT_CHARS);
  // Writing starts after any text already in out, so a caller wanting only this move must empty it
  // first. What does not fit is dropped, and the closing zero lands at index 7 at the latest.
  for (int i = 0; i < length && end < size_t(MOVE_TEXT_CHARS); ++i) out[end++] = text[i];
  out[end] = 0;
}

void normalizeMoveText(char* text) {
  const size_t length = strnlen(text, MOVE_TEXT_CHARS);
  // kept never runs ahead of i, so rewriting in place cannot destroy characters still to be read.
  size_t kept = 0;
  for (size_t i = 0; i < length; ++i) {
    const char c = text[i];
    if (c == ' ' || c == '+' || c == 'X' || c == 'x') continue;
    if (c == 'O') {
      text[kept++] = 'o';
    } else if (c == 'k' || c == 'n' || c == 'q' || c == 'r') {
      // A lower-case b is not raised with the other piece letters, because it also names a file:
      // in bxc3 it is the pawn's origin.
      text[kept++] = char(c - ('a' - 'A'));
    } else {
      text[kept++] = c;
    }
  }
  text[kept] = 0;
}

int32_t compareMoveText(const char* a, const char* b) {
  char left[MOVE_TEXT_SIZE] = {};
  char right[MOVE_TEXT_SIZE] = {};
  // The buffers start zeroed and take at most 7 characters, so the copies end in a zero and the
  // caller's texts stay unchanged.
  std::memcpy(left, a, strnlen(a, MOVE_TEXT_CHARS));
  std::memcpy(right, b, strnlen(b, MOVE_TEXT_CHARS));
  normalizeMoveText(left);
  normalizeMoveText(right);
  const size_t leftLength = std::strlen(left);
  const size_t rightLength = std::strlen(right);

  // A two-character text is a pawn move or a pawn taking a pawn: e4 matches e4!, ed exd5.
  if (leftLength == 2) right[2] = 0;
  // Both lengths were measured before any cutting, so this test and the later ones still judge the
  // whole normalized texts.
  if (rightLength == 2) left[2] = 0;

  // A disambiguated piece move matches the same move without it: Nbd7 or N1f3 and Nd7 or Nf3.
  if (leftLength == 3 && rightLength == 4 && isFileLetter(right[2])) {
    // Three bytes move: the destination's file and rank and the closing zero, turning "Nbd7" into
    // "Nd7".
    std::memmove(right + 1, right + 2, 3);
  }
  if (leftLength == 4 && rightLength == 3 && isFileLetter(left[2])) {
    std::memmove(left + 1, left + 2, 3);
  }
  // Two four-character texts arrive here uncut, so Nbd7 and Nfd7 remain different moves.
  return std::strcmp(left, right) == 0 ? 0 : 1;
}

}  // namespace records
