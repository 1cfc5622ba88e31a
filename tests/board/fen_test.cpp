// Set-up from FEN: the round trip, the game ply and clock it continues from, en passant, and
// every kind of bad FEN refused with the position left as it was.
#include "board/fen.h"

#include <gtest/gtest.h>

#include <string>

#include "board/setup.h"
#include "board/state.h"
#include "board_support.h"
#include "board/game.h"
#include "support/capture.h"

namespace {

using namespace board;
using board_test::BoardTest;
using board_test::sq;
using board_test::setUpFen;

// Sets up positions through the FEN reader and checks them by writing them back with positionFen
// and by reading the globals a set-up fills: start text, set-up ply, game history and last game
// move. A game continues from that state, so some tests also play moves and look at the text
// again. The last test feeds in faulty texts and compares a full dump of the state before and
// after each one.
TEST_F(BoardTest, FenComesBackFromTheBoard) {
  for (const char* fen : {
           "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1",
           "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1",
           "8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - - 0 1",
           "r3k2r/Pppp1ppp/1b3nbN/nP6/BBP1P3/q4N2/Pp1P2PP/R2Q1RK1 w kq - 0 1",
           "rnbq1k1r/pp1Pbppp/2p5/8/2B5/8/PPP1NnPP/RNBQK2R w KQ - 1 8",
           "r4rk1/1pp1qppp/p1np1n2/2b1p1B1/2B1P1b1/P1NP1N2/1PP1QPPP/R4RK1 w - - 0 10",
           "rnbqkb1r/ppppp1pp/7n/4Pp2/8/8/PPPP1PPP/RNBQKBNR w KQkq f6 0 3",
           "4k3/8/8/8/3p4/8/8/4K3 b - - 99 130",
           "4k3/8/8/8/4Pp2/8/8/4K3 b - e3 0 1",
       }) {
    setUpFen(fen);
    EXPECT_EQ(positionFen(), fen);
    EXPECT_EQ(board::startFen, fen);
    EXPECT_EQ(board::standardStart, 0);
  }
  board_test::setUpStandard();
  EXPECT_EQ(positionFen(), "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1");
  EXPECT_EQ(board::standardStart, 1);
}

// A right survives only if king and rook stand on their home squares. Without a rook on a1, KQ
// shrinks to K; with the white king on f1 both white rights go, and Black keeps only q for the
// rook on a8. The order of the letters in the input doesn't matter, as they are written back as
// KQkq.
TEST_F(BoardTest, FenRightsNeedTheirKingAndRookAtHome) {
  struct Case {
    const char* fen;
    const char* rights;
  };
  for (const Case& c :
       {Case{"4k3/8/8/8/8/8/8/4K2R w KQ - 0 1", "K"}, Case{"r3k3/8/8/8/8/8/8/R4K1R w KQkq - 0 1", "q"},
        Case{"r3k2r/8/8/8/8/8/8/R3K2R w qkQK - 0 1", "KQkq"}}) {
    setUpFen(c.fen);
    const std::string fen = positionFen();
    // The inner find stops at the space before the side to move and the outer one at the space
    // after it, so one further on is the start of the rights field.
    EXPECT_EQ(fen.substr(fen.find(' ', fen.find(' ') + 1) + 1, std::string(c.rights).size()), c.rights)
        << fen;
  }
}

TEST_F(BoardTest, FenSetsTheGamePlyAndTheFiftyMoveClock) {
  setUpFen("4k3/8/8/8/8/8/4P3/4K3 b - - 7 30");
  // Move 30 with Black to move: 29 full moves are 58 plies, plus one for White's move.
  EXPECT_EQ(setupPly, 59);
  EXPECT_EQ(board::gamePly, 0);
  // Ply 0 is the set-up position, so the seven reversible plies before it reach back to -7.
  EXPECT_EQ(board::historyBase, -7);
  EXPECT_EQ(plyRecords[0].lastIrreversiblePly, -7);
  EXPECT_EQ(plyRecords[1].lastIrreversiblePly, -7);
  // The plies before the set-up are unknown: no sign, so no earlier position counts as seen.
  for (int i = 0; i < 7; ++i) EXPECT_EQ(board::gameHistory[i].sign, 0) << i;
  // The seven unknown plies fill entries 0 to 6, which puts the set-up position at index 7.
  EXPECT_EQ(board::historyCursor, &board::gameHistory[7]);
  EXPECT_EQ(board::gameHistory[7].sign, 1);
  EXPECT_EQ(board::gameHistory[8].to, 99);
  ASSERT_TRUE(board_test::playGameMove("e8d8"));
  // A king move raises the clock from 7 to 8, and the move number goes up because Black has moved.
  EXPECT_EQ(positionFen(), "3k4/8/8/8/8/8/4P3/4K3 w - - 8 31");
  ASSERT_TRUE(board_test::playGameMove("e2e4"));
  // The pawn move resets the clock. No black pawn could take on e3, yet the square is written.
  EXPECT_EQ(positionFen(), "3k4/8/8/8/4P3/8/8/4K3 b - e3 0 31");
  // A clock past the fifty-move limit counts as the limit, and is still written back.
  setUpFen("4k3/8/8/8/8/8/4P3/4K3 w - - 150 90");
  EXPECT_EQ(board::historyBase, -FIFTY_MOVE_PLIES);
  // The limit applies to the history base only, so the clock as given has to be kept apart from
  // it.
  EXPECT_EQ(positionFen(), "4k3/8/8/8/8/8/4P3/4K3 w - - 150 90");
  board_test::setUpStandard();
  EXPECT_EQ(setupPly, 0);
  EXPECT_EQ(board::historyBase, 0);
}

TEST_F(BoardTest, FenEnPassantSquareBecomesTheLastDoubleStep) {
  setUpFen("4k3/8/8/3pP3/8/8/8/4K3 w - d6 0 1");
  // A reference to the global, so the last check below sees what the second set-up stored.
  const MoveEntry& last = board::lastGameMove;
  EXPECT_EQ(last.kind, KIND_PLAYED);
  EXPECT_EQ(last.mover, board::board[sq("d5")].slot);
  // The FEN names only d6; the start square d7 and the target d5 are derived from it.
  EXPECT_EQ(last.move->from, sq("d7"));
  EXPECT_EQ(last.move->to, sq("d5"));
  EXPECT_EQ(last.move->letter, PAWN);
  EXPECT_EQ(epBit[0], board::board[sq("d6")].bit);
  setUpFen("4k3/8/8/3p4/8/8/8/4K3 w - d6 0 1");  // no pawn to take it: the square stays unmarked
  EXPECT_EQ(epBit[0], 0);
  EXPECT_EQ(last.move->to, sq("d5"));
}

TEST_F(BoardTest, BadFenIsRefusedWholeAndChangesNothing) {
  // The texts fail in turn on the number of fields, the number or width of ranks, an unknown
  // letter, missing or extra kings, a ninth pawn, pawns on the first or last rank, the side, the
  // castling letters, the en passant square and the counters. The last four are well formed but
  // leave the side that has just moved in check, or the kings side by side.
  const char* bad[] = {
      "",
      "8/8/8/8/8/8/8/8 w",
      "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1 extra",
      "rnbqkbnr/pppppppp/8/8/8/8/RNBQKBNR w KQkq - 0 1",
      "rnbqkbnr/pppppppp/8/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1",
      "rnbqkbnr/ppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1",
      "rnbqkbnr/ppppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1",
      "rnbqkbnr/pppppppp/9/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1",
      "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNX w KQkq - 0 1",
      "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQ1BNR w kq - 0 1",
      "rnbqkbnr/pppppppp/8/8/3k4/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1",
      "rnbqkbnr/pppppppp/8/8/8/P7/PPPPPPPP/RNBQKBNR w KQkq - 0 1",
      "4k3/8/8/8/8/8/8/p3K3 w - - 0 1",
      "P3k3/8/8/8/8/8/8/4K3 w - - 0 1",
      "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR x KQkq - 0 1",
      "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkx - 0 1",
      "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KKq - 0 1",
      "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w HAha - 0 1",
      "rnbqkbnr/pppp1ppp/8/4p3/8/8/PPPPPPPP/RNBQKBNR w KQkq e3 0 2",
      "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq e6 0 1",
      "rnbqkbnr/pppp1ppp/8/4p3/8/8/PPPPPPPP/RNBQKBNR w KQkq e9 0 2",
      "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - -1 1",
      "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 x",
      "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 123456",
      "4k3/8/8/8/8/8/8/4K2r b - - 0 1",
      "4k3/8/8/8/8/3n4/8/4K3 b - - 0 1",
      "4k3/8/8/8/8/8/3p4/4K3 b - - 0 1",
      "8/8/8/8/8/8/8/3kK3 w - - 0 1",
  };
  setUpFen("r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 3 12");
  // Playing a move first takes the game away from its set-up state, so a refused FEN that reset
  // the ply, the history or the rights would show.
  ASSERT_TRUE(board_test::playGameMove("e1g1"));
  const auto state = [] {
    return board_test::positionDump() + board_test::plyRecordDump(plyRecords[0]) + positionFen() +
           std::to_string(setupPly) + " " + std::to_string(board::historyBase) + " " +
           std::to_string(board::gamePly) + " " + board::startFen;
  };
  const std::string before = state();
  for (const char* fen : bad) {
    // Starts as true, so only a returned false counts as a refusal.
    bool taken = true;
    const std::string sent = testing_support::captureStdout([&] { taken = setupFromFen(fen); });
    EXPECT_FALSE(taken) << fen;
    // rfind with position 0 can match only at the very start, which makes it a prefix test. The
    // literal is split after \xE9 because the following e is a hex digit too and would be read as
    // part of the escape.
    EXPECT_EQ(sent.rfind("info string FEN refus\xE9"
                         "e : ",
                         0),
              0u)
        << fen << " -> " << sent;
    // The dump is taken once, before the loop, so a change left by one text also fails the texts
    // after it.
    EXPECT_EQ(state(), before) << fen;
  }
}

}  // namespace
