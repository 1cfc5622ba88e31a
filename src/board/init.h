// Square records, piece attributes, placing pieces, the root record, and the one-time tables.
#pragma once

#include <cstdint>

#include "board/state.h"

namespace board {

// Index functions used when the square records and move records are built.
int8_t diagIndex(int square);
int8_t antiDiagIndex(int square);

// Builds the tables every position needs (direction tables, move table, square records) once;
// later calls do nothing.
void initBoardTables();

// Releases the move table (quit).
void freeMoveTable();

// Fills the 100 square records with their coordinates, empty occupants and pst columns.
void initBoard();

// The search's node counter, which the report of an unknown letter quotes; the search points it
// at its count (search/control.cpp), and the report gives 0 without one.
extern const int64_t* reportedNodeCount;

// Sets value, kind, pstColumn and dirCount from the entry's letter and colour; reports an
// unknown letter and then leaves the entry unchanged, returning false.
bool setPieceAttributes(PieceEntry& entry);

// Creates the entry in the slot for the piece that letterBoard holds on the square.
void placePiece(int8_t square, int8_t slot, int8_t colour);

// Copies every live piece-list entry onto its square and records the starting castling rights.
void syncBoard();

// Recomputes pieceKey from the piece list (after a set-up and whenever the key tables are made).
void resetPieceKey();

// Resets record 0 and the ply-0 activity records, and recomputes the material sums.
void initRootRecord();

// Copies the king's square and coordinates into plyRecords[searchPly]; leaves curPiece on the king.
void setKingCoords(int8_t side);

}  // namespace board
