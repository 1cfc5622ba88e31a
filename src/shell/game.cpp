/*
 * Storage and start values of the game's shared state; gameRecord starts null although its
 * capacity is already set, so test the pointer, not the capacity, before use.
 */
#include "shell/game.h"

namespace shell {

char gameMode = MODE_COMMANDS;
int16_t gamePly = 0;
int16_t historyBase = 0;
GameMoveRecord* gameRecord = nullptr;
int16_t gameRecordCapacity = GAME_RECORD_START_CAPACITY;
RepetitionEntry gameHistory[GAME_HISTORY_SIZE];
RepetitionEntry* historyCursor = gameHistory;
board::MoveEntry lastGameMove;
board::MoveRecord lastGameMoveRecord;
int32_t expectedMaterial = 0;
uint8_t newPosition = 0;
int16_t pgnFile = -1;
const char* pgnFileName = "Chess.pgn";
uint8_t standardStart = 1;
std::string startFen;

}  // namespace shell
