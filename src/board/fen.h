// FEN text of the game position, for tests, the game record and debugging.
#pragma once

#include <string>

namespace board {

// FEN of the current position: placement, side to move, record 0's castling rights, the square
// passed over by a double step just played, the halfmove clock and the fullmove number.
std::string positionFen();

// Coordinate text of a square ("e4").
std::string squareText(int square);

}  // namespace board
