// Over random games the incrementally kept sums agree with a recomputation from the pieces, at
// the game position and along search lines below it, and no consistency message is sent.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "board/board_support.h"
#include "board/pst.h"
#include "board/sums.h"
#include "eval/evaluate.h"
#include "eval/pawns.h"
#include "search/state.h"

namespace {

constexpr int GAMES = 12;
// A game that is still running after this many plies is simply cut off; one with no legal move
// left ends sooner.
constexpr int MAX_GAME_PLIES = 160;
constexpr int MAX_LINE_LENGTH = 4;

// The fields resyncEvalTerms rebuilds; E_developpement only while it is kept.
void expectSameSums(const board::PlyRecord& kept, const board::PlyRecord& fresh,
                    const std::string& where) {
  // EXPECT rather than ASSERT lets every differing field be reported for the same position, each
  // with the moves that led there.
  EXPECT_EQ(kept.E_materiel, fresh.E_materiel) << where;
  EXPECT_EQ(kept.E_mob, fresh.E_mob) << where;
  EXPECT_EQ(kept.E_tower, fresh.E_tower) << where;
  EXPECT_EQ(kept.E_position, fresh.E_position) << where;
  EXPECT_EQ(kept.E_developpement, fresh.E_developpement) << where;
  // Index 0 is Black and 1 is White.
  for (int s = 0; s < 2; ++s) {
    EXPECT_EQ(kept.E_force[s], fresh.E_force[s]) << where;
    EXPECT_EQ(kept.E_promo[s], fresh.E_promo[s]) << where;
    EXPECT_EQ(kept.E_menace_promo[s], fresh.E_menace_promo[s]) << where;
    EXPECT_EQ(kept.E_materiel_pieces[s], fresh.E_materiel_pieces[s]) << where;
    EXPECT_EQ(kept.E_materiel_pions[s], fresh.E_materiel_pions[s]) << where;
    EXPECT_EQ(kept.E_materiel_dames[s], fresh.E_materiel_dames[s]) << where;
    EXPECT_EQ(kept.E_materiel_tours[s], fresh.E_materiel_tours[s]) << where;
  }
}

// Copies the current ply's record, lets resyncEvalTerms rebuild that record in place, and compares
// the two. The copy is put back at the end, so the game goes on with the incrementally kept sums;
// if the rebuilt ones stayed, each check would wipe out drift that builds up over several moves.
void expectConsistent(const std::string& where) {
  const int8_t ply = board::searchPly;
  const board::PlyRecord kept = board::plyRecords[ply];
  board::resyncEvalTerms(ply, search::levelMax);
  expectSameSums(kept, board::plyRecords[ply], where);
  board::plyRecords[ply] = kept;
}

// The list must not be empty: size() - 1 would wrap round to the largest size_t. Both callers
// break out on an empty list first.
std::string pick(const std::vector<std::string>& moves, std::mt19937& random) {
  return moves[std::uniform_int_distribution<size_t>(0, moves.size() - 1)(random)];
}

class GameConsistency : public board_test::BoardTest {};

TEST_F(GameConsistency, KeptSumsMatchTheRecomputationAfterEveryMove) {
  // The fixed seed repeats the same games on each run with a given standard library, so a failure
  // can be reproduced.
  std::mt19937 random(20240611);
  // Capturing begins before the first game, so the search for "Erreur" at the end covers the
  // output of all the games.
  testing::internal::CaptureStdout();
  for (int game = 0; game < GAMES; ++game) {
    board_test::setUpStandard();
    std::string moves;
    for (int ply = 0; ply < MAX_GAME_PLIES; ++ply) {
      const std::vector<std::string> legal = board_test::legalMoveTexts();
      if (legal.empty()) break;
      const std::string move = pick(legal, random);
      moves += move + " ";
      ASSERT_TRUE(board_test::playGameMove(move));
      board::updateTables();
      expectConsistent("game " + std::to_string(game) + ": " + moves);
      // The score is dropped; the call is made so that anything it prints lands in the captured
      // output. It follows the comparison, which therefore sees the sums as the move left them.
      eval::evaluate(0);

      // A short search line below the game position, checked at every ply.
      board_test::SearchLine line;
      // Both bounds are included, so a line has one to four moves, fewer if it runs out of
      // replies.
      const int length = std::uniform_int_distribution<int>(1, MAX_LINE_LENGTH)(random);
      std::string lineMoves;
      for (int depth = 0; depth < length; ++depth) {
        const std::vector<std::string> replies = line.legalMoves();
        if (replies.empty()) break;
        const std::string reply = pick(replies, random);
        lineMoves += reply + " ";
        ASSERT_TRUE(line.play(reply));
        eval::pawnStructure();
        expectConsistent("game " + std::to_string(game) + ": " + moves + "| " + lineMoves);
        eval::evaluate(board::searchPly);
      }
      // Stopping here keeps the reported move list close to the move that broke the sums. Leaving
      // by break, not return, still reaches the end of the capture below.
      if (HasFailure()) break;
    }
    if (HasFailure()) break;
  }
  const std::string output = testing::internal::GetCapturedStdout();
  // Only the first 400 characters are shown on failure, since the games may print far more.
  EXPECT_EQ(output.find("Erreur"), std::string::npos) << output.substr(0, 400);
}

}  // namespace
