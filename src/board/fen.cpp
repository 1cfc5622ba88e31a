/*
 * Writes the current position as FEN text, reading the board, record 0's castling rights and the
 * game counters without changing them. Placement is read square by square from the top rank down.
 * The en passant field is worked out from lastGameMove, and the two clocks come from ply counts
 * that include those of the set-up.
 */
#include "board/fen.h"

#include "board/game.h"
#include "board/setup.h"
#include "board/squares.h"
#include "board/state.h"

namespace board {

namespace {

char fenLetter(const SquareRecord& square) {
  char letter = 0;
  switch (square.occupant) {
    case PAWN:
      letter = 'p';
      break;
    case KNIGHT:
      letter = 'n';
      break;
    case BISHOP:
      letter = 'b';
      break;
    case ROOK:
      letter = 'r';
      break;
    case QUEEN:
      letter = 'q';
      break;
    default:
      letter = 'k';
      break;
  }
  return square.colour > 0 ? char(letter - 'a' + 'A') : letter;
}

// The square a pawn has just passed over with the last game move's double step, 0 if none.
int passedSquare() {
  const MoveEntry& last = board::lastGameMove;
  if (last.move == nullptr || last.kind == KIND_NULL_MOVE || last.kind == KIND_NULL_THREAT) return 0;
  const MoveRecord& move = *last.move;
  if (!isPlayable(move.from) || !isPlayable(move.to)) return 0;
  const SquareRecord& arrival = board[move.to];
  const int distance = move.to - move.from;
  // Squares count ten per file and one per rank, so a double step is a difference of 2: from 52 to
  // 54 the result is 53, e3. The slot test ensures that the pawn on the arrival square is the one
  // that moved.
  if (arrival.occupant != PAWN || arrival.slot != last.mover || (distance != 2 && distance != -2)) return 0;
  return (move.from + move.to) / 2;
}

}  // namespace

std::string squareText(int square) {
  return std::string{char('a' + fileOf(square) - 1), char('0' + rankOf(square))};
}

std::string positionFen() {
  std::string fen;
  for (int rank = RANKS; rank >= 1; --rank) {
    int empty = 0;
    for (int file = 1; file <= FILES; ++file) {
      const SquareRecord& square = board[squareAt(file, rank)];
      if (square.occupant == 0) {
        ++empty;
        continue;
      }
      if (empty > 0) fen += char('0' + empty);
      empty = 0;
      fen += fenLetter(square);
    }
    if (empty > 0) fen += char('0' + empty);
    if (rank > 1) fen += '/';
  }
  fen += sideToMove == WHITE ? " w " : " b ";
  const PlyRecord& root = plyRecords[0];
  std::string rights;
  if (root.castleK[WHITE] == CASTLE_K_ALLOWED) rights += 'K';
  if (root.castleQ[WHITE] == CASTLE_Q_ALLOWED) rights += 'Q';
  if (root.castleK[BLACK] == CASTLE_K_ALLOWED) rights += 'k';
  if (root.castleQ[BLACK] == CASTLE_Q_ALLOWED) rights += 'q';
  fen += rights.empty() ? "-" : rights;
  // The square is written after any double step, whether or not an enemy pawn could capture there.
  const int passed = passedSquare();
  fen += ' ';
  fen += passed != 0 ? squareText(passed) : "-";
  // Until the first irreversible move since the set-up the clock continues the FEN's own.
  const int halfmove =
      board::historyBase <= 0 ? setupHalfmove + board::gamePly : board::gamePly - board::historyBase;
  // After three plies in all, with black to move, 3 / 2 + 1 gives move 2.
  const int fullmove = (setupPly + board::gamePly) / 2 + 1;
  fen += ' ' + std::to_string(halfmove) + ' ' + std::to_string(fullmove);
  return fen;
}

}  // namespace board
