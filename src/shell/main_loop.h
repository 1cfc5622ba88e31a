// The main loop: the engine's and the opponent's turns in alternation, the engine's move
// reported to the GUI and played on the board, the game record kept.
#pragma once

#include <cstdint>
#include <string>

#include "board/state.h"

namespace shell {

// Plays a legal move of the game position as the game's next ply: board, tables, last game
// move, repetition history and game record.
void playGameMove(const board::MoveEntry& move);

// Runs the turns of the game until quit ends the process.
[[noreturn]] void mainLoop();

}  // namespace shell
