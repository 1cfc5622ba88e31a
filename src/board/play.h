// Playing moves in the tree as the search and perft do: entering the root, one move down and
// back up, and the coordinate text of a move.
#pragma once

#include <string>

#include "board/state.h"

namespace board {

// Makes the ply-1 record a copy of the game position with its check state and en passant
// square and sets searchPly to 1, where the search's root stands.
void enterSearchRoot();

// Plays the entry at searchPly in the search's calling order: the ply record copied, makeMove,
// the next ply entered, its castling rights updated, its moves refreshed.
void playAtPly(const MoveEntry& entry);

// Takes back the move played by playAtPly: back to the ply, unmakeMove with its activities.
void takeBackAtPly(MoveEntry& entry);

// Coordinate text of a move record ("e7e8q"; castling as the king's move).
std::string moveText(const MoveRecord& record);

// The same for the entry's move; "0000", UCI's null move, for an entry that holds no move.
std::string moveText(const MoveEntry& entry);

}  // namespace board
