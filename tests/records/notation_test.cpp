/*
 * Checks the short move texts of the game record: converting piece letters, replaying moves on a
 * letter board, writing a move's text and comparing two texts. Boards hold English piece letters,
 * positive for white, negative for black and 0 for an empty square. A square's number is ten times
 * its file plus its rank, so e4 is 54, one rank is a step of 1 and one file a step of 10. The
 * writer tests mostly go through one helper, which reads the mover from the board, so a piece must
 * stand on the from square before a text is asked for.
 */
#include "records/notation.h"

#include <gtest/gtest.h>

#include <string>

#include "board/state.h"
#include "records/records_fixture.h"

namespace {

using records::Disambiguation;
using records::NotationBoard;
using records_test::sq;

NotationBoard emptyBoard() {
  NotationBoard board{};
  return board;
}

std::string textOf(const NotationBoard& board, const char* from, const char* to,
                   int8_t captured = 0, int8_t special = 0, int8_t promo = 0,
                   Disambiguation rule = Disambiguation::RULE_A) {
  // Zeroed because writeMoveText appends to what the buffer already holds.
  char out[records::MOVE_TEXT_SIZE] = {};
  // The writer takes the mover as a bare letter, so the colour sign is dropped.
  const int8_t mover = int8_t(std::abs(board[size_t(sq(from))]));
  records::writeMoveText(sq(from), sq(to), promo, captured, special, mover, out, board, rule);
  return out;
}

TEST(LetterConversion, MapsTheTwelveSignedLettersBothWaysAndLeavesOthers) {
  const struct {
    int8_t internal, notation;
  } pairs[] = {{'P', 'P'}, {'C', 'N'}, {'F', 'B'}, {'T', 'R'}, {'D', 'Q'}, {'R', 'K'}};
  // The sign carries the colour and must survive both conversions: 'C' gives 'N', and -'C' gives
  // -'N'.
  for (const auto& pair : pairs) {
    EXPECT_EQ(records::toEnglishLetter(pair.internal), pair.notation);
    EXPECT_EQ(records::toEnglishLetter(int8_t(-pair.internal)), -pair.notation);
    EXPECT_EQ(records::toFrenchLetter(pair.notation), pair.internal);
    EXPECT_EQ(records::toFrenchLetter(int8_t(pair.notation + 32)), pair.internal);  // lower case
    EXPECT_EQ(records::toFrenchLetter(int8_t(-pair.notation)), -pair.internal);
  }
  for (const int8_t other : {int8_t(0), int8_t('N'), int8_t('x'), int8_t(-'n')}) {
    EXPECT_EQ(records::toEnglishLetter(other), other);  // N is no internal letter
  }
  EXPECT_EQ(records::toFrenchLetter('C'), 'C');
  // Lower case is accepted for positive letters only; a negative one comes back unchanged.
  EXPECT_EQ(records::toFrenchLetter(-'b'), -'b');
}

TEST(NotationBoard, ReplaysCastlingEnPassantAndPromotions) {
  NotationBoard board;
  records::initNotationBoard(board);
  EXPECT_EQ(board[size_t(sq("e1"))], 'K');
  EXPECT_EQ(board[size_t(sq("d8"))], -'Q');
  EXPECT_EQ(board[size_t(sq("b7"))], -'P');
  EXPECT_EQ(board[10], 0);  // border stays 0

  board[size_t(sq("f1"))] = board[size_t(sq("g1"))] = 0;
  // The special code alone makes the replay bring the rook along, from h1 to f1; the call names
  // just the king's squares.
  records::replayOnNotationBoard(board, sq("e1"), sq("g1"), board::CASTLE_WHITE_KING, 0);
  EXPECT_EQ(board[size_t(sq("g1"))], 'K');
  EXPECT_EQ(board[size_t(sq("f1"))], 'R');
  EXPECT_EQ(board[size_t(sq("h1"))], 0);

  board[size_t(sq("b8"))] = board[size_t(sq("c8"))] = board[size_t(sq("d8"))] = 0;
  records::replayOnNotationBoard(board, sq("e8"), sq("c8"), board::CASTLE_BLACK_QUEEN, 0);
  EXPECT_EQ(board[size_t(sq("c8"))], -'K');
  EXPECT_EQ(board[size_t(sq("d8"))], -'R');
  EXPECT_EQ(board[size_t(sq("a8"))], 0);

  // White e5xd6 en passant removes d5; black d4xe3 removes e4.
  board = emptyBoard();
  board[size_t(sq("e5"))] = 'P';
  board[size_t(sq("d5"))] = -'P';
  // The captured pawn is not on the target square: white lands on d6 (46) and clears 45, one rank
  // below, while black lands on e3 (53) and clears 54, one above.
  records::replayOnNotationBoard(board, sq("e5"), sq("d6"), board::EN_PASSANT, 0);
  EXPECT_EQ(board[size_t(sq("d6"))], 'P');
  EXPECT_EQ(board[size_t(sq("d5"))], 0);
  board[size_t(sq("d4"))] = -'P';
  board[size_t(sq("e4"))] = 'P';
  records::replayOnNotationBoard(board, sq("d4"), sq("e3"), board::EN_PASSANT, 0);
  EXPECT_EQ(board[size_t(sq("e3"))], -'P');
  EXPECT_EQ(board[size_t(sq("e4"))], 0);

  board[size_t(sq("a2"))] = -'P';
  // The promotion letter is passed without a sign; the new piece takes its colour from the pawn.
  records::replayOnNotationBoard(board, sq("a2"), sq("a1"), board::PROMOTION, 'N');
  EXPECT_EQ(board[size_t(sq("a1"))], -'N');

  // Squares outside the board change nothing.
  const NotationBoard before = board;
  records::replayOnNotationBoard(board, 0, 0, 0, 0);
  // a1 holds the black knight from the promotion, so a replay that cleared the from square before
  // checking the target would show. 95 is file 9, just past the h-file.
  records::replayOnNotationBoard(board, sq("a1"), 95, 0, 0);
  records::replayOnNotationBoard(board, -120, sq("a1"), 0, 0);
  EXPECT_EQ(board, before);
}

TEST(NotationBoard, FindsPiecesAlongRaysAndKnightJumps) {
  NotationBoard board = emptyBoard();
  board[size_t(sq("a1"))] = 'R';
  board[size_t(sq("a5"))] = 'R';
  board[size_t(sq("h8"))] = -'B';
  // The arguments are start square, colour, letter and step. The search returns the square of the
  // first piece met if colour and letter fit, otherwise 0: from a3 (13), step -1 passes 12 and
  // finds 11.
  EXPECT_EQ(records::findRayPiece(sq("a3"), 1, 'R', -1, board), sq("a1"));
  EXPECT_EQ(records::findRayPiece(sq("a3"), 1, 'R', 1, board), sq("a5"));
  EXPECT_EQ(records::findRayPiece(sq("a6"), 1, 'R', 1, board), 0);  // off the board
  EXPECT_EQ(records::findRayPiece(sq("a6"), 1, 'R', -1, board), sq("a5"));
  board[size_t(sq("a4"))] = -'P';
  EXPECT_EQ(records::findRayPiece(sq("a3"), 1, 'R', 1, board), 0);  // blocked by a black pawn
  EXPECT_EQ(records::findRayPiece(sq("d4"), -1, 'B', 11, board), sq("h8"));
  EXPECT_EQ(records::findRayPiece(sq("d4"), 1, 'B', 11, board), 0);  // wrong colour
  board[size_t(sq("f3"))] = 'N';
  // d2 is 42, so a jump of 21 lands on 63, which is f3. The opposite jump lands on 21, the empty
  // b1.
  EXPECT_EQ(records::findKnightPiece(sq("d2"), 1, 'N', 21, board), sq("f3"));
  EXPECT_EQ(records::findKnightPiece(sq("d2"), 1, 'N', -21, board), 0);
  // 11 - 12 is -1, an index before the board's start, so the target must be checked before the
  // board is read.
  EXPECT_EQ(records::findKnightPiece(sq("a1"), 1, 'N', -12, board), 0);  // off the board
}

TEST(MoveText, DisambiguatesByRulesAAndB) {
  NotationBoard board = emptyBoard();
  board[size_t(sq("b1"))] = 'N';
  board[size_t(sq("f3"))] = 'N';
  EXPECT_EQ(textOf(board, "b1", "d2"), "Nbd2");
  EXPECT_EQ(textOf(board, "b1", "d2", 0, 0, 0, Disambiguation::RULE_B), "Nbd2");
  EXPECT_EQ(textOf(board, "b1", "c3"), "Nc3");  // only one knight reaches c3

  board = emptyBoard();
  board[size_t(sq("a1"))] = 'R';
  board[size_t(sq("a5"))] = 'R';
  // Both rooks stand on the a-file, so the file letter cannot tell them apart and the rank is
  // written instead.
  EXPECT_EQ(textOf(board, "a1", "a3"), "R1a3");
  EXPECT_EQ(textOf(board, "a1", "a3", 0, 0, 0, Disambiguation::RULE_B), "R1a3");

  board = emptyBoard();
  board[size_t(sq("a1"))] = 'R';
  board[size_t(sq("c3"))] = 'R';
  // The rooks differ in file and in rank; the file is preferred.
  EXPECT_EQ(textOf(board, "a1", "c1"), "Rac1");
  EXPECT_EQ(textOf(board, "a1", "c1", 0, 0, 0, Disambiguation::RULE_B), "Rac1");

  // Rule B names both file and rank when one rival shares each.
  board = emptyBoard();
  board[size_t(sq("d4"))] = 'Q';
  board[size_t(sq("d6"))] = 'Q';
  board[size_t(sq("f4"))] = 'Q';
  // All three queens reach e5 diagonally. "Qde5" would also fit d6 and "Q4e5" would also fit f4,
  // so neither mark is enough alone.
  EXPECT_EQ(textOf(board, "d4", "e5", 0, 0, 0, Disambiguation::RULE_B), "Qd4e5");

  // Enemy pieces of the same letter never call for a disambiguation.
  board = emptyBoard();
  board[size_t(sq("b1"))] = 'N';
  board[size_t(sq("f3"))] = -'N';
  EXPECT_EQ(textOf(board, "b1", "d2"), "Nd2");
  EXPECT_EQ(textOf(board, "b1", "d2", 0, 0, 0, Disambiguation::RULE_B), "Nd2");
}

TEST(MoveText, WritesPawnCapturesCastlingPromotionsAndNoCheckSign) {
  NotationBoard board = emptyBoard();
  board[size_t(sq("e4"))] = 'P';
  board[size_t(sq("e5"))] = 'P';
  board[size_t(sq("e7"))] = 'P';
  board[size_t(sq("d1"))] = 'Q';
  board[size_t(sq("e1"))] = 'K';
  // The captured letter comes from the row, not from the board, whose target squares are mostly
  // empty. A pawn taking a pawn gets the short form "ed", other pawn captures name the square. En
  // passant follows the same letter: with 0 it reads as a plain "d6".
  const struct {
    const char *from, *to;
    int8_t captured, special, promo;
    const char* text;
  } cases[] = {
      {"e4", "d5", 'P', 0, 0, "ed"},
      {"e4", "d5", 'N', 0, 0, "exd5"},
      {"e5", "d6", 'P', board::EN_PASSANT, 0, "ed"},
      {"e5", "d6", 0, board::EN_PASSANT, 0, "d6"},
      {"e7", "d8", 'R', board::PROMOTION, 'N', "exd8=N"},
      {"e7", "e8", 0, board::PROMOTION, 'Q', "e8=Q"},
      {"e4", "e5", 0, 0, 0, "e5"},
      {"d1", "h5", 0, 0, 0, "Qh5"},
      {"d1", "d7", 'P', 0, 0, "Qxd7"},
      {"e1", "g1", 0, board::CASTLE_WHITE_KING, 0, "o-o"},
      {"e1", "c1", 0, board::CASTLE_WHITE_QUEEN, 0, "o-o-o"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(textOf(board, c.from, c.to, c.captured, c.special, c.promo), c.text)
        << c.from << c.to;
  }
}

TEST(MoveText, AppendsWithinSevenCharacters) {
  NotationBoard board = emptyBoard();
  board[size_t(sq("e7"))] = 'P';
  char out[records::MOVE_TEXT_SIZE] = "ab";
  records::writeMoveText(sq("e7"), sq("d8"), 'Q', 'R', board::PROMOTION, 'P', out, board);
  // "abexd8=Q" would need eight characters, so the final Q is cut off.
  EXPECT_STREQ(out, "abexd8=");
}

TEST(CompareMoveText, MatchesTheDialectsVariants) {
  // A missing origin mark is tolerated on either side, but two different marks are not. "ed" fits
  // both exd5 and exd4, as it names no rank. A trailing + or ! is ignored, # is not. Small n
  // matches N, while small b stays distinct from B because it is also a file.
  const struct {
    const char *a, *b;
    bool same;
  } pairs[] = {
      {"O-O", "o-o", true},  {"Nbd7", "Nd7", true},  {"Nd7", "Nbd7", true},
      {"N1f3", "Nf3", true}, {"exd5", "ed", true},   {"exd4", "ed", true},
      {"ed", "exd5", true},  {"e4", "e4+", true},    {"e4", "e4!", true},
      {"nf3", "Nf3", true},  {"Nxf3", "Nf3", true},  {"O-O-O", "o-o-o", true},
      {"Bb5", "bb5", false}, {"Qh4", "Qh4#", false}, {"O-O", "o-o-o", false},
      {"Nf3", "Nd2", false}, {"e4", "d4", false},    {"Nbd7", "Nfd7", false},
      {"", "e4", false},     {"Rad1", "Rd1", true},  {"Qh4xe1", "Qe1", false},
  };
  for (const auto& pair : pairs) {
    EXPECT_EQ(records::compareMoveText(pair.a, pair.b) == 0, pair.same) << pair.a << " " << pair.b;
  }
  // Texts longer than seven characters are read as their first seven; the inputs stay.
  char longText[] = "Nf3+++++xx";
  // The first seven characters are "Nf3++++", which come down to "Nf3" once the signs are dropped.
  EXPECT_EQ(records::compareMoveText(longText, "Nf3"), 0);
  EXPECT_STREQ(longText, "Nf3+++++xx");
}

TEST(NormalizeMoveText, DropsSignsAndCapitalisesPieceLetters) {
  // Castling letters turn small, x, + and the space vanish, and k becomes K.
  char text[records::MOVE_TEXT_SIZE + 4] = "O-Ox+ k";
  records::normalizeMoveText(text);
  EXPECT_STREQ(text, "o-oK");
  // A leading b stays small, since it may name a pawn's file.
  char bishop[] = "bxc3";
  records::normalizeMoveText(bishop);
  EXPECT_STREQ(bishop, "bc3");
}

}  // namespace
