// The main loop: the engine's and the opponent's turns in alternation, the engine's move
// reported to the GUI and played on the board, the game record kept.
#pragma once

#include <cstdint>
#include <string>

#include "board/state.h"

namespace shell {

// Result codes of a turn.
constexpr int8_t RESULT_MOVE = 0;
constexpr int8_t RESULT_WHITE_MATES = 1;       // the move gives mate
constexpr int8_t RESULT_BLACK_MATES = 2;
constexpr int8_t RESULT_WHITE_HAS_MATED = 3;   // the side to move is mated: no move to play
constexpr int8_t RESULT_BLACK_HAS_MATED = 4;
constexpr int8_t RESULT_STALEMATE = 5;
constexpr int8_t RESULT_REPETITION = 6;
constexpr int8_t RESULT_FIFTY_MOVES = 7;

// The answer to a go: "bestmove" and the move, with " ponder " and the expected reply when
// Ponder is on, the move does not mate and a reply is known; ends with a line feed.
std::string bestmoveText(const board::MoveEntry& move, const board::MoveEntry& reply, int8_t result);

// Finds the legal move of the game position with the entry's squares and promotion; false
// when there is none.
bool findGameMove(const board::MoveEntry& wanted, board::MoveEntry& found);

// Plays a legal move of the game position as the game's next ply: board, tables, last game
// move, repetition history and game record.
void playGameMove(const board::MoveEntry& move);

// Runs the turns of the game until quit ends the process.
[[noreturn]] void mainLoop();

}  // namespace shell
