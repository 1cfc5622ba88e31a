/*
 * Puts the engine's global search state in place by hand, runs the root and reads the results back
 * from the same globals. A test sets a position, calls one of the go functions, may then overwrite
 * single globals such as the stop flag, and calls search(). Node limits are absolute counter
 * values, so a test that changes the node counter does so before the go function.
 */
#include "search/root_fixture.h"

#include <cstring>

#include "base/output.h"
#include "board/game.h"
#include "board/play.h"
#include "hash/hash.h"
#include "search/fullwidth.h"
#include "search/limits.h"
#include "search/state.h"
#include "support/capture.h"
#include "uci/settings.h"

namespace root_test {

std::unique_ptr<testing_support::PipedInput> RootSearchTest::input;

namespace {

void clearGoLimits() {
  search::limits = search::Limits{};
  search::nodeLimit = search::nodes + search::NO_NODE_LIMIT;
  search::nodeCap = search::NO_NODE_LIMIT;
}

}  // namespace

void RootSearchTest::SetUpTestSuite() {
  SearchTest::SetUpTestSuite();
  input = std::make_unique<testing_support::PipedInput>();
}

void RootSearchTest::TearDownTestSuite() { input.reset(); }

void RootSearchTest::SetUp() {
  SearchTest::SetUp();
  search::resetSelectiveFlags();
  search::nodes = search::nodesAtStart = 0;
  search::hardDeadline = 0;
  search::pondering = search::ponderhit = 0;
  search::npsMeasured = 1;
  // Comes after the counter is zeroed, because the limit is computed from it.
  goInfinite();
}

void RootSearchTest::TearDown() {
  SearchTest::TearDown();
  search::hardDeadline = 0;
  search::stopReceived = 0;
  clearGoLimits();
}

void setFen(const std::string& fen) { search_test::setPosition("fen " + fen); }

void goDepth(int depth) {
  clearGoLimits();
  search::limits.depthGiven = 1;
  search::limits.depth = int8_t(depth);
}

void goMate(int moves) {
  clearGoLimits();
  search::limits.mateGiven = 1;
  search::limits.mate = int8_t(moves);
}

void goInfinite() {
  clearGoLimits();
  search::limits.infinite = 1;
}

void goNodes(int64_t budget) {
  clearGoLimits();
  search::limits.clockGiven = 1;
  // With the counter at 3000000000 and a budget of 20000 the limit becomes 3000020000.
  search::nodeLimit = search::nodes + budget;
}

RootResult search() {
  // As the driver starts a search: the counters, the limits, cleared flags and tables.
  search::nodesAtStart = search::nodes;
  // Copied here, not in the go functions, so that a limit the test changed in between counts. A
  // stop flag or deadline set beforehand also stays in force.
  search::startNodeLimit = search::nodeLimit;
  search::abortSearch = search::stopCmd = 0;
  std::memset(search::historyCounts, 0, sizeof search::historyCounts);
  for (auto& slots : search::killers) {
    for (int k = 0; k < search::KILLER_SLOTS; ++k) slots[k] = search::KillerSlot{uint8_t(k), nullptr, 0};
  }
  search::moveStart = search::timeStart = search::searchStart = search::timeNow = base::clock();
  board::searchPly = 0;
  search::previousBest[1] = nullptr;
  RootResult result;
  result.output = testing_support::captureStdout([&] { result.code = search::rootSearch(0); });
  result.best = entryText(search::bestMove);
  result.ponder = entryText(search::ponderMove);
  // lastScore is from White's view: 300 with Black to move becomes -300.
  result.score = (board::sideToMove == board::WHITE ? 1 : -1) * search::lastScore;
  result.depth = search::iterationDepth;
  result.nodes = search::nodes - search::nodesAtStart;
  return result;
}

std::string entryText(const board::MoveEntry& entry) {
  // An end entry carries its letter in kind itself, so its move pointer is not followed.
  if (entry.kind >= board::KIND_LIST_END) return std::string(1, char(entry.kind));
  return board::moveText(*entry.move);
}

bool isLegalInGame(const std::string& text) {
  board::MoveEntry found{};
  board::searchPly = 0;
  return search_test::findLegal(text, board::lastGameMove, found);
}

}  // namespace root_test
