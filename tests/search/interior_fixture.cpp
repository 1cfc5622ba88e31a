/*
 * Runs one interior search per call and collects what it left in the engine's global per-ply
 * arrays. The suite shares one piped input, while counters, limits and clock are set afresh before
 * each test. A position must be set up first; searchAfter then finds the root move, searches and
 * copies the results out as values.
 */
#include "search/interior_fixture.h"

#include "base/output.h"
#include "board/game.h"
#include "board/play.h"
#include "search/state.h"

namespace interior_test {

std::unique_ptr<testing_support::PipedInput> InteriorTest::input;

void InteriorTest::SetUpTestSuite() {
  SearchTest::SetUpTestSuite();
  input = std::make_unique<testing_support::PipedInput>();
}

void InteriorTest::TearDownTestSuite() { input.reset(); }

// A failed ASSERT here leaves only this helper; the calling test runs on.
void InteriorTest::sendInput(const std::string& text) { ASSERT_TRUE(input->send(text)) << text; }

void InteriorTest::SetUp() {
  SearchTest::SetUp();
  search::resetSelectiveFlags();
  // Tests may raise nodes afterwards: from 65535 the root move makes 65536, a polling point.
  search::nodes = search::nodesAtStart = 0;
  search::nodeLimit = INT64_MAX / 2;
  search::hardDeadline = 0;
  search::referenceScore = 0;
  search::timeStart = search::timeNow = base::clock();
}

void InteriorTest::TearDown() {
  SearchTest::TearDown();
  search::resetSelectiveFlags();
}

Horizon searchAfter(const std::string& move, const HorizonCall& call) {
  // A position command stops a running search; a new search starts with the flags clear.
  search::abortSearch = search::stopCmd = search::ponderStop = 0;
  testing_support::enterHorizonRoot();
  board::MoveEntry entry{};
  const bool legal = search_test::findLegal(move, board::lastGameMove, entry);
  EXPECT_TRUE(legal) << move << " is not legal";
  if (!legal) {
    board::searchPly = 0;
    return Horizon{};
  }
  const int64_t nodesBefore = search::nodes;
  testing_support::searchAtHorizon(entry, call);
  EXPECT_EQ(board::searchPly, testing_support::ROOT_PLY);
  board::searchPly = 0;
  constexpr int8_t HORIZON = testing_support::HORIZON_PLY;
  // The extra 1 is the root move's own node, so an immediate cutoff gives 0.
  return Horizon{search::plyBest[HORIZON],     search::plyBestMaterial[HORIZON],
                 search::plyEval[HORIZON],     search::plyMaterial[HORIZON],
                 search::nodes - nodesBefore - 1, lineText(search::pvLines[HORIZON])};
}

std::string lineText(const board::MoveEntry* line) {
  std::string text;
  for (int i = 0; i < search::LINE_LENGTH; ++i) {
    // Tested before move is read, since an end entry may carry a null one; the kind itself is the
    // letter, as in "d7d5 e5d6 p".
    if (line[i].kind >= board::KIND_LIST_END) return text + char(line[i].kind);
    text += board::moveText(*line[i].move) + ' ';
  }
  return text + "(unended)";
}

}  // namespace interior_test
