// Places a FEN position straight into the board records, with the material sums of record 0
// and zeroed activity records, so that evaluation terms can be checked by hand.
#pragma once

#include <cctype>
#include <cstdlib>
#include <cstring>
#include <string>

#include "board/game.h"
#include "board/occupancy.h"
#include "board/setup.h"
#include "board/state.h"
#include "board/sums.h"
#include "eval/evaluate.h"
#include "eval/pawns.h"
#include "hash/hash.h"
#include "search/state.h"

namespace eval_test {

// The value is unsigned by colour; placePiece applies the sign. Any letter not listed, the king's
// included, gets the king's value.
inline int32_t letterValue(uint8_t letter) {
  switch (letter) {
    case board::PAWN: return board::PAWN_VALUE;
    case board::KNIGHT: return board::KNIGHT_VALUE;
    case board::BISHOP: return board::BISHOP_VALUE;
    case board::ROOK: return board::ROOK_VALUE;
    case board::QUEEN: return board::QUEEN_VALUE;
    default: return board::KING_VALUE;
  }
}

// Case is ignored here because setPosition takes the colour from it. A character that is no known
// piece letter becomes a king.
inline uint8_t internalLetter(char fenLetter) {
  switch (std::tolower(fenLetter)) {
    case 'p': return board::PAWN;
    case 'n': return board::KNIGHT;
    case 'b': return board::BISHOP;
    case 'r': return board::ROOK;
    case 'q': return board::QUEEN;
    default: return board::KING;
  }
}

// Squares are numbered 10 * file + rank, so a8 is 18 and h1 is 81. Numbers whose file or rank
// falls outside 1 to 8 form the border and are marked OFF_BOARD.
inline void clearBoard() {
  for (int sq = 0; sq < board::BOARD_SQUARES; ++sq) {
    board::SquareRecord& record = board::board[sq];
    const int file = sq / 10, rank = sq % 10;
    const bool playable = file >= 1 && file <= 8 && rank >= 1 && rank <= 8;
    record = board::SquareRecord{};
    record.occupant = playable ? 0 : board::OFF_BOARD;
    // An empty square needs -1 because 0 already means Black.
    record.side = -1;
    record.slot = board::NO_SLOT;
    record.square = int8_t(sq);
    record.piece = &board::emptyPiece;
    record.file = int8_t(file);
    record.rank = int8_t(rank);
    // Bits run up each file in turn: a1 is 0, a8 is 7, b1 is 8 and h8 is 63.
    if (playable) record.bit = int8_t(8 * (file - 1) + rank - 1);
  }
  std::memset(board::pieceList, 0, sizeof board::pieceList);
  std::memset(board::activityPool, 0, sizeof board::activityPool);
  // placePiece adds to the sums of this record, so without the reset the material of the previous
  // position would be counted too.
  board::plyRecords[0] = board::PlyRecord{};
}

// Enters one piece in the piece list, on its square and in the sums of record 0. Expects a board
// emptied by clearBoard and a slot not yet used; colour is 1 for White and -1 for Black, which
// gives side 1 or 0.
inline void placePiece(int slot, uint8_t letter, int colour, int sq) {
  board::PieceEntry& piece = board::pieceList[slot];
  const int side = (colour + 1) / 2;
  piece.slot = int8_t(slot);
  piece.letter = letter;
  piece.colour = int8_t(colour);
  piece.side = int8_t(side);
  piece.value = letterValue(letter) * colour;
  piece.square = int8_t(sq);
  piece.file = int8_t(sq / 10);
  piece.rank = int8_t(sq % 10);
  piece.bit = int8_t(8 * (piece.file - 1) + piece.rank - 1);
  piece.activity = &board::activityPool[slot][0];
  board::SquareRecord& square = board::board[sq];
  square.occupant = letter;
  square.colour = int8_t(colour);
  square.side = int8_t(side);
  square.slot = int8_t(slot);
  // The square holds the plain value, while the piece entry holds it signed by colour.
  square.value = letterValue(letter);
  square.piece = &piece;

  board::PlyRecord& record = board::plyRecords[0];
  // Signed values make this White minus Black, so one king on each side cancels out. The sums per
  // side below are all positive.
  record.E_materiel += piece.value;
  // Pawns and pieces are summed apart and kings enter neither sum. A queen or rook counts twice,
  // among the pieces and in the sum of its own kind.
  if (letter == board::PAWN) record.E_materiel_pions[side] += letterValue(letter);
  else if (letter != board::KING) record.E_materiel_pieces[side] += letterValue(letter);
  if (letter == board::QUEEN) record.E_materiel_dames[side] += letterValue(letter);
  if (letter == board::ROOK) record.E_materiel_tours[side] += letterValue(letter);
  if (letter == board::KING) {
    board::kingIndex[side] = int8_t(slot);
    record.kingSquare[side] = int8_t(sq);
    record.kingFile[side] = piece.file;
    record.kingRank[side] = piece.rank;
  }
}

// Sets up the FEN's pieces, side to move and castling rights as the game position, with the
// pawn structure computed; the game counters start at 0.
inline void setPosition(const std::string& fen) {
  clearBoard();
  int nextSlot[2] = {board::BLACK_FIRST_SLOT, board::WHITE_FIRST_SLOT};
  // Black's king slot, then White's. The kings get fixed slots wherever they appear in the FEN,
  // and the other pieces step over them.
  const int kingSlot[2] = {25, 8};
  size_t at = 0;
  for (int rank = 8; rank >= 1 && at < fen.size(); --rank) {
    int file = 1;
    for (; at < fen.size() && fen[at] != '/' && fen[at] != ' '; ++at) {
      const char c = fen[at];
      if (std::isdigit(static_cast<unsigned char>(c))) {
        // A digit skips that many empty files: in "4k3" the 4 moves from file 1 to 5, which puts
        // the king on e8, square 58.
        file += c - '0';
        continue;
      }
      const int colour = std::isupper(static_cast<unsigned char>(c)) ? 1 : -1;
      const int side = (colour + 1) / 2;
      const uint8_t letter = internalLetter(c);
      int slot = kingSlot[side];
      if (letter != board::KING) {
        if (nextSlot[side] == kingSlot[side]) ++nextSlot[side];
        slot = nextSlot[side]++;
      }
      placePiece(slot, letter, colour, 10 * file + rank);
      ++file;
    }
    // Steps over the slash, or over the space that ends the last rank.
    ++at;
  }
  board::PlyRecord& record = board::plyRecords[0];
  board::sideToMove = fen.find(" b") != std::string::npos ? board::BLACK : board::WHITE;
  // Finds the space before the third field. If there is no such field the rights stay empty, and a
  // "-" matches none of the letters below. Later fields are not read.
  const size_t rights = fen.find(' ', fen.find(' ') + 1);
  const std::string castling = rights == std::string::npos ? "" : fen.substr(rights + 1);
  for (const char c : castling.substr(0, castling.find(' '))) {
    if (c == 'K') record.castleK[board::WHITE] = board::CASTLE_K_ALLOWED;
    if (c == 'Q') record.castleQ[board::WHITE] = board::CASTLE_Q_ALLOWED;
    if (c == 'k') record.castleK[board::BLACK] = board::CASTLE_K_ALLOWED;
    if (c == 'q') record.castleQ[board::BLACK] = board::CASTLE_Q_ALLOWED;
  }
  for (int side = 0; side < 2; ++side) {
    record.castleSum[side] = int8_t(record.castleK[side] + record.castleQ[side]);
  }
  board::updatePhase(record);
  // Ply 0 makes record 0, which placePiece has just filled, the current one.
  board::searchPly = 0;
  board::gamePly = 0;
  board::setupPly = 0;
  board::gameMode = board::MODE_COMMANDS;
  eval::kingDistanceRef = 0;
  board::resetOccupancy();
  // Must follow updatePhase, since the pawn score depends on the phase: a lone passed pawn on e5
  // scores 4440 in phase 0 and 2000 in phase 1. Calling evaluatePawns directly leaves the pawn
  // table's store count alone, which tests that count stores rely on.
  eval::evaluatePawns(record);
}

// The game-position record.
inline board::PlyRecord& root() { return board::plyRecords[0]; }

}  // namespace eval_test
