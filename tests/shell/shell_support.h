// Shared helpers of the tests of the game the shell keeps: its state as text, for comparing the
// game after a move played by the engine with a fresh set-up of the same moves.
#pragma once

#include <string>

namespace shell_test {

// The game position and the game around it, as a fresh set-up leaves them: board, piece list,
// ply record 0 with the en passant bit, key, evaluation, repetition history and game record.
std::string gameState();

}  // namespace shell_test
