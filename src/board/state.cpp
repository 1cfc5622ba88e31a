/*
 * Defines the one copy of the position, the move table's indexes and the per-ply stores that the
 * board routines share. Arrays without an initialiser start zeroed, which is not yet an empty
 * board. A zeroed square has slot 0 and a null piece, where an empty one has NO_SLOT and
 * emptyPiece.
 */
#include "board/state.h"

#include "board/occupancy.h"

namespace board {

SquareRecord board[BOARD_SQUARES];
PieceEntry pieceList[PIECE_SLOTS];
// Side 0 is also BLACK, so only the letter or slot tells this from a piece.
PieceEntry emptyPiece{NO_SLOT, 0, 0, 0, 0, 0, 0, 0, 0, 0, EMPTY_KIND, EMPTY_KIND, 0, 0, nullptr};
int8_t kingIndex[2];
int8_t sideToMove = WHITE;
int8_t searchPly = 0;
PlyRecord plyRecords[PLY_RECORDS];
int8_t letterBoard[89];
uint64_t pieceKey = 0;
uint64_t occupied = 0;
uint64_t pieceSets[2][PIECE_TYPES];

PlyRecord* curPlyRec = &plyRecords[0];
PieceEntry* curPiece = nullptr;
MoveRecord* curMove = nullptr;

MoveRecord* moveTable = nullptr;
int32_t moveTableCount = 0;
bool countingMoves = false;
int8_t moveGainValues[2][GAIN_COLUMNS][BOARD_SQUARES];
uint8_t moveGainColumn[256];
int32_t listBlockStart[89][MOVE_KINDS];
int32_t listPlyStride[89];
uint8_t listRayStart[89][MOVE_KINDS][DIRECTION_SLOTS];
uint8_t listOpenRays[89][MOVE_KINDS];
PieceActivity activityPool[PIECE_SLOTS][ACTIVITY_PLIES];
uint8_t regenList[ACTIVITY_PLIES][REGEN_ROW];
SquareOccupant undoSquares[PLY_RECORDS][4];
PieceEntry undoPieces[PLY_RECORDS][2];
uint64_t undoPieceKey[PLY_RECORDS];
uint8_t epBit[PLY_RECORDS];
uint8_t inCheck[PLY_RECORDS];
uint64_t evasionMask[PLY_RECORDS];
int8_t discoverPiece[PLY_RECORDS];
int8_t discoverDir[PLY_RECORDS];

const int8_t kingDirs[8] = {1, -1, 11, -11, 10, -10, 9, -9};
// Opposite jumps lie four entries apart: 12 at index 0, -12 at index 4.
const int8_t knightOffsets[8] = {12, 21, 19, 8, -12, -21, -19, -8};

}  // namespace board
