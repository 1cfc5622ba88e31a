#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "base/random.h"
#include "board/board_support.h"
#include "board/init.h"
#include "board/legal_moves.h"
#include "board/play.h"
#include "records/book.h"
#include "records/records_fixture.h"
#include "search/state.h"
#include "support/capture.h"

namespace {

using records_test::GameFixture;

const std::string SHIPPED_BOOK = std::string(QUILLON_SOURCE_DIR) + "/data/quillon.txt";
const std::set<std::string> SOUND_FIRST_MOVES = {"e4", "d4", "c4", "Nf3", "g3", "b3", "f4"};

// Loads the shipped book from a working directory of its own; returns what was reported.
std::string loadShippedBook() {
  testing_support::InTempDir temp;
  std::filesystem::copy_file(SHIPPED_BOOK, temp.dir().file(records::BOOK_FILE_NAME));
  return testing_support::captureStdout([] { records::loadBook(); });
}

// The move texts of every line of the book file, as the probe reads them: weights left out,
// and the @ mark, x and + dropped.
std::vector<std::vector<std::string>> bookLines() {
  std::ifstream in(SHIPPED_BOOK, std::ios::binary);
  std::vector<std::vector<std::string>> lines;
  std::string line;
  while (std::getline(in, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.empty() || line[0] == '[') continue;
    std::istringstream tokens(line);
    std::vector<std::string> moves;
    for (std::string token; tokens >> token;) {
      if (token[0] == '(') continue;
      std::string move;
      for (const char c : token) {
        if (c != '@' && c != 'x' && c != '+') move += c;
      }
      moves.push_back(move);
    }
    lines.push_back(moves);
  }
  return lines;
}

class ShippedBook : public testing::Test {
 protected:
  static void SetUpTestSuite() { board::initBoardTables(); }
  void SetUp() override {
    records::ownBookOption = records::ownBookActive = 1;
    board_test::setUpStandard();
  }
  void TearDown() override { records::freeBook(); }

  // Plays the listed move as a game move and records it as the position command does.
  void play(const board::MoveRecord& listed) {
    ASSERT_TRUE(board_test::playGameMove(board::moveText(listed)));
    game.recordBoardMove();
  }

