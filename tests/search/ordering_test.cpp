// Full-width move ordering at a root node: the hint first, remembered moves in the capture
// stage, the pawn-threat list of four, moves onto squares an enemy pawn attacks kept out at the
// frontier, and the killer slots.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "board/game.h"
#include "board/play.h"
#include "eval/evaluate.h"
#include "search/node.h"
#include "search/ordering.h"
#include "search/root_fixture.h"
#include "search/search_support.h"
#include "search/state.h"

namespace {

struct Offer {
  std::string move;
  int moveClass;
};

class OrderingTest : public root_test::RootSearchTest {
 protected:
  void TearDown() override {
    board::searchPly = 0;
    for (auto& slot : search::killers[1]) slot = search::KillerSlot{};
    RootSearchTest::TearDown();
  }

  // Enters the root of the game position for a node whose limit is `limit` plies.
  void enterRoot(int limit) {
    board::enterSearchRoot();
    search::plySign[1] = board::sideToMove == board::WHITE ? 1 : -1;
    search::playedMove[1] = board::lastGameMove;
    search::depthLimit[1] = search::depthTarget[1] = search::iterationDepth = int8_t(limit);
    search::plyEval[1] = eval::evaluate(1) * search::plySign[1];
    search::plyBest[1] = search::NO_SCORE;
    search::threatTargets[1] = 0;
    node = search::FullWidthNode{};
    node.ply = 1;
    node.alpha = search::NO_SCORE;
    node.beta = -search::NO_SCORE;
    node.inCheck = board::inCheck[1] != 0;
    node.recaptureSquare = board::lastGameMove.move->to;
  }

  board::MoveRecord* recordOf(const std::string& text) {
    board::MoveEntry entry{};
    EXPECT_TRUE(search_test::findLegal(text, board::lastGameMove, entry)) << text;
    return entry.move;
  }

  // Every move the ordering offers in one pass, each taken as searched.
  std::vector<Offer> offers() {
    std::vector<Offer> seen;
    search::startOrdering(node, false);
    int8_t moveClass = 0;
    for (int8_t index; (index = search::nextMove(node, moveClass)) != search::NO_ENTRY;) {
      search::CandidateEntry& entry = search::candidates[1][index];
      entry.tried = 1;
      seen.push_back(Offer{board::moveText(*entry.record), moveClass});
    }
    return seen;
  }

  static int countOf(const std::vector<Offer>& seen, const std::string& move) {
    int count = 0;
    for (const Offer& offer : seen) count += offer.move == move;
    return count;
  }

  search::FullWidthNode node;
};

TEST_F(OrderingTest, TheHintComesFirstAndOnlyOnce) {
  enterRoot(3);
  node.hint = recordOf("g1f3");
  const std::vector<Offer> seen = offers();
  ASSERT_FALSE(seen.empty());
  EXPECT_EQ(seen[0].move, "g1f3");
  EXPECT_EQ(seen[0].moveClass, search::CLASS_GOOD);
  EXPECT_EQ(countOf(seen, "g1f3"), 1);
  EXPECT_EQ(seen.size(), 22u);   // twenty moves and the two castlings the legality test refuses
}

TEST_F(OrderingTest, AKillerIsSearchedWithTheCapturesAndAnIllegalOneBecomesBad) {
  enterRoot(3);
  search::killers[1][0] = search::KillerSlot{0, recordOf("b2b3"), 3};
  std::vector<Offer> seen = offers();
  ASSERT_FALSE(seen.empty());
  EXPECT_EQ(seen[0].move, "b2b3");
  EXPECT_EQ(seen[0].moveClass, search::CLASS_GOOD);
  // Castling as a killer where the bishop still blocks it: refused in the capture stage and
  // never offered again, where without the killer the search would meet it in a later stage.
  ASSERT_NO_FATAL_FAILURE(search_test::setPosition("startpos moves e2e4 e7e5 g1f3 b8c6 f1c4 g8f6"));
  enterRoot(3);
  board::MoveRecord* castling = recordOf("e1g1");
  ASSERT_NO_FATAL_FAILURE(search_test::setPosition("startpos moves e2e4 e7e5 g1f3 b8c6"));
  enterRoot(3);
  EXPECT_EQ(countOf(offers(), "e1g1"), 1);
  enterRoot(3);
  search::killers[1][0] = search::KillerSlot{0, castling, 3};
  EXPECT_EQ(countOf(offers(), "e1g1"), 0);
  for (int i = 0; i < search::candidateCount[1]; ++i) {
    const search::CandidateEntry& entry = search::candidates[1][i];
    if (board::moveText(*entry.record) != "e1g1") continue;
    EXPECT_EQ(entry.order, search::CLASS_BAD);
    EXPECT_EQ(entry.legal, -1);
  }
}

TEST_F(OrderingTest, OnlyFourPawnMovesThatAttackAPieceAreListedFirst) {
  // a3, c3, e3 and g3 attack the bishops, g4 the knight: five moves qualify.
  ASSERT_NO_FATAL_FAILURE(root_test::setFen("k7/8/8/7n/1b3b2/8/P1P1P1P1/7K w - - 0 1"));
  enterRoot(3);
  const std::vector<Offer> seen = offers();
  ASSERT_GE(seen.size(), 5u);
  for (int i = 0; i < 4; ++i) EXPECT_EQ(seen[i].moveClass, search::CLASS_LISTED) << seen[i].move;
  EXPECT_EQ(seen[0].move + seen[1].move + seen[2].move + seen[3].move, "a2a3c2c3e2e3g2g3");
  EXPECT_EQ(countOf(seen, "g2g4"), 1);
}

TEST_F(OrderingTest, AKnightMoveOntoASquareAPawnAttacksIsBadAndSkippedAtTheFrontier) {
  ASSERT_NO_FATAL_FAILURE(root_test::setFen("4k3/8/8/8/3p4/8/8/1N2K3 w - - 0 1"));
  enterRoot(1);
  std::vector<Offer> seen = offers();
  EXPECT_EQ(countOf(seen, "b1c3"), 0);
  EXPECT_EQ(countOf(seen, "b1a3"), 1);
  EXPECT_TRUE(node.frontierSkip);
  // Off the frontier it waits for the last stage.
  enterRoot(3);
  seen = offers();
  ASSERT_FALSE(seen.empty());
  EXPECT_EQ(seen.back().move, "b1c3");
  EXPECT_EQ(seen.back().moveClass, search::CLASS_BAD);
}

TEST(Killers, CountsOrderTheSlotsAndAFullTableTakesNoNewMove) {
  board::MoveRecord moves[7]{};
  search::KillerSlot* slots = search::killers[5];
  for (int k = 0; k < search::KILLER_SLOTS; ++k) slots[k] = search::KillerSlot{uint8_t(k), nullptr, 0};
  const int sequence[] = {0, 1, 1, 2, 3, 4, 5, 2, 2};
  for (int m : sequence) search::recordKiller(5, &moves[m]);
  // Move 1 passed move 0 on its second cut-off, move 2 passed both on its second and third;
  // move 5 found no slot.
  const int expected[][2] = {{2, 3}, {1, 2}, {0, 1}, {3, 1}, {4, 1}};
  for (int k = 0; k < search::KILLER_SLOTS; ++k) {
    EXPECT_EQ(slots[k].move, &moves[expected[k][0]]) << k;
    EXPECT_EQ(slots[k].count, expected[k][1]) << k;
  }
  for (int k = 0; k < search::KILLER_SLOTS; ++k) slots[k] = search::KillerSlot{uint8_t(k), nullptr, 0};
}

}  // namespace
