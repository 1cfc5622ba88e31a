// The opening book ("quillon.txt" unless the Book_file option names another): loading and normalising the text, the legal moves of the game
// position with their texts, the probe that picks a book move by weighted chance, the random
// first move, and the learning that moves the followed weights after a clear result.
#pragma once

#include <cstdint>
#include <string>

#include "board/state.h"
#include "records/notation.h"

namespace records {

constexpr const char* BOOK_FILE_NAME = "quillon.txt";   // the default of bookFileName
constexpr int32_t BOOK_MAX_BYTES = 7000000;  // read from the file and kept after normalising
constexpr int32_t BOOK_DEFAULT_WEIGHT = 30;
constexpr int32_t BOOK_MAX_WEIGHT = 99;
constexpr int BOOK_MAX_CANDIDATES = 20;
constexpr int BOOK_MAX_PLY = 50;          // book games are followed up to this ply
constexpr int BOOK_PREPARE_MAX_PLY = 52;  // the book board is replayed up to this game ply
constexpr int BOOK_MAX_MOVES = 128;       // legal moves listed for the game position
constexpr uint8_t NO_REPLY_KIND = 101;    // ponderMove kind: no reply expected
constexpr char BOOK_NOT_PROPOSED = '@';   // a move the engine follows but never proposes

// A move the probe may choose: its text and its weight.
struct Candidate {
  char text[MOVE_TEXT_SIZE];
  int32_t weight;
};

// --- Book state ---
extern std::string bookFileName; // the book read and learnt into (Book_file), relative to the working directory
extern uint8_t bookFileMissing;  // 1 when the last load could not open bookFileName
extern uint8_t ownBookOption;    // value of the Ownbook option; cleared when the file is missing
extern uint8_t ownBookActive;    // the book is consulted for the next engine move
extern char* bookText;           // the normalised text (heap), null when there is no book
extern int32_t bookLength;       // its length in bytes
extern NotationBoard bookBoard;  // the game position replayed in notation letters
extern board::MoveRecord* bookMoveList[BOOK_MAX_MOVES];    // legal moves, null after the last
extern char bookMoveText[BOOK_MAX_MOVES][MOVE_TEXT_SIZE];  // their texts; empty when inactive
extern char bookSan[BOOK_MAX_PLY + 1][MOVE_TEXT_SIZE];     // per ply, the current book game's move
extern int16_t bookPly;         // game ply of the last book move the engine played
extern uint8_t bookMovePlayed;  // 1 once the probe has returned a move
extern uint8_t bookUpdated;     // 0 when the probe returns a move; set by the main loop

// --- Loading ---

// Reads bookFileName (at most BOOK_MAX_BYTES) and normalises it into bookText.
void loadBook();

// Normalises input into output (BOOK_MAX_BYTES bytes, zeroed) and returns the output length,
// always below BOOK_MAX_BYTES.
int32_t normalizeBook(const char* input, int32_t inputLength, char* output);

// Releases the book text.
void freeBook();

// --- The game position ---

// Replays the game on the book board and lists the legal moves of the game position with
// their texts.
void prepareBookMoves();

// Index of the listed move with the given text, or -1: with exactText the first whose text is
// the same byte for byte, otherwise the first the same once normalised, else the first that
// compares equal.
int findBookMove(const char* text, bool exactText);

// --- Choosing a move ---

// The candidates every book game matching the game so far proposes; returns their number.
int scanBook(Candidate (&candidates)[BOOK_MAX_CANDIDATES]);

// Figure of a candidate's weight in the selection, among count candidates whose weights sum
// to total: 10 + 100 * weight / mean weight.
int32_t selectionFigure(int32_t weight, int32_t total, int count);

// Selection weight of a figure (steeper above 40 and 50).
int32_t selectionWeight(int32_t figure);

// Index of the candidate that a value of the random generator (0..RANDOM_MAX) chooses.
int candidateForDraw(const Candidate* candidates, int count, int32_t randomDraw);

// Index of the candidate chosen by one draw of the random generator.
int chooseCandidate(const Candidate* candidates, int count);

// The book's part of a game at its start, as a fresh process has it: no book move played, so
// nothing for the learning. Start-up and the tests' fixtures start from it.
void resetBookPlay();

// 1 with the chosen book move in `move`; 0 after leaving the book.
int8_t probeBook(board::MoveEntry& move);

// The first move of a game drawn among e4, d4, Nf3 and c4: 1 with it in `move`, 0 when the
// drawn text has no legal move or the game did not start from the standard position.
int8_t randomFirstMove(board::MoveEntry& move);

// --- Learning ---

// Moves the weights of the moves 1..bookPly of every book game that the game played followed:
// toward 99 for the side standing better (result +1 white, -1 black), toward 0 for the other.
void adjustBookWeights(int8_t result);

// Reloads the book, adjusts its weights and writes it back; 0 on success, 1 on failure.
int8_t updateBookWeights(int8_t result);

}  // namespace records