  GameFixture game;
};

TEST_F(ShippedBook, LoadsWithoutAMessage) {
  EXPECT_EQ(loadShippedBook(), "");
  ASSERT_NE(records::bookText, nullptr);
  EXPECT_EQ(std::count(records::bookText, records::bookText + records::bookLength, '['), 3807);
  EXPECT_EQ(records::ownBookOption, 1);
}

// Learning rewrites the book in its loaded form, so the shipped file must be that form already:
// after a game that followed the book, only the digits of weights may differ from it.
TEST_F(ShippedBook, LearningChangesNothingButWeights) {
  testing_support::InTempDir temp;
  std::filesystem::copy_file(SHIPPED_BOOK, temp.dir().file(records::BOOK_FILE_NAME));
  game.playLine("e2e4 e7e5 g1f3 b8c6");
  records::bookPly = 4;
  ASSERT_EQ(testing_support::captureStdout([] { EXPECT_EQ(records::updateBookWeights(+1), 0); }), "");
  const std::string learned = temp.dir().read(records::BOOK_FILE_NAME);
  std::ifstream in(SHIPPED_BOOK, std::ios::binary);
  const std::string original((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  ASSERT_EQ(learned.size(), original.size());
  int changed = 0;
  for (size_t i = 0; i < original.size(); ++i) {
    if (learned[i] == original[i]) continue;
    ++changed;
    ASSERT_TRUE(std::isdigit(static_cast<unsigned char>(original[i])) && i >= 1 && i + 2 < original.size() &&
                (original[i - 1] == '(' || original[i - 2] == '('))
        << "byte " << i;
  }
  EXPECT_GT(changed, 0);
}

// The book's lines as a tree of move texts: one node per distinct position reached.
struct LineTree {
  std::map<std::string, LineTree> next;
};

bool isResult(const std::string& text) {
  return text == "1-0" || text == "0-1" || text == "1/2-1/2" || text == "*";
}

// Walks the tree below the position reached by `line`, playing each book move with the
// engine's own generator and make/unmake; `board` is the same position in notation letters.
// Returns the number of positions visited.
int walkLines(const LineTree& tree, board_test::SearchLine& line,
              const records::NotationBoard& notation, std::vector<std::string>& path) {
  int visited = 0;
  for (const auto& [text, subtree] : tree.next) {
    path.push_back(text);
    std::vector<board::MoveEntry> matches;
    std::vector<board::MoveEntry> sameText;  // the probe prefers these to matches
    char recorded[records::MOVE_TEXT_SIZE] = {};
    board::forEachLegalMove(line.lastMove(), [&](const board::MoveEntry& entry) {
      const board::MoveRecord& move = *entry.move;
      const int8_t mover = int8_t(std::abs(notation[size_t(move.from)]));
      // As prepareBookMoves lists it, and as the game record will write it.
      char listed[records::MOVE_TEXT_SIZE] = {};
      const int8_t captured = move.special == board::EN_PASSANT
                                  ? records::N_PAWN
                                  : int8_t(std::abs(notation[size_t(move.to)]));
      const int8_t promo = records::toEnglishLetter(int8_t(move.promo));
      records::writeMoveText(move.from, move.to, promo, captured, move.special, mover, listed,
                             notation);
      if (records::compareMoveText(listed, text.c_str()) != 0) return;
      matches.push_back(entry);
      char normalized[records::MOVE_TEXT_SIZE] = {};
      std::strncpy(normalized, text.c_str(), records::MOVE_TEXT_CHARS);
      records::normalizeMoveText(normalized);
      records::normalizeMoveText(listed);
      if (std::strcmp(listed, normalized) == 0) sameText.push_back(entry);
    });
    std::string where;
    for (const std::string& move : path) where += move + " ";
    if (sameText.size() == 1) matches = sameText;
    EXPECT_EQ(matches.size(), 1u) << "legal moves matching the last of: " << where;
    if (matches.size() == 1) {
      const board::MoveEntry& chosen = matches[0];
      records::writeMoveText(
          chosen.move->from, chosen.move->to, records::toEnglishLetter(int8_t(chosen.move->promo)),
          records::toEnglishLetter(int8_t(chosen.capLetter)), chosen.move->special,
          int8_t(std::abs(notation[size_t(chosen.move->from)])), recorded, notation);
      EXPECT_EQ(records::compareMoveText(text.c_str(), recorded), 0)
          << where << "recorded " << recorded;
      const board::MoveRecord& move = *matches[0].move;
      records::NotationBoard after = notation;
      records::replayOnNotationBoard(after, move.from, move.to, move.special,
                                     records::toEnglishLetter(int8_t(move.promo)));
      const bool played = line.play(board::moveText(move));
      EXPECT_TRUE(played) << where;
      if (played) {
        visited += 1 + walkLines(subtree, line, after, path);
        line.takeBack();
      }
    }
    path.pop_back();
  }
  return visited;
}

TEST_F(ShippedBook, EveryLineReplaysLegallyAndIsFollowedByTheProbe) {
  const std::vector<std::vector<std::string>> lines = bookLines();
  ASSERT_EQ(lines.size(), 3807u);
  LineTree tree;
  for (const std::vector<std::string>& moves : lines) {
    LineTree* node = &tree;
    for (const std::string& text : moves) {
      if (isResult(text)) break;
      node = &node->next[text];
    }
  }
  records::NotationBoard notation;
  records::initNotationBoard(notation);
  board_test::SearchLine line;
  std::vector<std::string> path;
  const int positions = walkLines(tree, line, notation, path);
  EXPECT_GT(positions, 8000);
  std::printf("book positions replayed: %d\n", positions);
}

TEST_F(ShippedBook, TheFirstBookMoveFromTheStartIsSound) {
  EXPECT_EQ(loadShippedBook(), "");
  std::map<std::string, int> chosen;
  base::seedRandom(4242);
  for (int draw = 0; draw < 150; ++draw) {
    records::ownBookActive = 1;
    ASSERT_EQ(records::probeBook(search::bestMove), 1);
    ++chosen[records::bookMoveText[std::find(records::bookMoveList,
                                             records::bookMoveList + records::BOOK_MAX_MOVES,
                                             search::bestMove.move) -
                                   records::bookMoveList]];
  }
  for (const auto& [text, count] : chosen) EXPECT_EQ(SOUND_FIRST_MOVES.count(text), 1u) << text;
  EXPECT_GT(chosen["e4"], 0);
  EXPECT_GT(chosen["d4"], 0);

  // Black's reply to 1.e4 comes from the book too.
  ASSERT_NO_FATAL_FAILURE(play(*records::bookMoveList[records::findBookMove("e4", true)]));
  records::ownBookActive = 1;
  ASSERT_EQ(records::probeBook(search::bestMove), 1);
  EXPECT_EQ(records::bookPly, 2);
}

// Each candidate's chance, exactly: the share of the generator's values that choose it.
std::vector<double> chancesOf(const records::Candidate* candidates, int count) {
  std::vector<double> chances(size_t(count), 0.0);
  for (int32_t draw = 0; draw <= base::RANDOM_MAX; ++draw) {
    chances[size_t(records::candidateForDraw(candidates, count, draw))] += 1.0 / (base::RANDOM_MAX + 1);
  }
  return chances;
}

// The chances follow the weights among the candidates of a position: half the weight gives at
// most about half the chance, a weight of 1 beside one of 40 or more stays under 3 %, equal
// weights share alike. Prints the figures for the two positions of the weight tables.
TEST_F(ShippedBook, ChancesFollowTheWeightsOfThePosition) {
  EXPECT_EQ(loadShippedBook(), "");
  for (const char* line : {"e2e4", "e2e4 c7c5 g1f3"}) {
    SetUp();
    game.playLine(line);
    records::Candidate candidates[records::BOOK_MAX_CANDIDATES];
    const int count = records::scanBook(candidates);
    ASSERT_GT(count, 2) << line;
    const std::vector<double> chances = chancesOf(candidates, count);
    std::printf("after %s:", line);
    for (int i = 0; i < count; ++i) {
      std::printf(" %s (%02d) %.1f %%,", candidates[i].text, candidates[i].weight, 100 * chances[size_t(i)]);
    }
    std::printf("\n");
    for (int a = 0; a < count; ++a) {
      for (int b = 0; b < count; ++b) {
        const int32_t wa = candidates[a].weight, wb = candidates[b].weight;
        const std::string pair = std::string(line) + ": " + candidates[a].text + " and " + candidates[b].text;
        if (wb > 0 && wa >= 2 * wb) {
          EXPECT_LE(chances[size_t(b)], 0.55 * chances[size_t(a)]) << pair;
        }
        if (wb == 1 && wa >= 40) {
          EXPECT_LT(chances[size_t(b)], 0.03) << pair;
        }
        // The first candidate also takes the draw 0.
        if (wa == wb) {
          EXPECT_NEAR(chances[size_t(a)], chances[size_t(b)], 0.001) << pair;
        }
      }
    }
  }
}

}  // namespace
