// Pins, en passant, checks and castling as the legality test judges them; the fork and
// threat-line tests.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "board/attacks.h"
#include "board/legal_moves.h"
#include "board/state.h"
#include "board_support.h"
#include "board/game.h"
#include "search/state.h"

namespace {

using namespace board;
using board_test::BoardTest;
using board_test::sq;
using board_test::legalMoveTexts;
using board_test::setUpFen;
using Texts = std::vector<std::string>;

// Sets up small positions and compares the legal moves, as sorted out by the legality test, with
// lists worked out by hand. Some tests go below the move list and call isLegal, the knight fork
// test or the threat-line scan directly, then read the results from globals such as the check
// state, evasion mask, pin directions and threat squares. Those belong to the position last set up
// or played, so the set-up has to come first.
uint64_t bits(std::initializer_list<const char*> names) {
  uint64_t set = 0;
  for (const char* name : names) set |= uint64_t(1) << board::board[sq(name)].bit;
  return set;
}

// The legal moves starting on the square (or, with "", those of every piece but the king).
Texts movesFrom(const std::string& from) {
  Texts selected;
  const std::string king = "e1";
  for (const std::string& text : legalMoveTexts()) {
    // The first two characters of a move text are its start square. The king is recognised by e1
    // alone, so the empty string is useful only in positions with the king there.
    if (from.empty() ? text.substr(0, 2) != king : text.substr(0, 2) == from) selected.push_back(text);
  }
  return selected;
}

TEST_F(BoardTest, PinnedPiecesStayOnTheirPinLine) {
  setUpFen("4k2b/8/8/8/8/8/1B6/K7 w - - 0 1");
  // Pins are looked up by the piece's slot, not by its square.
  EXPECT_EQ(plyRecords[0].pinDir[board::board[sq("b2")].slot], 11);
  EXPECT_EQ(movesFrom("b2"), (Texts{"b2c3", "b2d4", "b2e5", "b2f6", "b2g7", "b2h8"}));
  // No knight move stays on the diagonal, so a pinned knight has none at all.
  setUpFen("4k2b/8/8/8/8/8/1N6/K7 w - - 0 1");
  EXPECT_TRUE(movesFrom("b2").empty());
  setUpFen("4k3/8/8/8/8/8/1N6/K6b w - - 0 1");  // not pinned along the first rank
  EXPECT_EQ(movesFrom("b2").size(), 4u);
}

// Along the rank both pawns leave it; along a diagonal only the taken pawn was in the way.
TEST_F(BoardTest, EnPassantUncoveringTheKingIsIllegal) {
  struct Case {
    const char* fen;
    const char* capture;
    bool legal;
  };
  // In the first row b5c6 empties both b5 and c5, and the rook on h5 sees the king on a5; a knight
  // on e5 closes the rank again. In the last two rows only the pawn on d5 stands between g8 and
  // the king on a2, so taking it is illegal against a bishop on g8 but not against a rook, which
  // doesn't move that way.
  for (const Case& c : {Case{"8/8/8/KPp4r/8/8/8/7k w - c6 0 1", "b5c6", false},
                        Case{"8/8/8/KPp1N2r/8/8/8/7k w - c6 0 1", "b5c6", true},
                        Case{"8/8/8/rpPK4/8/8/8/7k w - b6 0 1", "c5b6", false},
                        Case{"8/8/8/qpPK4/8/8/8/7k w - b6 0 1", "c5b6", false},
                        Case{"8/8/8/rpPbK3/8/8/8/7k w - b6 0 1", "c5b6", true},
                        Case{"7K/8/8/8/kPp4Q/8/8/8 b - b3 0 1", "c4b3", false},
                        Case{"7K/8/8/8/kPp5/8/8/7Q b - b3 0 1", "c4b3", true},
                        // Taking the pawn that gives check by its double step.
                        Case{"8/8/8/2k5/3Pp3/8/8/4K3 b - d3 0 1", "e4d3", true},
                        Case{"7k/8/8/8/3Pp3/8/8/B3K3 b - d3 0 1", "e4d3", false},
                        Case{"8/k7/8/8/3Pp3/8/8/4K1Q1 b - d3 0 1", "e4d3", false},
                        Case{"7k/8/8/4n3/3Pp3/8/8/B3K3 b - d3 0 1", "e4d3", true},
                        Case{"7k/8/8/8/3Pp3/8/8/R3K3 b - d3 0 1", "e4d3", true},
                        Case{"6bk/8/8/3pP3/8/8/K7/8 w - d6 0 1", "e5d6", false},
                        Case{"6rk/8/8/3pP3/8/8/K7/8 w - d6 0 1", "e5d6", true}}) {
    setUpFen(c.fen);
    const Texts moves = legalMoveTexts();
    EXPECT_EQ(std::find(moves.begin(), moves.end(), c.capture) != moves.end(), c.legal) << c.fen;
  }
}

TEST_F(BoardTest, EnPassantIsLegalOnlyRightAfterTheDoubleStep) {
  setUpFen("4k3/3p4/8/4P3/8/8/8/4K3 b - - 0 1");
  {
    board_test::SearchLine line;
    ASSERT_TRUE(line.play("d7d5"));
    const Texts moves = line.legalMoves();
    EXPECT_NE(std::find(moves.begin(), moves.end(), "e5d6"), moves.end());
    // The same record after a null move is refused.
    MoveEntry nullMove = line.lastMove();
    // Only the kind changes in this copy, so the refusal below can come from nothing else.
    nullMove.kind = KIND_NULL_MOVE;
    int found = 0;
    forEachPseudoLegalMove(*board::board[sq("e5")].piece, [&](MoveRecord& record) {
      // The pawn also has an en passant record towards f6, which is passed over here.
      if (record.special != EN_PASSANT || record.to != sq("d6")) return;
      int8_t a = 0, b = 0;
      EXPECT_EQ(isLegal(record, inCheck[searchPly], kingIndex[sideToMove], 0, nullMove, a, b), 0);
      // b starts at 0, so -1 shows that isLegal writes it even when it refuses the move.
      EXPECT_EQ(b, -1);
      EXPECT_EQ(isLegal(record, inCheck[searchPly], kingIndex[sideToMove], 0, line.lastMove(), a, b), 1);
      // d6 is empty, so the captured piece has to be found through the slot of the pawn on d5.
      EXPECT_EQ(record.capSlot, board::board[sq("d5")].slot);
      ++found;
    });
    // Without this count the checks in the loop could be skipped unnoticed.
    EXPECT_EQ(found, 1);
    // One king move by each side leaves both pawns in place, but the right to take has lapsed.
    ASSERT_TRUE(line.play("e1d1"));
    ASSERT_TRUE(line.play("e8d8"));
    const Texts later = line.legalMoves();
    EXPECT_EQ(std::find(later.begin(), later.end(), "e5d6"), later.end());
  }
  // From a FEN the en passant square stands for the double step just played.
  setUpFen("4k3/8/8/3pP3/8/8/8/4K3 w - d6 0 1");
  EXPECT_EQ(movesFrom("e5"), (Texts{"e5d6", "e5e6"}));
  setUpFen("4k3/8/8/3pP3/8/8/8/4K3 w - - 0 1");
  EXPECT_EQ(movesFrom("e5"), (Texts{"e5e6"}));
}

TEST_F(BoardTest, ChecksLeaveOnlyTheirEvasions) {
  struct Case {
    const char* fen;
    uint8_t check;
    uint64_t mask;
    Texts others;  // legal moves of pieces other than the king on e1
    Texts king;
  };
  // The mask holds the checking piece's square and, for a slider, the squares between it and the
  // king; a knight or pawn can only be taken. In the rook row e1d1 is missing because the line
  // from h1 runs on through the square the king leaves.
  const Case cases[] = {
      {"3R4/7k/8/8/8/3n4/8/1B2K3 w - - 0 1",
       KNIGHT,
       bits({"d3"}),
       {"b1d3", "d8d3"},
       {"e1d1", "e1d2", "e1e2", "e1f1"}},
      {"4k3/8/8/8/8/8/8/4K2r w - - 0 1", ROOK, bits({"f1", "g1", "h1"}), {}, {"e1d2", "e1e2", "e1f2"}},
      {"4k3/8/8/8/8/3n4/3R4/4K2r w - - 0 1", DOUBLE_CHECK, 0, {}, {"e1e2"}},
      {"4k3/8/8/8/8/8/3p4/R3K3 w - - 0 1", PAWN, bits({"d2"}), {}, {"e1d1", "e1d2", "e1e2", "e1f1", "e1f2"}},
  };
  for (const Case& c : cases) {
    setUpFen(c.fen);
    EXPECT_EQ(inCheck[0], c.check) << c.fen;
    // Only the king can answer a double check, so the mask is not compared there.
    if (c.check != DOUBLE_CHECK) {
      EXPECT_EQ(evasionMask[0], c.mask) << c.fen;
    }
    EXPECT_EQ(movesFrom(""), c.others) << c.fen;
    EXPECT_EQ(movesFrom("e1"), c.king) << c.fen;
  }
}

TEST_F(BoardTest, CastlingNeedsItsPassageUnattackedButNotB1) {
  struct Case {
    const char* fen;
    Texts castling;
  };
  // A rook on f8 or g8 rules out the king side and one on d8 the queen side. A rook on b8 rules
  // out nothing, since the king never crosses b1. The last rows fail on knights in the way and on
  // missing rights.
  for (const Case& c :
       {Case{"r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1", {"e1c1", "e1g1"}},
        Case{"r3kr2/8/8/8/8/8/8/R3K2R w KQq - 0 1", {"e1c1"}},
        Case{"1r2k2r/8/8/8/8/8/8/R3K2R w KQk - 0 1", {"e1c1", "e1g1"}},
        Case{"r3k1r1/8/8/8/8/8/8/R3K2R w KQq - 0 1", {"e1c1"}},
        Case{"r2rk3/8/8/8/8/8/8/R3K2R w KQ - 0 1", {"e1g1"}},
        Case{"r3k2r/8/8/8/8/8/8/RN2K1NR w KQkq - 0 1", {}}, Case{"r3k2r/8/8/8/8/8/8/R3K2R w - - 0 1", {}},
        Case{"r3k2r/8/8/8/8/8/8/R3K2R w kq - 0 1", {}}}) {
    setUpFen(c.fen);
    Texts castling;
    for (const std::string& m : movesFrom("e1")) {
      // Plain king steps start from e1 as well, so castling is picked out by its target square.
      if (m == "e1g1" || m == "e1c1") castling.push_back(m);
    }
    EXPECT_EQ(castling, c.castling) << c.fen;
  }
}

TEST_F(BoardTest, KnightForkCountsHeavyTargets) {
  struct Case {
    const char* fen;
    bool fork;
    int32_t lowest;
  };
  // A fork takes two targets among rook, queen and king. The bishop lowers the target value
  // without making a fork, while the knight and pawn in the last row do neither.
  for (const Case& c : {Case{"4k3/8/2q1r3/8/8/8/8/4K3 w - - 0 1", true, ROOK_VALUE},
                        Case{"4k3/8/2r1b3/8/8/8/8/4K3 w - - 0 1", false, BISHOP_VALUE},
                        Case{"4k3/8/2r1r3/8/8/8/8/4K3 w - - 0 1", true, ROOK_VALUE},
                        Case{"8/8/2k1q3/8/8/8/8/4K3 w - - 0 1", true, QUEEN_VALUE},
                        Case{"4k3/8/2n1p3/8/8/8/8/4K3 w - - 0 1", false, QUEEN_VALUE}}) {
    setUpFen(c.fen);
    // The test may lower this global but leaves it alone when it finds no target that counts, so
    // it is reset before each call.
    forkTargetValue = QUEEN_VALUE;
    EXPECT_EQ(knightForkTest(1, int8_t(sq("d4")), search::NO_SELECTIVE_PLY), c.fork) << c.fen;
    EXPECT_EQ(forkTargetValue, c.lowest) << c.fen;
  }
}

TEST_F(BoardTest, ThreatLinesMarkTheWayToEnemySlidersOnBothSides) {
  setUpFen("3r3k/8/8/8/r7/8/8/7K w - - 0 1");
  scanThreatLines(int8_t(sq("d4")));
  // The walks towards d1 and h4 meet no enemy slider and add nothing, while the squares of the
  // rooks themselves are included.
  EXPECT_EQ(threatSquares[0], bits({"d5", "d6", "d7", "d8", "c4", "b4", "a4"}));
  // The file list holds the empty squares of both walks; the rook beyond them is not listed.
  std::vector<int> file;
  for (const int8_t* s = threatLines[0][2]; *s != LIST_END_SQUARE; ++s) file.push_back(*s);
  // The walk down the file comes first, and its squares are listed even though no slider stands
  // there.
  EXPECT_EQ(file, (std::vector<int>{sq("d3"), sq("d2"), sq("d1"), sq("d5"), sq("d6"), sq("d7")}));
}

}  // namespace
