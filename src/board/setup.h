// Setting up a game position: the standard position, any position from letterBoard, and FEN.
#pragma once

#include <cstdint>

namespace board {

constexpr int16_t FIFTY_MOVE_PLIES = 100;  // a longer FEN clock adds nothing the rule can see

// What a set-up asks of the layers above the board, each at its place in it: the search's game
// state cleared first, the pawn structure of the new position before its refresh (the open files
// it finds steer the refresh), the book switch and the book's moves last. Each layer points its
// own hook at its function as soon as it is part of the program (search/control.cpp,
// eval/pawn_table.cpp, records/book_moves.cpp); a hook left null is skipped.
struct SetupHooks {
  void (*searchNewGame)();
  void (*pawnStructure)();
  void (*bookNewGame)();
};
extern SetupHooks setupHooks;

extern int8_t startSide;             // side to move in the starting position
extern int8_t startCastleRights[4];  // black K, black Q, white K, white Q, as castleK / castleQ

// Game ply of the set-up position itself: 2 * (fullmove - 1) + (1 if black is to move), 0 for
// the standard start. The real game ply of the position reached is setupPly + board::gamePly.
extern int16_t setupPly;

// The FEN's halfmove clock as given (0 for the standard start). board::historyBase starts at
// minus this clock (at most FIFTY_MOVE_PLIES), so that plies since the last irreversible move
// are gamePly + searchPly - lastIrreversiblePly from the first ply on.
extern int16_t setupHalfmove;

// Puts the standard position into letterBoard, full castling rights into record 0 and white
// to move into startSide.
void installStandardPosition();

// Sets up the position held in letterBoard, startSide and record 0's castling rights; always 1.
int setupPosition();

// Sets up the position of the FEN through setupPosition. A FEN that is not valid is reported
// on the error channel and leaves everything as it was; returns whether the FEN was taken.
bool setupFromFen(const char* fen);

}  // namespace board
