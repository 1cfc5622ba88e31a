// Start-up sequence and main loop of the engine.
#pragma once

namespace shell {

// Runs the start-up sequence, from the hash sizing to the set-up of the standard position.
void initialise();

// Builds the tables every command can reach: the board's tables, the game record and the
// parser's token table (start-up steps 7 to 11).
void buildTables();

// Runs the turns of the game until quit ends the process.
[[noreturn]] void mainLoop();

}  // namespace shell
