// Setting up a game position: the standard position, any position from letterBoard, and FEN.
#pragma once

#include <cstdint>

namespace board {

constexpr int16_t FIFTY_MOVE_PLIES = 100;  // a longer FEN clock adds nothing the rule can see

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
