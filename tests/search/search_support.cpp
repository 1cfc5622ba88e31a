/*
 * Prepares the engine's global state for search tests and reads it back as text. Tables and hash
 * memory are set up once per suite, which has to come before the per-test reset, because that
 * reset clears the transposition table over its current entry count. Positions then go through the
 * UCI line dispatcher, and legal moves are looked up by their coordinate text.
 */
#include "search/search_support.h"

#include <cstring>
#include <sstream>

#include "board/board_support.h"
#include "board/game.h"
#include "board/legal_moves.h"
#include "board/play.h"
#include "board/setup.h"
#include "hash/hash.h"
#include "records/book.h"
#include "search/state.h"
#include "shell/startup.h"
#include "support/capture.h"
#include "uci/settings.h"
#include "uci/state.h"

namespace search_test {

void SearchTest::SetUpTestSuite() {
  shell::buildTables();
  testing_support::captureStdout([] { hash::sizeHashTables(1, 1); });
}

void SearchTest::SetUp() {
  uci::giveStartValues();
  uci::goReceived = 0;
  records::ownBookOption = records::ownBookActive = 0;
  std::memset(hash::ttTable, 0, sizeof(hash::TtEntry) * hash::ttEntries);
  board::installStandardPosition();
  board::setupPosition();
  search::levelMax = search::DEFAULT_LEVEL_MAX;
}

void SearchTest::TearDown() {
  board::searchPly = 0;
  search::levelMax = search::DEFAULT_LEVEL_MAX;
}

void setPosition(const std::string& text) {
  const std::string out = testing_support::captureStdout([&] {
    uci::inputLine = "position " + text;
    uci::lowerCaseLine(uci::inputLine);
    uci::dispatchLine(uci::POLL_WAITING);
  });
  // A refusal is recognised by an info string in the captured output. The fatal assertion leaves
  // this helper alone, so the calling test runs on.
  ASSERT_EQ(out.find("info string"), std::string::npos) << text << ": " << out;
}

bool findLegal(const std::string& text, const board::MoveEntry& lastMove, board::MoveEntry& found) {
  bool seen = false;
  board::forEachLegalMove(lastMove, [&](const board::MoveEntry& entry) {
    // The walk goes on after a hit, so the flag keeps the first match; found stays untouched when
    // nothing matches.
    if (!seen && board::moveText(*entry.move) == text) {
      found = entry;
      seen = true;
    }
  });
  return seen;
}

std::string positionSnapshot() {
  std::ostringstream out;
  out << board_test::positionDump() << "ply " << int(board::searchPly) << '\n';
  for (int ply = 0; ply <= 1; ++ply) {
    out << board_test::plyRecordDump(board::plyRecords[ply]);
    for (int slot = 0; slot < board::PIECE_SLOTS; ++slot) {
      const board::PieceActivity& a = board::activityPool[slot][ply];
      out << slot << '/' << ply << ':' << int(a.pst) << ',' << int(a.mobility) << ',' << int(a.development)
          << ',' << int(a.tower) << ',' << int(a.force) << ',' << int(a.promo) << ',' << int(a.promoThreat)
          << ',' << int(a.forkSquare[0]) << ',' << int(a.forkSquare[1]) << ',' << int(a.builtAtPly) << ','
          << a.moveMask << ',' << a.forkMask << ',' << a.lists << ',' << a.prev;
      // The int cast matters for int8_t values, which a stream would otherwise write as
      // characters.
      for (int8_t victim : a.attacked) out << ',' << int(victim);
      out << '\n';
    }
  }
  return out.str();
}

}  // namespace search_test
