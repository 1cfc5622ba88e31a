// Start-up sequence and main loop of the engine.
#pragma once

namespace shell {

// Runs the start-up sequence, from the hash sizing to the set-up of the standard position.
void initialise();

// Runs the turns of the game until quit ends the process.
[[noreturn]] void mainLoop();

}  // namespace shell
