// The game being played: who plays which side, the game record and its growth, the repetition
// history, the set-up it started from and its last move.
#pragma once

#include <cstdint>
#include <string>

#include "board/state.h"

namespace board {

constexpr int16_t GAME_RECORD_START_CAPACITY = 500;
constexpr int16_t GAME_RECORD_GROWTH = 50;
constexpr int GAME_HISTORY_SIZE = 142;
constexpr int8_t HISTORY_END = 99;   // from/to of the entry after the last one

// gameMode values.
constexpr char MODE_COMMANDS = 'C';     // only waiting for commands, before the first go
constexpr char MODE_ENGINE_WHITE = 'B';
constexpr char MODE_ENGINE_BLACK = 'N';

// Result marks written into GameMoveRecord::mark when the game ended after that ply.
constexpr uint8_t MARK_NONE = 0;
constexpr uint8_t MARK_WHITE_MATES = 1;
constexpr uint8_t MARK_BLACK_MATES = 2;
constexpr uint8_t MARK_STALEMATE = 5;

// One game ply; the game-file writer reads the same records.
struct GameMoveRecord {
  char moveText[8];   // move text as written to the game file
  int16_t ply;        // 1 for white's first move
  int16_t moveNumber; // (ply + 1) / 2
  int8_t colour;      // 1 white move, 2 black move
  int8_t from;
  int8_t to;
  uint8_t promo;      // internal promotion letter, 0 none
  int8_t special;
  int8_t mover;       // slot of the moving piece
  uint8_t capLetter;  // 0 none
  int8_t capSlot;     // 99 none
  uint8_t mark;       // result mark after this ply
  uint8_t checkInfo;  // check state of the position after the move
};

// One move of the repetition history.
struct RepetitionEntry {
  int8_t from;
  int8_t to;
  uint8_t letter;     // the mover, now standing on to
  int8_t sign;        // its colour
  int8_t repeatMark;
};

extern char gameMode;
extern int16_t gamePly;               // plies played since the set-up; index of the last record entry
extern int16_t historyBase;           // game ply of the last irreversible move
extern GameMoveRecord* gameRecord;    // gameRecordCapacity + 2 entries, entry 0 unused
extern int16_t gameRecordCapacity;
extern RepetitionEntry gameHistory[GAME_HISTORY_SIZE];
extern RepetitionEntry* historyCursor;
extern MoveEntry lastGameMove;
extern MoveRecord lastGameMoveRecord;  // private copy of the played record
extern int32_t expectedMaterial;     // material score the engine expected after its last move
// What the engine's last search expected of the game, kept across the GUI's position commands:
// the material at the end of its line, for the position one move after the engine's move.
extern int32_t lineEndMaterial;
extern int16_t lineEndPly;            // game ply after the engine's move; -1 for no expectation
extern int32_t materialAfterEngineMove;
extern int32_t materialBeforeLastMove;   // E_materiel before the game's last move was made
extern uint8_t newPosition;         // 1 when the GUI set up a new game since the engine's last turn
extern uint8_t standardStart;        // 1 when the game started from the standard position
extern std::string startFen;          // FEN of the set-up position when standardStart is 0

// The material expected for the game position: that of the engine's last search when the game
// is the one it searched, one move on; otherwise that before the last move (the move was not
// expected to change it); the material now when no move has been played.
int32_t expectedMaterialNow();

// Finds the legal move of the game position from `from` to `to` with the promotion letter (0
// for none); false when there is none.
bool findGameMove(int8_t from, int8_t to, uint8_t promo, MoveEntry& found);

// The same for the entry's squares and promotion; false too for an entry that holds no move.
bool findGameMove(const MoveEntry& wanted, MoveEntry& found);

// True for a move after which no earlier position can repeat: a pawn's move, a promotion or a
// capture (capLetter 0 or NO_SLOT for none).
bool isIrreversible(uint8_t letter, int8_t special, uint8_t capLetter);

// Game ply of the node being searched, counted from the start of the game (a FEN set-up
// position counts its own moves).
int16_t gamePlyOfNode();

// Allocates the record with room for gameRecordCapacity plies, all zero; reported when it cannot.
void allocateGameRecord();

// Makes room for gameRecord[gamePly + 1], growing the record by GAME_RECORD_GROWTH entries;
// false (reported) when it cannot grow.
bool makeRoomForNextPly();

}  // namespace board
