// The precomputed move lists, their order and their copies per ply.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "board/fen.h"
#include "board/state.h"
#include "board_support.h"

namespace {

using namespace board;
using board_test::BoardTest;
using board_test::sq;

// Generation rewrites the records of the plies it works at; no test goes down to this one.
constexpr int UNTOUCHED_PLY = PLY_RECORDS - 1;

// "e3", "d3x" (capture-only), "d6ep", "e8D" (promotion), "g1O" (castling).
std::vector<std::string> listAt(int square, int kind, int slot, int ply = UNTOUCHED_PLY) {
  std::vector<std::string> texts;
  // The offset of a slot's list is the same at every ply; only the block changes.
  const MoveRecord* head = listBlock(square, ply, kind) + listRayStart[square][kind][slot];
  // No length is stored: the list runs until a record whose from is LIST_END_SQUARE. An empty list
  // has that record at its head and gives an empty vector.
  for (const MoveRecord* m = head; m->from != LIST_END_SQUARE; ++m) {
    std::string text = squareText(m->to);
    // Special records are tested before capLetter, so a promotion by capture from e7 reads d8D,
    // without an x.
    if (m->special == EN_PASSANT)
      text += "ep";
    else if (m->special == PROMOTION)
      text += char(m->promo);
    else if (m->special >= CASTLE_WHITE_KING && m->special <= CASTLE_BLACK_QUEEN)
      text += 'O';
    else if (m->capLetter == 'X')
      text += 'x';
    EXPECT_EQ(m->from, square);
    texts.push_back(text);
  }
  return texts;
}

using Texts = std::vector<std::string>;

TEST_F(BoardTest, PawnListsHoldPushesCapturesPromotionsAndEnPassant) {
  EXPECT_EQ(listAt(sq("e2"), KIND_WHITE_PAWN, 0), (Texts{"e3", "e4", "d3x", "f3x"}));
  EXPECT_EQ(listAt(sq("e7"), KIND_WHITE_PAWN, 0),
            (Texts{"e8D", "e8T", "e8F", "e8C", "d8D", "d8T", "d8F", "d8C", "f8D", "f8T", "f8F", "f8C"}));
  // A capture square on this rank has two records, the plain capture and then en passant, because
  // the list is built without knowing the position.
  EXPECT_EQ(listAt(sq("e5"), KIND_WHITE_PAWN, 0), (Texts{"e6", "d6x", "d6ep", "f6x", "f6ep"}));
  EXPECT_EQ(listAt(sq("d4"), KIND_BLACK_PAWN, 0), (Texts{"d3", "c3x", "c3ep", "e3x", "e3ep"}));
  EXPECT_EQ(listAt(sq("a2"), KIND_WHITE_PAWN, 0), (Texts{"a3", "a4", "b3x"}));
  EXPECT_EQ(listAt(sq("h7"), KIND_BLACK_PAWN, 0), (Texts{"h6", "h5", "g6x"}));
  for (const char* edge : {"a1", "e1", "h8", "c8"}) {
    EXPECT_TRUE(listAt(sq(edge), KIND_WHITE_PAWN, 0).empty()) << edge;
    EXPECT_TRUE(listAt(sq(edge), KIND_BLACK_PAWN, 0).empty()) << edge;
  }
}

TEST_F(BoardTest, SliderListsFollowTheirDirectionSlots) {
  EXPECT_EQ(listAt(sq("a1"), KIND_ROOK, 0), (Texts{"a2", "a3", "a4", "a5", "a6", "a7", "a8"}));
  // From a1 slots 1 and 3 leave the board at once. Their starts must still point at an end record,
  // or the reading would run on into another list.
  EXPECT_TRUE(listAt(sq("a1"), KIND_ROOK, 1).empty());
  EXPECT_EQ(listAt(sq("a1"), KIND_ROOK, 2), (Texts{"b1", "c1", "d1", "e1", "f1", "g1", "h1"}));
  EXPECT_TRUE(listAt(sq("a1"), KIND_ROOK, 3).empty());
  // Slot numbers belong to the kind: slot 0 is a diagonal for the queen but the file for the rook.
  EXPECT_EQ(listAt(sq("d4"), KIND_QUEEN, 0), (Texts{"e5", "f6", "g7", "h8"}));
  EXPECT_EQ(listAt(sq("d4"), KIND_QUEEN, 7), (Texts{"c4", "b4", "a4"}));
}

TEST_F(BoardTest, OnlyKingsOnTheirStartSquaresHaveCastlingRecords) {
  const Texts whiteE1 = listAt(sq("e1"), KIND_WHITE_KING, 0);
  // Five neighbour squares plus two castling records make seven; castling comes last, king side
  // first. The size is asserted because the indexing below depends on it.
  ASSERT_EQ(whiteE1.size(), 7u);
  EXPECT_EQ(whiteE1[5], "g1O");
  EXPECT_EQ(whiteE1[6], "c1O");
  EXPECT_EQ(listAt(sq("e1"), KIND_BLACK_KING, 0).size(), 5u);
  EXPECT_EQ(listAt(sq("d1"), KIND_WHITE_KING, 0).size(), 5u);
  const Texts blackE8 = listAt(sq("e8"), KIND_BLACK_KING, 0);
  EXPECT_EQ(blackE8.back(), "c8O");
  EXPECT_EQ(listAt(sq("d4"), KIND_KNIGHT, 0).size(), 8u);
  EXPECT_EQ(listAt(sq("g4"), KIND_KNIGHT, 0).size(), 6u);
}

TEST_F(BoardTest, EveryPlyHasItsOwnCopyOfEveryList) {
  EXPECT_LE(moveTableCount, MOVE_TABLE_CAPACITY);
  for (int ply : {0, 1, 17}) {
    // Pointers are compared here, since equal contents alone could not tell a copy from a shared
    // block.
    EXPECT_NE(listBlock(sq("e2"), ply, KIND_WHITE_PAWN), listBlock(sq("e2"), UNTOUCHED_PLY, KIND_WHITE_PAWN));
    EXPECT_EQ(listAt(sq("h5"), KIND_BLACK_KING, 0, ply), listAt(sq("h5"), KIND_BLACK_KING, 0));
    EXPECT_EQ(listAt(sq("c6"), KIND_QUEEN, 5, ply), listAt(sq("c6"), KIND_QUEEN, 5));
  }
}

}  // namespace
