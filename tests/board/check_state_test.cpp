// The check state the refresh keeps move by move (the kings' check masks, pins, king exposure,
// check and evasion mask, the discovered-check candidate) against the same state worked out
// afresh from the board, along random games and search lines and in the cases that once failed.
#include <gtest/gtest.h>

#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "board/fen.h"
#include "board/legal_moves.h"
#include "board/squares.h"
#include "board/state.h"
#include "board_support.h"

namespace {

using namespace board;
using board_test::BoardTest;
using board_test::SearchLine;
using board_test::setUpFen;

constexpr int8_t RAY_STEPS[8] = {1, -1, 11, -11, 10, -10, 9, -9};

struct Candidate {
  int8_t slot;
  int8_t dir;
};

// The check state of the position by the meaning of each field, worked out square by square.
struct FreshState {
  uint64_t pawnMask[2] = {}, bishopMask[2] = {}, rookMask[2] = {};  // by the king's side
  uint64_t enemySquares[2] = {};  // per king, the squares of the other side's pieces
  int8_t pinDir[PIECE_SLOTS] = {};
  int8_t diagExposure[2] = {}, lineExposure[2] = {};
  std::vector<const PieceEntry*> checkers;
  int8_t checkDir = 0;
  std::vector<Candidate> candidates;  // of the side to move
};

bool slides(uint8_t letter, int8_t d) {
  return letter == QUEEN || letter == (isDiagonalStep(d) ? BISHOP : ROOK);
}

// The two squares diagonally in front of a king of the colour, from which a pawn checks it.
bool frontDiagonal(int n, int8_t d, int8_t colour) { return n == 1 && (d * colour == 11 || d * colour == -9); }

// An enemy piece first met from the king at distance n in step d gives check.
bool attacksKing(const SquareRecord& enemy, int n, int8_t d, int8_t kingColour) {
  if (slides(enemy.occupant, d)) return true;
  if (enemy.occupant == PAWN) return frontDiagonal(n, d, kingColour);
  return enemy.occupant == KING && n == 1;
}

// Masks, pins and checks along one king's rays; candidates along the rays of the king whose
// enemy is to move.
void scanKingRays(FreshState& fresh, int8_t side) {
  const PieceEntry& king = pieceList[kingIndex[side]];
  const int8_t colour = king.colour;
  for (int8_t d : RAY_STEPS) {
    uint64_t& slider = isDiagonalStep(d) ? fresh.bishopMask[side] : fresh.rookMask[side];
    int n = 1;
    int s = king.square + d;
    for (; board::board[s].occupant == 0; s += d, ++n) {
      slider |= squareBit(s);
      if (frontDiagonal(n, d, colour)) fresh.pawnMask[side] |= squareBit(s);
    }
    const SquareRecord& first = board::board[s];
    if (first.occupant == OFF_BOARD) continue;
    if (first.colour == colour) {
      slider |= squareBit(s);
      if (frontDiagonal(n, d, colour)) fresh.pawnMask[side] |= squareBit(s);
    } else if (side == sideToMove && attacksKing(first, n, d, colour)) {
      fresh.checkers.push_back(first.piece);
      fresh.checkDir = d;
    }
    int t = s + d;
    while (board::board[t].occupant == 0) t += d;
    const SquareRecord& second = board::board[t];
    if (second.occupant == OFF_BOARD || second.colour == colour || !slides(second.occupant, d)) continue;
    if (first.colour == colour)
      fresh.pinDir[first.slot] = int8_t(std::abs(d));
    else if (side != sideToMove && second.colour == first.colour)
      fresh.candidates.push_back({first.slot, d});
  }
}

// 2 for each diagonal whose first two squares, and each line whose first three, are on the
// board and hold no pawn.
void exposure(FreshState& fresh, int8_t side) {
  constexpr int DIAGONAL_SQUARES = 2, LINE_SQUARES = 3;
  const int king = pieceList[kingIndex[side]].square;
  for (int8_t d : RAY_STEPS) {
    const bool diagonal = isDiagonalStep(d);
    bool open = true;
    for (int n = 1; n <= (diagonal ? DIAGONAL_SQUARES : LINE_SQUARES) && open; ++n) {
      const uint8_t occupant = board::board[king + n * d].occupant;
      open = occupant != OFF_BOARD && occupant != PAWN;
    }
    if (open) (diagonal ? fresh.diagExposure : fresh.lineExposure)[side] += 2;
  }
}

FreshState freshState() {
  FreshState fresh;
  for (const PieceEntry& piece : pieceList) {
    if (piece.letter != 0) fresh.enemySquares[1 - piece.side] |= squareBit(piece.square);
  }
  for (int8_t side = BLACK; side <= WHITE; ++side) {
    scanKingRays(fresh, side);
    exposure(fresh, side);
  }
  const int kingSquare = pieceList[kingIndex[sideToMove]].square;
  for (int8_t offset : knightOffsets) {
    const int s = kingSquare + offset;
    if (s < FIRST_SQUARE || s > LAST_SQUARE) continue;
    const SquareRecord& q = board::board[s];
    if (q.occupant == KNIGHT && q.side != sideToMove) fresh.checkers.push_back(q.piece);
  }
  return fresh;
}

std::string squares(uint64_t set) {
  std::string text;
  for (int s = FIRST_SQUARE; s <= LAST_SQUARE; ++s) {
    if (isPlayable(s) && (set & squareBit(s)) != 0) text += squareText(s) + " ";
  }
  return text;
}

// Every difference between the state the refresh left at the ply and the fresh one; empty
// when they agree. A rescan leaves a mask bit on the square of the first enemy piece as it
// was, so the masks are compared off the enemy's squares: no enemy move lands there, and no
// check test asks about them. The discovered-check candidate may be any of the position's.
std::string differences(int ply) {
  const FreshState fresh = freshState();
  const PlyRecord& kept = plyRecords[ply];
  std::string found;
  const auto note = [&](const std::string& what, const std::string& keptText, const std::string& freshText) {
    found += what + ": " + keptText + "instead of " + freshText + "; ";
  };
  for (int8_t side = BLACK; side <= WHITE; ++side) {
    const std::string king = side == WHITE ? " of the white king" : " of the black king";
    const auto mask = [&](const char* name, uint64_t keptMask, uint64_t freshMask) {
      const uint64_t offEnemy = keptMask & ~fresh.enemySquares[side];
      if (offEnemy != freshMask) note(name + king, squares(offEnemy), squares(freshMask));
    };
    const int element = 1 - side;
    mask("pawnCheckMask", kept.pawnCheckMask[element], fresh.pawnMask[side]);
    mask("bishopCheckMask", kept.bishopCheckMask[element], fresh.bishopMask[side]);
    mask("rookCheckMask", kept.rookCheckMask[element], fresh.rookMask[side]);
    mask("queenCheckMask", kept.queenCheckMask[element], fresh.bishopMask[side] | fresh.rookMask[side]);
    if (kept.kingDiagExposure[side] != fresh.diagExposure[side])
      note("kingDiagExposure" + king, std::to_string(kept.kingDiagExposure[side]) + " ",
           std::to_string(fresh.diagExposure[side]));
    if (kept.kingLineExposure[side] != fresh.lineExposure[side])
      note("kingLineExposure" + king, std::to_string(kept.kingLineExposure[side]) + " ",
           std::to_string(fresh.lineExposure[side]));
  }
  for (const PieceEntry& piece : pieceList) {
    if (piece.letter != 0 && piece.letter != KING && kept.pinDir[piece.slot] != fresh.pinDir[piece.slot])
      note("pinDir on " + squareText(piece.square), std::to_string(kept.pinDir[piece.slot]) + " ",
           std::to_string(fresh.pinDir[piece.slot]));
  }
  const size_t checkers = fresh.checkers.size();
  const uint8_t check = checkers == 0 ? NOT_IN_CHECK : checkers > 1 ? DOUBLE_CHECK : fresh.checkers[0]->letter;
  if (inCheck[ply] != check) note("inCheck", std::to_string(inCheck[ply]) + " ", std::to_string(check));
  if (checkers == 1) {
    const PieceEntry& only = *fresh.checkers[0];
    uint64_t evasion = squareBit(only.square);
    const int king = pieceList[kingIndex[sideToMove]].square;
    if (only.letter != KNIGHT) {
      for (int s = king + fresh.checkDir; s != only.square; s += fresh.checkDir) evasion |= squareBit(s);
    }
    if (evasionMask[ply] != evasion) note("evasionMask", squares(evasionMask[ply]), squares(evasion));
  }
  bool named = fresh.candidates.empty() && discoverPiece[ply] == NO_SLOT;
  for (const Candidate& c : fresh.candidates)
    named = named || (c.slot == discoverPiece[ply] && c.dir == discoverDir[ply]);
  if (!named) {
    const int8_t slot = discoverPiece[ply];
    const std::string keptText = slot == NO_SLOT ? "none " : squareText(pieceList[slot].square) + " ";
    note("discoverPiece", keptText,
         fresh.candidates.empty() ? "none" : squareText(pieceList[fresh.candidates[0].slot].square));
  }
  return found;
}

// Plays random lines below the game position as the search does, checking every ply.
void randomLine(std::mt19937& random, int length) {
  SearchLine line;
  for (int ply = 0; ply < length; ++ply) {
    const std::vector<std::string> moves = line.legalMoves();
    if (moves.empty()) break;
    const std::string before = positionFen();
    const std::string text = moves[random() % moves.size()];
    ASSERT_TRUE(line.play(text));
    ASSERT_EQ(differences(searchPly), "") << "ply " << int(searchPly) << ": " << text << " from " << before;
  }
}

TEST_F(BoardTest, RandomGamesAndLinesKeepTheCheckStateOfAFreshScan) {
  constexpr int GAME_PLIES = 120;
  constexpr int LINE_PLIES = 8;
  const char* starts[] = {
      "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1",
      "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1",
      "r3k2r/Pppp1ppp/1b3nbN/nP6/BBP1P3/q4N2/Pp1P2PP/R2Q1RK1 w kq - 0 1",
      "8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - - 0 1",
  };
  std::mt19937 random(20261223);
  std::vector<std::string> reached;
  for (const char* start : starts) {
    setUpFen(start);
    for (int ply = 0; ply < GAME_PLIES; ++ply) {
      const std::vector<std::string> moves = board_test::legalMoveTexts();
      if (moves.empty()) break;
      randomLine(random, LINE_PLIES);
      if (HasFatalFailure()) return;
      const std::string before = positionFen();
      const std::string text = moves[random() % moves.size()];
      ASSERT_TRUE(board_test::playGameMove(text));
      ASSERT_EQ(differences(0), "") << "game move " << text << " from " << before;
      reached.push_back(positionFen());
    }
  }
  // The full refresh of a set-up agrees too.
  for (const std::string& fen : reached) {
    setUpFen(fen);
    ASSERT_EQ(differences(0), "") << "set up " << fen;
  }
}

// Each move of the table once left its state unlike a fresh scan: a pawn entering or leaving
// a king's first squares out of the king's sight, a discovered-check candidate on a line the
// move did not touch, and a candidate of the side to move hidden by one against its own king.
TEST_F(BoardTest, ThePositionsOnceKeptWrongAgreeWithAFreshScan) {
  struct Case {
    const char* fen;
    const char* move;
  };
  const Case cases[] = {
      {"6k1/8/8/4B3/8/6p1/6N1/6K1 w - - 0 1", "e5g3"},    // a pawn taken behind a knight
      {"6k1/8/8/6p1/8/8/8/6K1 b - - 0 1", "g5g4"},         // an enemy pawn arriving
      {"8/1k6/2n5/3pP3/8/8/8/4K3 w - d6 0 1", "e5d6"},     // a pawn taken en passant behind a knight
      {"4k3/p7/8/4N3/8/8/8/4R1K1 b - - 0 1", "a7a6"},      // the battery stays
      {"r3k3/7p/8/4N3/8/8/n7/K3R3 b - - 0 1", "h7h6"},     // a battery for each side
      {"r3k3/8/8/4N3/8/8/n7/K3R3 w - - 0 1", "a1b1"},      // set up, black's hid white's
  };
  for (const Case& c : cases) {
    for (bool gameMove : {false, true}) {
      setUpFen(c.fen);
      EXPECT_EQ(differences(0), "") << c.fen << " set up";
      if (gameMove) {
        ASSERT_TRUE(board_test::playGameMove(c.move)) << c.move;
        EXPECT_EQ(differences(0), "") << c.fen << " game move " << c.move;
      } else {
        SearchLine line;
        ASSERT_TRUE(line.play(c.move)) << c.move;
        EXPECT_EQ(differences(searchPly), "") << c.fen << " " << c.move;
      }
    }
  }
}

TEST_F(BoardTest, AGameMoveThatTakesACastlingRightTakesTheKingsCastlingMove) {
  setUpFen("r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1");
  ASSERT_TRUE(board_test::playGameMove("h1h2"));
  ASSERT_TRUE(board_test::playGameMove("a8b8"));
  const auto castlings = [](int8_t side) {
    int count = 0;
    forEachPseudoLegalMove(pieceList[kingIndex[side]],
                           [&](const MoveRecord& m) { count += isCastling(m.special); });
    return count;
  };
  EXPECT_EQ(castlings(WHITE), 1);  // queen side only
  EXPECT_EQ(castlings(BLACK), 1);  // king side only
}

}  // namespace
