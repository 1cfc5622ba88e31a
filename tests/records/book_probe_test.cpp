/*
 * Checks the way from a book text to a move: the scan follows the recorded game through the text
 * and collects candidates with weights, the probe matches them to the listed legal moves, and the
 * selection turns weights into chances. The probe tests put a text into memory and enter game
 * moves by square names; where a match matters they also fill the move list by hand. Book, list,
 * game and flags are global, so the fixtures reset them around each test. The selection tests need
 * no book, only candidates and draws.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/random.h"
#include "records/book.h"
#include "records/book_test_support.h"
#include "search/state.h"
#include "support/capture.h"

namespace {

using records_test::GameFixture;
using records_test::MoveListFixture;
using records_test::setBook;

// Printed when the probe finds no move; it then returns 0 and clears ownBookActive.
constexpr const char* LEAVING = "info Sortie de la bibliotheque d'ouverture\n";

struct Scan {
  std::vector<std::string> texts;
  std::vector<int32_t> weights;
};

// Texts and weights share an index and keep the order in which the scan found them.
Scan scan() {
  records::Candidate candidates[records::BOOK_MAX_CANDIDATES];
  const int count = records::scanBook(candidates);
  Scan result;
  for (int i = 0; i < count; ++i) {
    result.texts.emplace_back(candidates[i].text);
    result.weights.push_back(candidates[i].weight);
  }
  return result;
}

class BookProbe : public testing::Test {
 protected:
  // bookUpdated starts at 1 and the other two at 0, so a successful probe has to change all three
  // to pass the first test.
  void SetUp() override {
    records::ownBookActive = 1;
    records::bookPly = 0;
    records::bookMovePlayed = 0;
    records::bookUpdated = 1;
  }
  // A probe that leaves the book clears ownBookActive, so it is set again for whatever test runs
  // next.
  void TearDown() override {
    records::freeBook();
    records::ownBookActive = 1;
  }
  GameFixture game;
};

TEST_F(BookProbe, ASingleGameProposesItsFirstMove) {
  setBook("[x]\n1.e4 e5 2.Nf3 Nc6\n");
  const Scan found = scan();
  EXPECT_EQ(found.texts, std::vector<std::string>{"e4"});
  EXPECT_EQ(found.weights, std::vector<int32_t>{30});

  MoveListFixture moves(records_test::startMoves());
  std::string out = testing_support::captureStdout([] { EXPECT_EQ(records::probeBook(search::bestMove), 1); });
  EXPECT_EQ(out, "");
  // The probe hands out the address of the listed record, so the records must outlive the use of
  // bestMove.
  EXPECT_EQ(search::bestMove.move, &moves.records[0]);
  EXPECT_EQ(search::bestMove.kind, board::KIND_PLAYED);
  EXPECT_EQ(search::bestMove.mover, 12);
  EXPECT_EQ(search::bestMove.capSlot, board::NO_SLOT);
  EXPECT_EQ(records::bookPly, 1);
  EXPECT_EQ(records::bookMovePlayed, 1);
  EXPECT_EQ(records::bookUpdated, 0);
  EXPECT_EQ(records::ownBookActive, 1);
}

// The first game's weight stands: e4 keeps 90, and the later 50 is neither added nor averaged.
TEST_F(BookProbe, GamesProposingTheSameMoveCountOnce) {
  setBook("[a]\ne4 (90) e5\n[b]\nd4 (10) d5\n[c]\ne4 (50) c5\n");
  const Scan found = scan();
  EXPECT_EQ(found.texts, (std::vector<std::string>{"e4", "d4"}));
  EXPECT_EQ(found.weights, (std::vector<int32_t>{90, 10}));
}

// After e4 d5 the pawn capture is recorded as "ed". Games a and d, writing it as exd5 and ed, are
// both followed; b and c have left the line and propose nothing.
TEST_F(BookProbe, FollowsTheGameThroughTheDialectsVariants) {
  setBook("[a]\ne4 d5 exd5 Qxd5 Nc3\n[b]\ne4 d5 e5 c5\n[c]\nd4 d5 c4\n[d]\ne4 d5 ed Nf6\n");
  game.playLine("e2e4 d7d5");
  game.play("e4", "d5", 0, 0, board::PAWN);
  ASSERT_STREQ(game.record[3].moveText, "ed");
  const Scan found = scan();
  EXPECT_EQ(found.texts, (std::vector<std::string>{"Qd5", "Nf6"}));  // the probe drops x
}

TEST_F(BookProbe, AnAtMoveIsFollowedButNeverProposed) {
  setBook("[a]\ne4 e5 Nf3@ Nc6\n");
  game.playLine("e2e4 e7e5");
  EXPECT_TRUE(scan().texts.empty());
  const std::string out =
      testing_support::captureStdout([] { EXPECT_EQ(records::probeBook(search::bestMove), 0); });
  EXPECT_EQ(out, LEAVING);
  EXPECT_EQ(records::ownBookActive, 0);

  // Once the marked move has been played, its game goes on as usual. The scan still reads the book
  // although the probe has cleared ownBookActive.
  game.playLine("g1f3");
  EXPECT_EQ(scan().texts, std::vector<std::string>{"Nc6"});
}

TEST_F(BookProbe, AResultTokenIsACandidateThatNoMoveMatches) {
  setBook("[a]\ne4 e5 1/2-1/2\n");
  game.playLine("e2e4 e7e5");
  EXPECT_EQ(scan().texts, std::vector<std::string>{"1/2-1/2"});
  // The list is filled so that the probe fails for want of a matching text, not of moves.
  MoveListFixture moves(records_test::startMoves());
  const std::string out =
      testing_support::captureStdout([] { EXPECT_EQ(records::probeBook(search::bestMove), 0); });
  EXPECT_EQ(out, LEAVING);
  EXPECT_EQ(records::ownBookActive, 0);
}

TEST_F(BookProbe, ReadsTheLineEndQuirksAndWeights) {
  // A move directly before CR LF runs into the first move of the next line.
  setBook("[a]\r\ne4 e5\r\nNf3 Nc6\r\n");
  game.playLine("e2e4");
  // Normalising gives "e5", CR, "(30)", a blank, LF and "Nf3"; no blank stands between e5 and its
  // CR, and the scan reads both moves as one.
  EXPECT_EQ(scan().texts, std::vector<std::string>{"e5Nf3"});
  setBook("[a]\r\ne4 e5 \r\nNf3 Nc6\n[b]\ne4 e5\nNc3\n");
  game.playLine("e7e5");
  EXPECT_EQ(scan().texts, (std::vector<std::string>{"Nf3", "Nc3"}));

  // Only two digits between parentheses are a weight; the text's end ends its last move.
  setBook("[a]\ne4 (7)\n[b]\nd4 (x5)\n[c]\nc4 (05)\n[d]\nNf3");
  // Takes the game back to its start, so the scan proposes first moves again.
  board::gamePly = 0;
  const Scan found = scan();
  EXPECT_EQ(found.texts, (std::vector<std::string>{"e4", "d4", "c4", "Nf3"}));
  EXPECT_EQ(found.weights, (std::vector<int32_t>{30, 30, 5, 30}));
}

TEST_F(BookProbe, PrefersTheListedMoveWithTheBooksOwnText) {
  // "dc" (d4xc3, a pawn taking a pawn) also compares equal to the book's dxc4.
  setBook("[a]\ndxc4\n");
  // The loose match is listed first, so taking the first move that compares equal would choose the
  // wrong one.
  MoveListFixture moves({{"d4", "c3", "dc", 3}, {"d5", "c4", "dxc4", 4}});
  testing_support::captureStdout([] { EXPECT_EQ(records::probeBook(search::bestMove), 1); });
  EXPECT_EQ(search::bestMove.move, &moves.records[1]);
}

TEST_F(BookProbe, TakesAtMostTwentyCandidates) {
  std::string book;
  for (int i = 0; i < 30; ++i) {
    book += "[g]\n" + std::string(1, char('a' + i % 8)) + std::string(1, char('1' + i / 8)) + "\n";
  }
  setBook(book);
  const Scan found = scan();
  ASSERT_EQ(found.texts.size(), size_t(records::BOOK_MAX_CANDIDATES));
  // The twentieth game has i = 19: file 'a' + 3 and rank '1' + 2, which is d3. Later games are
  // dropped.
  EXPECT_EQ(found.texts.back(), "d3");
}

TEST_F(BookProbe, LeavesTheBookForASetUpGameOrNoBook) {
  setBook("[a]\ne4 e5\n");
  board::standardStart = 0;
  MoveListFixture moves(records_test::startMoves());
  std::string out = testing_support::captureStdout([] { EXPECT_EQ(records::probeBook(search::bestMove), 0); });
  EXPECT_EQ(out, LEAVING);
  EXPECT_EQ(records::bookMovePlayed, 0);

  board::standardStart = 1;
  // The probe above cleared the flag; it must be 1 again to show that a missing book clears it
  // too.
  records::ownBookActive = 1;
  records::freeBook();
  out = testing_support::captureStdout([] { EXPECT_EQ(records::probeBook(search::bestMove), 0); });
  EXPECT_EQ(out, LEAVING);
  EXPECT_EQ(records::ownBookActive, 0);
}

// The samples sit on both sides of the steps, where the weight jumps: 19 gives 1 but 20 gives 20,
// and 39 gives 63 but 40 gives 200.
TEST(BookSelection, MapsFiguresToSelectionWeightsInOrder) {
  const std::pair<int32_t, int32_t> samples[] = {{0, 1},     {19, 1},    {20, 20},  {29, 47},
                                                 {30, 50},   {39, 63},   {40, 200}, {49, 920},
                                                 {50, 1500}, {60, 2500}, {70, 3000}};
  for (const auto& [figure, weight] : samples) EXPECT_EQ(records::selectionWeight(figure), weight);
  // The mean weight has the figure 110; the figure grows with the weight.
  EXPECT_EQ(records::selectionFigure(30, 90, 3), 110);
  EXPECT_EQ(records::selectionFigure(0, 90, 3), 10);
  EXPECT_EQ(records::selectionFigure(60, 90, 3), 210);
  // Cut to 99, the weight equals the mean and gives 110.
  EXPECT_EQ(records::selectionFigure(150, 99, 1), 110) << "a weight is at most 99";
  EXPECT_EQ(records::selectionFigure(0, 0, 4), 110) << "weights all 0 are all the mean";
  for (int32_t w = 1; w <= records::BOOK_MAX_WEIGHT; ++w) {
    EXPECT_LE(records::selectionWeight(records::selectionFigure(w - 1, 150, 3)),
              records::selectionWeight(records::selectionFigure(w, 150, 3)));
  }
}

// Each candidate's chance, exactly: the share of the generator's values that choose it.
std::vector<double> chancesOf(const std::vector<records::Candidate>& candidates) {
  // Going through each possible draw once gives exact shares, so no seed or sampling error enters.
  std::vector<double> chances(candidates.size(), 0.0);
  for (int32_t draw = 0; draw <= base::RANDOM_MAX; ++draw) {
    const int chosen = records::candidateForDraw(candidates.data(), int(candidates.size()), draw);
    chances[size_t(chosen)] += 1.0 / (base::RANDOM_MAX + 1);
  }
  return chances;
}

// Moves of at least half the mean weight are chosen as often as their weights say, but for the
// whole figures and the draw 0 that the first candidate also takes; lighter ones seldom.
TEST(BookSelection, ChancesAreThoseOfTheWeights) {
  struct Case {
    std::vector<int32_t> weights;
    std::vector<double> chances;
  };
  // For 20 and 40 the mean is 30, the figures are 76 and 143 and the selection weights 3300 and
  // 6650: shares of 0.332 and 0.668, near enough to 1/3 and 2/3. Beside 40, a weight of 1 is left
  // with a share that rounds to 0.
  const Case cases[] = {
      {{20, 40}, {1.0 / 3, 2.0 / 3}},
      {{29, 30}, {29.0 / 59, 30.0 / 59}},
      {{30, 30, 30}, {1.0 / 3, 1.0 / 3, 1.0 / 3}},
      {{30, 15, 15}, {0.5, 0.25, 0.25}},
      {{1, 40}, {0.0, 1.0}},
      {{0, 0}, {0.5, 0.5}},
      // 10 is below half the mean of 45: 53 against 3300, 5550 and 10000.
      {{10, 30, 50, 90}, {53.0 / 18903, 3300.0 / 18903, 5550.0 / 18903, 10000.0 / 18903}},
  };
  for (const Case& c : cases) {
    std::vector<records::Candidate> candidates;
    for (const int32_t weight : c.weights) candidates.push_back({"m", weight});
    const std::vector<double> chances = chancesOf(candidates);
    for (size_t i = 0; i < chances.size(); ++i) {
      EXPECT_NEAR(chances[i], c.chances[i], 0.005) << "candidate " << i << " of " << testing::PrintToString(c.weights);
    }
  }
}

// The same weights as the last case above, now drawn through the seeded generator, so the result
// repeats from run to run. The tolerance is wider than the exact test needs for sampling alone:
// the standard error is at most about 0.0011.
TEST(BookSelection, ChooseCandidateDrawsFromTheGenerator) {
  const records::Candidate candidates[] = {{"a", 10}, {"b", 30}, {"c", 50}, {"d", 90}};
  const double expected[] = {53.0 / 18903, 3300.0 / 18903, 5550.0 / 18903, 10000.0 / 18903};
  constexpr int DRAWS = 200000;
  int chosen[4] = {};
  base::seedRandom(12345);
  for (int i = 0; i < DRAWS; ++i) ++chosen[records::chooseCandidate(candidates, 4)];
  for (int i = 0; i < 4; ++i) EXPECT_NEAR(chosen[i] / double(DRAWS), expected[i], 0.004) << i;
}

}  // namespace
