// Piece-square tables and their copies in the square records and in the values the move gains read.
#pragma once

#include <cstdint>

namespace board {

// Tables are indexed by 10 * (file - 1) + (relative rank - 1); indexes ending in 8 or 9 are unused.
constexpr int PST_TABLE_SIZE = 80;

extern int8_t pstRook[PST_TABLE_SIZE];
extern int8_t pstBishop[PST_TABLE_SIZE];
extern int8_t pstKnight[PST_TABLE_SIZE];
extern int8_t pstPawn[2][PST_TABLE_SIZE];  // per side: element 0 black, 1 white
extern int8_t tablesCastleSum[2];          // record 0's castleSum when the tables were last built
extern int8_t endgameTables;               // 1 once the endgame pawn tables are installed

// Piece-square value of the letter for that colour on the square, not negated for black;
// bishops and rooks count only while record 0's phase is 0, queens and kings never.
int8_t pstValue(uint8_t letter, int8_t colour, int8_t square);

// Fills the constant tables and both pawn tables from record 0's castling state.
void buildTables();

// Replaces both pawn tables with the endgame table.
void installEndgamePawns();

// Copies the tables into the pst columns of every playable square record.
void fillSquareValues();

// Copies the tables into the values the move gains read (moveGainValues), unless they were last
// filled from the same tables.
void fillMoveGains();

// Marks the move gains as not filled (the move table has been rebuilt).
void forgetMoveGains();

// Rebuilds the tables after castling or at the endgame switch, then repairs record 0's sums.
void updateTables();

}  // namespace board
