// State of the command parser: the line, its tokens, the per-line dispatch flags, the pending
// value of a keyword, and the requests handed to the opponent's turn.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "board/state.h"

namespace uci {

constexpr int16_t TOKEN_TABLE_START = 20;    // slots allocated at start-up
constexpr int16_t TOKEN_TABLE_GROWTH = 20;

// pollContext values.
constexpr int8_t POLL_WAITING = 0;     // between searches
constexpr int8_t POLL_SEARCHING = 1;   // from inside a search

// pendingNumber values: the number parameter waiting for its value.
constexpr int8_t PENDING_NONE = 0;
constexpr int8_t PENDING_WTIME = 1;
constexpr int8_t PENDING_BTIME = 2;
constexpr int8_t PENDING_WINC = 3;
constexpr int8_t PENDING_BINC = 4;
constexpr int8_t PENDING_NODES = 5;
constexpr int8_t PENDING_MOVETIME = 6;
constexpr int8_t PENDING_MATE = 7;
constexpr int8_t PENDING_DEPTH = 8;
constexpr int8_t PENDING_MOVESTOGO = 9;
constexpr int8_t PENDING_HASH = 10;
constexpr int8_t PENDING_MOVE_OVERHEAD = 13;
constexpr int8_t PENDING_MULTIPV = 14;
// pendingSwitch values: the boolean option waiting for its value.
constexpr int8_t PENDING_OWNBOOK = 11;
constexpr int8_t PENDING_RESERVE = 12;

constexpr int HASH_PAWN_MB = 2;   // the pawn table keeps its size when Hash changes

extern std::string inputLine;          // the line being processed, of any length

// The token table: tokens[0 .. tokenCount - 1] are the words of the line; it has tokenCapacity
// slots. A position command that waits for the end of a search keeps its tokens here.
extern std::vector<std::string> tokens;
extern int16_t tokenCapacity;
extern int16_t tokenCount;
extern int16_t tokenIndex;             // the token being dispatched

// Per line.
extern uint8_t commandSeen;            // the command word has been recognised
extern uint8_t positionArgSeen;        // startpos, fen (after position) or ponder has been taken
extern uint8_t startposSeen;           // a position command with startpos
extern uint8_t fenSeen;                // a position command with fen
extern uint8_t setoptionActive;        // a setoption command

// Per keyword-value pair; a value never comes from a later line.
extern int8_t pendingNumber;
extern int8_t pendingSwitch;

// Requests taken by the opponent's turn or the next poll.
extern uint8_t goReceived;
extern uint8_t goPonderReceived;
extern uint8_t positionPending;        // a position command waits for the search to end
extern std::string pendingGoLine;      // a go line that came during a search waits for it to end; empty none
extern int8_t benchDepth;              // a console bench waits to run at this depth; 0 none

extern int8_t pollContext;
extern int16_t previousGamePly;        // gamePly before the last position command
extern uint8_t ownBookSaved;           // book switch kept across position commands
extern uint8_t readyAnswered;          // "readyok" has been sent: the start-up wait is over
extern uint8_t startBookDue;           // the next isready reads the book first (start-up)

// Takes every waiting line, lower-cases each and dispatches it; first applies a waiting
// position and go when polled between searches. While one waits, a poll from a search reads
// nothing. With context 0 it ends the engine once input has ended.
void poll(int8_t context);

// Start-up: the next isready reads the book (when Ownbook is on) before it answers.
void readBookAtFirstReady();

// Dispatches every token of inputLine (after applying a waiting position and go) and finishes
// the line.
void dispatchLine(int8_t context);

// Lower-cases the line except the fields of a FEN and what follows Book_file, whose letters
// carry meaning.
void lowerCaseLine(std::string& line);

// Rebuilds the game from the tokens of the last position command.
void applyPosition();


void clearLine();

// Gives the token table its start-up slots; freeTokens releases it.
void allocateTokens();
void freeTokens();

// Releases the large tables and ends the process with status 0.
[[noreturn]] void quit();

}  // namespace uci
