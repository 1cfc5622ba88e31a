// Move texts in short algebraic notation: the two piece-letter sets, a notation board on which a
// game is replayed apart from the engine's position, the move-text writer and the tolerant
// comparison of a book text with a written one.
//
// The dialect: castling in lower case ("o-o", "o-o-o"), a pawn taking a pawn as the two files
// ("ed" for exd5), no check sign.
#pragma once

#include <array>
#include <cstdint>

namespace records {

constexpr int NOTATION_SQUARES = 89;  // square numbers 0..88, playable 11..88
constexpr int MOVE_TEXT_SIZE = 8;     // 7 characters and the terminating zero
constexpr int MOVE_TEXT_CHARS = MOVE_TEXT_SIZE - 1;

// Notation letters (English).
constexpr int8_t N_PAWN = 'P';
constexpr int8_t N_KNIGHT = 'N';
constexpr int8_t N_BISHOP = 'B';
constexpr int8_t N_ROOK = 'R';
constexpr int8_t N_QUEEN = 'Q';
constexpr int8_t N_KING = 'K';

// Per square: 0 empty, else a notation letter signed by colour (positive white).
using NotationBoard = std::array<int8_t, NOTATION_SQUARES>;

// Which disambiguation writeMoveText applies: A for the book and the game record's move texts,
// B for the game file.
enum class Disambiguation : uint8_t { RULE_A, RULE_B };

// True for a square number 11..88 whose rank digit is 1..8.
bool isPlayableSquare(int square);

// Internal letter to notation letter, keeping the sign; other bytes come back unchanged.
int8_t toEnglishLetter(int8_t letter);

// Notation letter (upper or lower case, or a negated upper-case one) to internal letter,
// keeping the sign; other bytes come back unchanged.
int8_t toFrenchLetter(int8_t letter);

// Clears the board and writes the standard start position.
void initNotationBoard(NotationBoard& board);

// Fills the board from an internal set-up board (signed internal letters per square).
void fillNotationBoard(NotationBoard& board, const int8_t* letterBoard);

// Plays one game move on the board; promo is the unsigned notation letter of a promotion.
// A move whose squares are not playable leaves the board as it is.
void replayOnNotationBoard(NotationBoard& board, int8_t from, int8_t to, int8_t special,
                           int8_t promo);

// Square of the first piece met from `to` in direction `step` when it has the given colour
// and notation letter; 0 otherwise.
int8_t findRayPiece(int8_t to, int8_t colour, int8_t letter, int8_t step,
                    const NotationBoard& board);

// The square `to` + `offset` when it holds a piece of the given colour and letter; 0 otherwise.
int8_t findKnightPiece(int8_t to, int8_t colour, int8_t letter, int8_t offset,
                       const NotationBoard& board);

// Appends the text of one move to `out` (which has room for MOVE_TEXT_SIZE characters in all).
// promo and captured are notation letters (0 none), moverLetter is unsigned; the board shows
// the position before the move and is not changed.
void writeMoveText(int8_t from, int8_t to, int8_t promo, int8_t captured, int8_t special,
                   int8_t moverLetter, char* out, const NotationBoard& board,
                   Disambiguation rule = Disambiguation::RULE_A);

// Rewrites a text in place into the canonical form used for comparison.
void normalizeMoveText(char* text);

// 0 when the two texts name the same move, non-zero otherwise.
int32_t compareMoveText(const char* a, const char* b);

}  // namespace records
