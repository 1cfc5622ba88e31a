// Commands for a person at a console, apart from the protocol's own: the board diagram and the
// bench request.
#pragma once

#include <string>

namespace uci {

// The board of a FEN as eight ranks of letters and dots, rank 8 first, with the file letters.
std::string boardDiagram(const std::string& fen);

// d: writes the diagram of the game position, its FEN, its position key and the side to move.
void displayCommand();

// bench [depth]: asks the opponent's wait to run the bench; refused while a search runs.
void benchCommand();

}  // namespace uci
