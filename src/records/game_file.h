// The game record's move texts and the game file "Chess.pgn", rewritten whole from the record.
#pragma once

#include <cstdint>
#include <string>

#include "board/game.h"

namespace records {

constexpr const char* GAME_FILE_NAME = "Chess.pgn";
extern int16_t pgnFile;           // descriptor of the game file, -1 when it could not be opened
extern const char* pgnFileName;   // GAME_FILE_NAME

// Creates (empties) the game file at start-up and returns its descriptor; -1 and the message
// "\nErr I_007 - Fichier inexistant\n!" when it cannot be created.
int16_t openGameFile(const char* fileName);

// Writes the text of the move at gameRecord[gamePly] into that entry's moveText.
void recordMoveText();

// The whole game file for entries 1..plyCount of the record.
std::string gameFileText(const board::GameMoveRecord* record, int16_t plyCount);

// Closes fd, replaces the game file by the text of entries 1..plyCount and returns the
// descriptor of the new file; -1 and "\nErr I_012 !" when it cannot be written, the old file
// then staying as it was.
int16_t writeGameFile(int16_t fd, const char* fileName, const board::GameMoveRecord* record,
                      int16_t plyCount);

}  // namespace records
