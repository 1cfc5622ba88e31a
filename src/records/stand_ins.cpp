// Board globals the book reads, until the board's own definitions land (theirs take over).
#include "board/state.h"

namespace board {

__attribute__((weak)) SquareRecord board[BOARD_SQUARES];
__attribute__((weak)) PieceEntry pieceList[PIECE_SLOTS];
__attribute__((weak)) int8_t letterBoard[89];
__attribute__((weak)) MoveRecord* moveListHead[89][PLY_RECORDS][MOVE_KINDS][DIRECTION_SLOTS];

}  // namespace board
