#include "search/interior_fixture.h"

#include "board/make_move.h"
#include "board/perft.h"
#include "hash/hash.h"
#include "search/interior.h"
#include "search/state.h"
#include "shell/game.h"
#include "shell/output.h"

namespace interior_test {

std::unique_ptr<testing_support::PipedInput> InteriorTest::input;

namespace {

constexpr int8_t ROOT = 1;
constexpr int8_t HORIZON = 2;   // the ply the interior search starts at

// The root move's history entry and fifty-move base, as the full-width search writes them.
void noteRootMove(const board::MoveEntry& entry) {
  const board::MoveRecord& m = *entry.move;
  const bool irreversible = m.letter == board::PAWN || m.special == board::PROMOTION ||
                            (entry.capLetter != 0 && entry.capLetter != uint8_t(board::NO_SLOT));
  if (irreversible) board::plyRecords[HORIZON].lastIrreversiblePly = int16_t(shell::gamePly + ROOT);
  const int index = ROOT + shell::gamePly - shell::historyBase;
  if (index >= shell::GAME_HISTORY_SIZE) return;
  shell::gameHistory[index] =
      shell::RepetitionEntry{m.from, m.to, board::board[m.to].occupant, search::plySign[ROOT], 0};
  if (index + 1 < shell::GAME_HISTORY_SIZE)
    shell::gameHistory[index + 1].from = shell::gameHistory[index + 1].to = shell::HISTORY_END;
}

}  // namespace

void InteriorTest::SetUpTestSuite() {
  SearchTest::SetUpTestSuite();
  input = std::make_unique<testing_support::PipedInput>();
}

void InteriorTest::TearDownTestSuite() { input.reset(); }

void InteriorTest::sendInput(const std::string& text) { ASSERT_TRUE(input->send(text)) << text; }

void InteriorTest::SetUp() {
  SearchTest::SetUp();
  search::resetSelectiveFlags();
  search::nodes = search::nodesAtStart = 0;
  search::nodeLimit = INT64_MAX / 2;
  search::hardDeadline = 0;
  search::referenceScore = 0;
  search::timeStart = search::timeNow = shell::clock();
}

void InteriorTest::TearDown() {
  SearchTest::TearDown();
  search::resetSelectiveFlags();
}

Horizon searchAfter(const std::string& move, const HorizonCall& call) {
  // A position command stops a running search; a new search starts with the flags clear.
  search::abortSearch = search::stopCmd = search::ponderStop = 0;
  board::enterSearchRoot();
  search::plySign[ROOT] = board::sideToMove == board::WHITE ? 1 : -1;
  search::depthTarget[ROOT] = ROOT;
  board::MoveEntry entry{};
  const bool legal = search_test::findLegal(move, shell::lastGameMove, entry);
  EXPECT_TRUE(legal) << move << " is not legal";
  if (!legal) {
    board::searchPly = 0;
    return Horizon{};
  }
  const board::MoveRecord& m = *entry.move;
  const int64_t nodesBefore = search::nodes;
  // What the full-width search does at its horizon.
  search::playedMove[HORIZON] = entry;
  ++search::nodes;
  board::plyRecords[HORIZON] = board::plyRecords[ROOT];
  board::makeMove(entry.mover, m.from, m.to, m.special, m.promo, 1);
  hash::ttMove = call.storedMove;
  noteRootMove(entry);
  search::plyWindow[HORIZON] = search::Window{call.alpha, call.beta};
  search::playedMove[HORIZON + 1].kind = search::END_DESCENT;
  search::selectiveStartPly = call.selectiveStart;
  search::interiorSearch();
  search::selectiveStartPly = search::NO_SELECTIVE_PLY;
  EXPECT_EQ(board::searchPly, ROOT);
  board::searchPly = 0;
  return Horizon{search::plyBest[HORIZON],     search::plyBestMaterial[HORIZON],
                 search::plyEval[HORIZON],     search::plyMaterial[HORIZON],
                 search::nodes - nodesBefore - 1, lineText(search::pvLines[HORIZON])};
}

std::string lineText(const board::MoveEntry* line) {
  std::string text;
  for (int i = 0; i < search::LINE_LENGTH; ++i) {
    if (line[i].kind >= board::KIND_LIST_END) return text + char(line[i].kind);
    text += board::moveText(*line[i].move) + ' ';
  }
  return text + "(unended)";
}

}  // namespace interior_test
