// Making and unmaking moves: castling, en passant, promotions, castling rights, and long random
// games whose search lines come back exactly.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "board/attacks.h"
#include "board/fen.h"
#include "board/keys.h"
#include "board/occupancy.h"
#include "board/state.h"
#include "board_support.h"
#include "hash/hash.h"

namespace {

using namespace board;
using board_test::BoardTest;
using board_test::sq;
using board_test::positionDump;
using board_test::SearchLine;
using board_test::setUpFen;

// Ply record, check state and the en passant bit of the move that led to the ply.
std::string plyState(int ply) {
  std::string state = board_test::plyRecordDump(plyRecords[ply]);
  state += "inCheck " + std::to_string(inCheck[ply]) + " evasion " + std::to_string(evasionMask[ply]);
  if (ply > 0) state += " epBit " + std::to_string(epBit[ply - 1]);
  return state;
}

TEST_F(BoardTest, CastlingMovesKingAndRookOnceAndComesBack) {
  setUpFen("r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1");
  const std::string before = positionDump();
  SearchLine line;
  ASSERT_TRUE(line.play("e1g1"));
  EXPECT_EQ(board::board[sq("g1")].slot, 8);
  EXPECT_EQ(board::board[sq("f1")].slot, 14);
  EXPECT_EQ(board::board[sq("e1")].occupant, 0);
  EXPECT_EQ(board::board[sq("h1")].occupant, 0);
  EXPECT_EQ(pieceList[14].square, sq("f1"));
  EXPECT_EQ(sideToMove, BLACK);
  EXPECT_EQ(plyRecords[searchPly].castleK[WHITE], CASTLED_KING_SIDE);
  EXPECT_EQ(plyRecords[searchPly].castleQ[WHITE], 0);
  EXPECT_EQ(plyRecords[searchPly].castleSum[WHITE], 4);
  EXPECT_EQ(plyRecords[searchPly].castleSum[BLACK], 3);
  ASSERT_TRUE(line.play("e8c8"));
  EXPECT_EQ(board::board[sq("d8")].slot, 17);
  EXPECT_EQ(plyRecords[searchPly].castleQ[BLACK], CASTLED_QUEEN_SIDE);
  line.takeBack();
  line.takeBack();
  EXPECT_EQ(positionDump(), before);
}

TEST_F(BoardTest, DoubleStepMarksThePassedSquareOnlyBesideAnEnemyPawn) {
  struct Case {
    const char* fen;
    const char* move;
    const char* passed;  // "" none
  };
  for (const Case& c : {Case{"4k3/8/8/8/8/8/4P3/4K3 w - - 0 1", "e2e4", ""},
                        Case{"4k3/8/8/8/3p4/8/4P3/4K3 w - - 0 1", "e2e4", "e3"},
                        Case{"4k3/8/8/8/3P4/8/4P3/4K3 w - - 0 1", "e2e4", ""},
                        Case{"4k3/7p/8/6P1/8/8/8/4K3 b - - 0 1", "h7h5", "h6"}}) {
    setUpFen(c.fen);
    SearchLine line;
    ASSERT_TRUE(line.play(c.move));
    EXPECT_EQ(epBit[searchPly - 1], *c.passed ? board::board[sq(c.passed)].bit : 0) << c.fen;
  }
}

TEST_F(BoardTest, EnPassantTakesThePawnBesideAndGivesItBack) {
  setUpFen("4k3/8/8/3pP3/8/8/8/4K3 w - d6 0 1");
  const std::string before = positionDump();
  const int victim = board::board[sq("d5")].slot;
  const int32_t material = plyRecords[0].E_materiel;
  SearchLine line;
  ASSERT_TRUE(line.play("e5d6"));
  EXPECT_EQ(board::board[sq("d5")].occupant, 0);
  EXPECT_EQ(board::board[sq("d6")].occupant, PAWN);
  EXPECT_EQ(pieceList[victim].letter, 0);
  EXPECT_EQ(pieceList[victim].square, sq("d5"));  // a captured piece keeps its square and value
  EXPECT_EQ(pieceList[victim].value, -PAWN_VALUE);
  EXPECT_EQ(plyRecords[searchPly].E_materiel, material + PAWN_VALUE);
  line.takeBack();
  EXPECT_EQ(positionDump(), before);
}

TEST_F(BoardTest, PromotionWithCaptureUpdatesBothMaterialSums) {
  setUpFen("1r2k3/P7/8/8/8/8/8/4K3 w - - 0 1");
  const PlyRecord root = plyRecords[0];
  SearchLine line;
  ASSERT_TRUE(line.play("a7b8q"));
  const PlyRecord& after = plyRecords[searchPly];
  EXPECT_EQ(after.E_materiel, root.E_materiel + ROOK_VALUE + QUEEN_VALUE - PAWN_VALUE);
  EXPECT_EQ(after.E_materiel_pieces[BLACK], root.E_materiel_pieces[BLACK] - ROOK_VALUE);
  EXPECT_EQ(after.E_materiel_tours[BLACK], 0);
  EXPECT_EQ(after.E_materiel_pions[WHITE], 0);
  EXPECT_EQ(after.E_materiel_pieces[WHITE], QUEEN_VALUE);
  EXPECT_EQ(after.E_materiel_dames[WHITE], QUEEN_VALUE);
  EXPECT_EQ(board::board[sq("b8")].occupant, QUEEN);
  EXPECT_EQ(inCheck[searchPly], QUEEN);
  EXPECT_EQ(board_test::sumErrors(after, false), "");
}

TEST_F(BoardTest, CastlingRightsFollowKingAndRookMoves) {
  struct Case {
    std::vector<const char*> moves;
    int8_t whiteK, whiteQ, blackK, blackQ;
  };
  const Case cases[] = {
      {{"h1h8"}, 0, CASTLE_Q_ALLOWED, 0, CASTLE_Q_ALLOWED},  // a capture on h8 ends black's king side
      {{"a1a2", "a8a7", "a2a1"}, CASTLE_K_ALLOWED, 0, CASTLE_K_ALLOWED, 0},
      {{"e1f1"}, 0, 0, CASTLE_K_ALLOWED, CASTLE_Q_ALLOWED},
      {{"e1g1"}, CASTLED_KING_SIDE, 0, CASTLE_K_ALLOWED, CASTLE_Q_ALLOWED},
      {{"e1c1", "e8g8"}, 0, CASTLED_QUEEN_SIDE, CASTLED_KING_SIDE, 0},
  };
  for (const Case& c : cases) {
    setUpFen("r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1");
    SearchLine line;
    for (const char* move : c.moves) ASSERT_TRUE(line.play(move)) << move;
    const PlyRecord& r = plyRecords[searchPly];
    EXPECT_EQ(r.castleK[WHITE], c.whiteK) << c.moves[0];
    EXPECT_EQ(r.castleQ[WHITE], c.whiteQ) << c.moves[0];
    EXPECT_EQ(r.castleK[BLACK], c.blackK) << c.moves[0];
    EXPECT_EQ(r.castleQ[BLACK], c.blackQ) << c.moves[0];
    EXPECT_EQ(r.castleSum[WHITE], c.whiteK + c.whiteQ);
    EXPECT_EQ(r.castleSum[BLACK], c.blackK + c.blackQ);
  }
}

// Number of pieces giving check to the side to move, counted afresh: 0, 1 or 2 for more.
uint8_t freshCheckCount() {
  const int8_t attackers = isSquareAttacked(pieceList[kingIndex[sideToMove]].square);
  return uint8_t(attackers > 2 ? 2 : attackers);
}

uint8_t keptCheckCount(int ply) { return inCheck[ply] == 0 ? 0 : inCheck[ply] == DOUBLE_CHECK ? 2 : 1; }

// What make and unmake keep beside the board: the occupied squares per side and type, and the
// pieces' part of the position key; empty when both agree with a fresh count.
std::string mirrorErrors() {
  std::string errors;
  if (!occupancyMatchesBoard()) errors += "occupied squares differ from the board; ";
  if (pieceKey != board::piecesKey()) errors += "piece key differs from the piece list; ";
  return errors;
}

// Plays a random line below the game position and takes it back move by move; at every ply
// the sums, the occupied squares and the piece key agree with a fresh count and the check
// state with a fresh attack test, and every ply comes back exactly as it was.
void randomLine(std::mt19937& random, bool developmentExact, int length) {
  const std::string game = positionDump() + board_test::plyRecordDump(plyRecords[0]);
  {
    SearchLine line;
    std::vector<std::string> seen;
    bool exact = developmentExact;
    for (int ply = 0; ply < length; ++ply) {
      const std::vector<std::string> moves = line.legalMoves();
      if (moves.empty()) break;
      seen.push_back(positionDump() + plyState(searchPly));
      ASSERT_TRUE(line.play(moves[random() % moves.size()]));
      exact = exact && plyRecords[searchPly].phase == 0;
      ASSERT_EQ(board_test::sumErrors(plyRecords[searchPly], exact), "") << "ply " << int(searchPly);
      ASSERT_EQ(keptCheckCount(searchPly), freshCheckCount()) << "ply " << int(searchPly);
      ASSERT_EQ(mirrorErrors(), "") << "ply " << int(searchPly);
    }
    while (line.length() > 0) {
      line.takeBack();
      ASSERT_EQ(positionDump() + plyState(searchPly), seen.back()) << "back at ply " << int(searchPly);
      ASSERT_EQ(mirrorErrors(), "") << "back at ply " << int(searchPly);
      seen.pop_back();
    }
  }
  ASSERT_EQ(positionDump() + board_test::plyRecordDump(plyRecords[0]), game);
}

TEST_F(BoardTest, RandomGamesKeepTheirSumsAndTheirSearchLinesComeBackExactly) {
  constexpr int LINE_PLIES = 12;
  struct Game {
    const char* fen;
    int plies;
  };
  // A long game from the start, and shorter ones from positions rich in castling, en passant
  // and promotions.
  const Game games[] = {
      {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", 300},
      {"r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1", 100},
      {"r3k2r/Pppp1ppp/1b3nbN/nP6/BBP1P3/q4N2/Pp1P2PP/R2Q1RK1 w kq - 0 1", 100},
  };
  struct Seen {
    std::string fen;
    std::vector<std::string> moves;
    uint8_t check;
  };
  std::vector<Seen> seen;
  std::mt19937 random(20261222);
  board::generateKeys();  // the piece key is checked with the engine's keys, not with zeros
  for (const Game& game : games) {
    setUpFen(game.fen);
    bool opening = plyRecords[0].phase == 0;
    for (int ply = 0; ply < game.plies; ++ply) {
      const std::vector<std::string> moves = board_test::legalMoveTexts();
      seen.push_back({positionFen(), moves, inCheck[0]});
      ASSERT_EQ(board_test::sumErrors(plyRecords[0], opening), "") << "game ply " << ply;
      ASSERT_EQ(keptCheckCount(0), freshCheckCount()) << "game ply " << ply;
      if (moves.empty()) break;
      randomLine(random, opening, LINE_PLIES);
      if (HasFatalFailure()) return;
      ASSERT_TRUE(board_test::playGameMove(moves[random() % moves.size()]));
      opening = opening && plyRecords[0].phase == 0;
    }
  }
  // The position reached move by move has the same legal moves as the same position set up afresh.
  for (const Seen& s : seen) {
    setUpFen(s.fen);
    EXPECT_EQ(board_test::legalMoveTexts(), s.moves) << s.fen;
    EXPECT_EQ(inCheck[0], s.check) << s.fen;
  }
}

}  // namespace
