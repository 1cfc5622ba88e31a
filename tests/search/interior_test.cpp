// The interior search driven from set-up positions as the full-width search drives it at its
// horizon: a root move is played and the position it reaches is searched.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "board/attacks.h"
#include "board/board_support.h"
#include "board/game.h"
#include "board/make_move.h"
#include "board/play.h"
#include "hash/hash.h"
#include "search/interior_fixture.h"
#include "search/move_lists.h"
#include "search/state.h"
#include "support/capture.h"

namespace interior_test {
namespace {

using search_test::setPosition;
using testing_support::captureStdout;

constexpr int8_t HORIZON = testing_support::HORIZON_PLY;

struct Row {
  const char* position;   // a position command's argument
  const char* move;       // the root move; the interior search starts after it
};

std::string describe(const Row& row, const Horizon& h) {
  return std::string(row.position) + " / " + row.move + ": score " + std::to_string(h.score) + " material " +
         std::to_string(h.material) + " static " + std::to_string(h.staticValue) + " line " + h.line;
}

bool startsWith(const std::string& text, const std::string& prefix) { return text.rfind(prefix, 0) == 0; }

// The key the interior search gives the position after the move at the current ply.
uint64_t keyAfter(const board::MoveEntry& lastMove, const std::string& move) {
  board::MoveEntry entry{};
  EXPECT_TRUE(search_test::findLegal(move, lastMove, entry)) << move;
  const board::MoveRecord& m = *entry.move;
  const int8_t ply = board::searchPly;
  board::copyPlyRecord(ply);
  board::makeMove(entry.mover, m.from, m.to, m.special, m.promo, 1);
  const uint64_t key = hash::positionKey(search::nullMode);
  board::unmakeMove(entry, 0);
  return key;
}

TEST_F(InteriorTest, MatedInCheckScoresItsPlyWithMat) {
  const Row rows[] = {
      {"fen rnbqkbnr/pppp1ppp/8/4p3/6P1/5P2/PPPPP2P/RNBQKBNR b KQkq - 0 2", "d8h4"},
      {"fen 6k1/5ppp/8/8/8/8/5PPP/3R2K1 w - - 0 1", "d1d8"},
      {"fen 6rk/6pp/8/6N1/8/8/8/6K1 w - - 0 1", "g5f7"},
  };
  for (const Row& row : rows) {
    setPosition(row.position);
    const Horizon h = searchAfter(row.move);
    EXPECT_EQ(h.score, HORIZON - search::MATE_SCORE) << describe(row, h);
    EXPECT_EQ(h.line, "i") << describe(row, h);
  }
  // With a flight square the check is answered.
  const Row escape{"fen 6k1/6pp/8/8/8/8/5PPP/3R2K1 w - - 0 1", "d1d8"};
  setPosition(escape.position);
  const Horizon h = searchAfter(escape.move);
  EXPECT_TRUE(startsWith(h.line, "g8f7 ")) << describe(escape, h);
  EXPECT_GT(h.score, -search::MATE_THRESHOLD) << describe(escape, h);
}

TEST_F(InteriorTest, StandPatAtOrAboveBetaReturnsBetaWithoutSearchingAMove) {
  setPosition("startpos");
  const int32_t standPat = searchAfter("e2e4").staticValue;
  for (const int32_t beta : {standPat, standPat - 3000}) {
    HorizonCall call;
    call.alpha = beta - 20000;
    call.beta = beta;
    const Horizon h = searchAfter("e2e4", call);
    EXPECT_EQ(h.score, beta) << h.line;
    EXPECT_EQ(h.nodes, 0);
    EXPECT_TRUE(h.line == "e" || h.line == "f") << h.line;
  }
}

TEST_F(InteriorTest, APassThatLosesMaterialLeadsToTheThreatReplies) {
  struct ThreatRow {
    Row row;
    int8_t lastStage;
    const char* lineStart;
  };
  const ThreatRow rows[] = {
      // The pawn would take the knight and promote: the knight steps aside.
      {{"fen r6k/7p/8/8/8/8/p6K/RN6 b - - 0 1", "h7h6"}, 11, "b1"},
      // Stopping the pawn still loses the knight: every move is searched.
      {{"fen 3r3k/7p/8/8/3N4/8/p6K/1R6 b - - 0 1", "h7h6"}, 12, ""},
      // A threat that takes nothing has no target to answer: every move is searched.
      {{"fen 6k1/8/8/8/8/8/p7/6K1 b - - 0 1", "g8h8"}, 12, ""},
  };
  for (const ThreatRow& t : rows) {
    setPosition(t.row.position);
    const Horizon h = searchAfter(t.row.move);
    EXPECT_EQ(search::plyStage[HORIZON], t.lastStage) << describe(t.row, h);
    EXPECT_TRUE(startsWith(h.line, t.lineStart)) << describe(t.row, h);
    EXPECT_EQ(search::threatLineActive, 0);
    EXPECT_EQ(search::fullReplyActive, 0);
  }
}

TEST_F(InteriorTest, APawnDefendedByAPawnIsNotTakenByAPiece) {
  struct DefenceRow {
    Row row;
    bool taken;
  };
  const DefenceRow rows[] = {
      {{"fen 4k3/5p1p/4p3/3p4/8/2N5/8/2R3K1 b - - 0 1", "h7h6"}, false},
      // The defender is pinned on its file, or on a diagonal that is not its capture's.
      {{"fen 4k3/5p1p/4p3/3p4/8/2N5/8/4R1K1 b - - 0 1", "h7h6"}, true},
      {{"fen 7r/3k3p/4p3/3p4/8/2N4B/8/R3K3 b - - 0 1", "h7h6"}, true},
  };
  for (const DefenceRow& d : rows) {
    setPosition(d.row.position);
    const Horizon h = searchAfter(d.row.move);
    EXPECT_EQ(startsWith(h.line, "c3d5 "), d.taken) << describe(d.row, h);
    if (!d.taken) {
      EXPECT_EQ(h.nodes, 0) << describe(d.row, h);
    }
  }
}

TEST_F(InteriorTest, LevelMaxScoresTheChildrenOfItsPlyStatically) {
  const Row row{"fen r3k3/7p/3p4/4n3/3P4/8/8/R3K3 b - - 0 1", "h7h6"};
  setPosition(row.position);
  search::levelMax = 3;
  const Horizon h = searchAfter(row.move);
  EXPECT_EQ(h.line, "a1a8 e8f7 o") << describe(row, h);
}

TEST_F(InteriorTest, ANodeBeyondLevelMaxIsReportedAndScoredStatically) {
  const Row row{"fen r3k3/7p/3p4/4n3/3P4/8/8/R3K3 b - - 0 1", "h7h6"};
  setPosition(row.position);
  search::levelMax = 1;
  Horizon h{};
  const std::string out = captureStdout([&] { h = searchAfter(row.move); });
  EXPECT_EQ(out, "info string Err EX_002\n");
  EXPECT_EQ(h.line, "o");
  EXPECT_EQ(h.score, h.staticValue);
  EXPECT_EQ(h.material, h.staticMaterial);
}

TEST_F(InteriorTest, ARepeatedPositionInsideTheSearchIsADraw) {
  struct RepetitionRow {
    Row row;
    bool drawn;
    const char* line;
  };
  const RepetitionRow rows[] = {
      // The knights' cycle twice in the game: the third time is a draw for either side.
      {{"fen 6nk/P7/8/8/8/8/8/6NK w - - 0 1 moves g1f3 g8f6 f3g1 f6g8 g1f3 g8f6 f3g1 f6g8", "g1f3"}, true, "g8f6 h"},
      // Once in the game: a draw only for a side whose static value is above 0.
      {{"fen 6nk/P7/8/2ppp3/8/8/8/6NK w - - 0 1 moves g1f3 g8f6 f3g1 f6g8", "g1f3"}, true, "g8f6 r"},
      {{"fen 6nk/P7/8/8/8/8/8/6NK w - - 0 1 moves g1f3 g8f6 f3g1 f6g8", "g1f3"}, false, ""},
  };
  for (const RepetitionRow& r : rows) {
    setPosition(r.row.position);
    const Horizon h = searchAfter(r.row.move);
    if (r.drawn) {
      EXPECT_EQ(h.score, 0) << describe(r.row, h);
      EXPECT_EQ(h.line, r.line) << describe(r.row, h);
    } else {
      EXPECT_LT(h.score, 0) << describe(r.row, h);
      EXPECT_EQ(h.line.find(" r"), std::string::npos) << describe(r.row, h);
    }
  }
}

TEST_F(InteriorTest, TheHundredthReversiblePlyDrawsEveryMove) {
  // The rook's check is the 99th or 98th reversible ply; every reply is quiet.
  setPosition("fen 4k3/8/8/8/8/8/8/R3K3 w - - 98 60");
  Horizon h = searchAfter("a1a8");
  EXPECT_EQ(h.score, 0) << h.line;
  EXPECT_EQ(h.line.substr(h.line.size() - 2), " g") << h.line;
  setPosition("fen 4k3/8/8/8/8/8/8/R3K3 w - - 97 60");
  h = searchAfter("a1a8");
  EXPECT_LT(h.score, -40000) << h.line;
  EXPECT_EQ(h.line.find('g'), std::string::npos) << h.line;
}

TEST_F(InteriorTest, MovesBeyondAFullCandidateTableAreStillSearched) {
  // Nine queens give White more than 126 moves; only the knight, in the last slot, takes the queen.
  const Row row{"fen 6bk/pQ2Q1pp/2Q5/3QQ1pq/Q4N2/3Q4/1Q6/K1Q5 b - - 0 1", "a7a6"};
  setPosition(row.position);
  Horizon h{};
  const std::string out = captureStdout([&] { h = searchAfter(row.move); });
  EXPECT_NE(out.find("info string Ex_624 : Err d\xe9p.liste \n"), std::string::npos) << out;
  EXPECT_TRUE(startsWith(h.line, "f4h5 ")) << describe(row, h);
}

TEST_F(InteriorTest, TheSearchLeavesThePositionAsItFoundIt) {
  const Row rows[] = {
      {"startpos", "e2e4"},
      {"startpos moves e2e4 d7d5", "e4d5"},
      {"fen r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1", "e5f7"},
      {"fen r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1", "e1g1"},
      {"fen r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1", "a2a4"},
      {"fen rnbq1k1r/pp1Pbppp/2p5/8/2B5/8/PPP1NnPP/RNBQK2R w KQ - 1 8", "d7c8q"},
      {"fen 8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - - 0 1", "e2e4"},
      {"fen r1bqkb1r/pppp1Bpp/2n2n2/4p3/4P3/5N2/PPPP1PPP/RNBQK2R b KQkq - 0 4", "e8f7"},
      {"fen 2r3k1/1p2q1pp/2b1pr2/p1pp4/6Q1/1P1PP1R1/P1PN2PP/5RK1 w - - 0 1", "g4g7"},
      {"fen 3r3k/7p/8/8/3N4/8/p6K/1R6 b - - 0 1", "h7h6"},
  };
  for (const Row& row : rows) {
    setPosition(row.position);
    board::enterSearchRoot();
    board::searchPly = 0;
    const std::string before = search_test::positionSnapshot();
    const std::string out = captureStdout([&] { searchAfter(row.move); });
    EXPECT_EQ(search_test::positionSnapshot(), before) << row.position << " / " << row.move;
    EXPECT_EQ(board_test::sumErrors(board::plyRecords[0], true), "") << row.position;
    EXPECT_EQ(board_test::sumErrors(board::plyRecords[1], true), "") << row.position;
    // Every node ended with a line and a result.
    EXPECT_EQ(out.find("Err Ex_29"), std::string::npos) << row.position << ": " << out;
  }
}

TEST_F(InteriorTest, ForcedWinsOfMaterialAreSeen) {
  struct WinRow {
    Row row;
    int32_t won;   // material the searched side wins
  };
  const WinRow rows[] = {
      // A hanging queen.
      {{"fen 4k3/8/8/2q5/8/4N3/8/2R1K3 b - - 0 1", "e8e7"}, 95000},
      // A knight's check forks king and queen.
      {{"fen q3k3/7p/8/1N6/8/8/8/4K3 b - - 0 1", "h7h6"}, 95000},
      // A discovered check lets the bishop take the queen.
      {{"fen q3k3/7p/8/8/4B3/8/8/4RK2 b - - 0 1", "h7h6"}, 95000},
      // The knight's defender is pinned.
      {{"fen 5k2/7p/3p4/4n3/1B6/5N2/8/6K1 b - - 0 1", "h7h6"}, 32000},
      // A promotion with check.
      {{"fen 4k3/P6p/8/8/8/8/8/4K2R b - - 0 1", "h7h6"}, 85000},
  };
  for (const WinRow& w : rows) {
    setPosition(w.row.position);
    const Horizon h = searchAfter(w.row.move);
    EXPECT_GE(h.material - h.staticMaterial, w.won) << describe(w.row, h);
    EXPECT_GT(h.score, h.staticValue + w.won / 2) << describe(w.row, h);
  }
}

// --- Mends of the text, each with the case that shows it ---

// A reply from the table that takes en passant names the pawn it takes, so that the line can
// be played and taken back.
TEST_F(InteriorTest, AnEnPassantReplyFromTheTableNamesThePawnItTakes) {
  setPosition("fen 4k3/3p4/8/4P3/4K3/8/7P/8 w - - 0 1");
  int8_t takenSlot = 0;
  {
    // The position after h2h3 d7d5+ is stored with the en passant capture as its move.
    board_test::SearchLine line;
    ASSERT_TRUE(line.play("h2h3"));
    board::MoveEntry push{};
    ASSERT_TRUE(search_test::findLegal("d7d5", line.lastMove(), push));
    board::plyRecords[3] = board::plyRecords[2];
    board::makeMove(push.mover, push.move->from, push.move->to, 0, 0, 1);
    const uint64_t key = hash::positionKey(search::nullMode);
    const int8_t pawnSlot = board::board[55].slot;   // e5
    takenSlot = board::board[45].slot;               // d5
    board::MoveRecord* capture = search::findUsableRecord(pawnSlot, 55, 46, board::EN_PASSANT, 0);
    ASSERT_NE(capture, nullptr);
    hash::ttStore(key, 50000, 0, 1, 0, hash::BOUND_EXACT,
                  board::MoveEntry{search::KIND_INTERIOR, pawnSlot, 0, board::NO_SLOT, capture});
    board::unmakeMove(push, 0);
  }
  const Horizon h = searchAfter("h2h3");
  ASSERT_EQ(h.line, "d7d5 e5d6 p");
  EXPECT_EQ(search::pvLines[HORIZON][1].capLetter, board::PAWN);
  EXPECT_EQ(search::pvLines[HORIZON][1].capSlot, takenSlot);
}

// A caller that has not named the subtree's first ply gets the same search as one that has.
TEST_F(InteriorTest, AnUnnamedSelectiveStartIsTheNodesOwnPly) {
  const Row row{"fen r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1", "e5f7"};
  setPosition(row.position);
  const Horizon named = searchAfter(row.move);
  std::memset(hash::ttTable, 0, sizeof(hash::TtEntry) * hash::ttEntries);
  HorizonCall call;
  call.selectiveStart = search::NO_SELECTIVE_PLY;
  const Horizon unnamed = searchAfter(row.move, call);
  EXPECT_EQ(unnamed.line, named.line);
  EXPECT_EQ(unnamed.score, named.score);
  EXPECT_EQ(unnamed.nodes, named.nodes);
  EXPECT_EQ(search::selectiveStartPly, search::NO_SELECTIVE_PLY);
}

// A game whose history is full is searched without writing past it (the sanitizer build
// watches the writes).
TEST_F(InteriorTest, AFullHistoryIsNotWrittenPast) {
  std::string moves;
  for (int cycle = 0; cycle < 10; ++cycle) moves += " a1a2 e8e7 a2a1 e7e8";
  setPosition("fen 4k3/8/8/8/8/8/8/R3K3 w - - 100 80 moves" + moves);
  ASSERT_EQ(board::gamePly - board::historyBase, 140);
  const Horizon h = searchAfter("a1a8");
  EXPECT_EQ(h.score, 0) << h.line;
  EXPECT_EQ(h.line.substr(h.line.size() - 2), " g") << h.line;
}

// The table's move for the position, found by the parent's probe, is searched among the
// captures even after other probes at the node.
TEST_F(InteriorTest, TheParentsStoredMoveIsSearchedAmongTheCaptures) {
  // The knight's capture of a pawn comes first; the queen's capture of a defended knight is
  // searched only as the stored move.
  setPosition("fen k7/q6p/6n1/1p5Q/8/2N5/8/7K b - - 0 1");
  board::MoveRecord* queenTakes = nullptr;
  uint64_t childKey = 0;
  {
    board_test::SearchLine line;
    ASSERT_TRUE(line.play("a8b8"));
    board::MoveEntry entry{};
    ASSERT_TRUE(search_test::findLegal("h5g6", line.lastMove(), entry));
    queenTakes = entry.move;
    childKey = keyAfter(line.lastMove(), "h5g6");
  }
  searchAfter("a8b8");
  EXPECT_EQ(hash::ttProbe(childKey, 0, 2), hash::TT_MISS);
  std::memset(hash::ttTable, 0, sizeof(hash::TtEntry) * hash::ttEntries);
  HorizonCall call;
  call.storedMove = queenTakes;
  searchAfter("a8b8", call);
  EXPECT_NE(hash::ttProbe(childKey, 0, 2), hash::TT_MISS);
}

// The key of the position after a pass as the interior search gives it: the other side to
// move, no en passant square, and the null mode of a probe.
uint64_t nullMoveKey() {
  const uint8_t savedEp = board::epBit[board::searchPly];
  board::sideToMove = int8_t(1 - board::sideToMove);
  board::epBit[board::searchPly] = 0;
  search::nullMode = 2;
  const uint64_t key = hash::positionKey(search::nullMode);
  search::nullMode = 0;
  board::epBit[board::searchPly] = savedEp;
  board::sideToMove = int8_t(1 - board::sideToMove);
  return key;
}

// The pass is stored under the position with the other side to move and no en passant square,
// whatever an earlier move at the ply left there.
TEST_F(InteriorTest, APassIsStoredUnderTheOtherSideToMoveWithoutEnPassant) {
  const Row row{"fen r6k/7p/8/8/8/8/p6K/RN6 b - - 0 1", "h7h6"};
  setPosition(row.position);
  uint64_t key = 0;
  {
    board_test::SearchLine line;
    ASSERT_TRUE(line.play(row.move));
    key = nullMoveKey();
  }
  constexpr uint8_t E3_BIT = 34;
  board::epBit[HORIZON] = E3_BIT;
  const Horizon h = searchAfter(row.move);
  EXPECT_NE(hash::ttProbe(key, 0, 3), hash::TT_MISS) << describe(row, h);
}

// A pass answered from the table without a move gives the threat no target: a stale line
// entry of the child is not read as the threat.
TEST_F(InteriorTest, APassAnsweredFromTheTableWithoutAMoveHasNoThreatTarget) {
  const Row row{"fen r6k/7p/8/8/8/8/p6K/RN6 b - - 0 1", "h7h6"};
  setPosition(row.position);
  {
    board_test::SearchLine line;
    ASSERT_TRUE(line.play(row.move));
    hash::ttStore(nullMoveKey(), -200000, 0, 1, 2, hash::BOUND_EXACT,
                  board::MoveEntry{board::KIND_LIST_END, 0, 0, board::NO_SLOT, &search::emptyMoveRecord});
    // A stale entry in the child's line: the pawn taking the knight.
    board::MoveEntry takes{};
    board::sideToMove = int8_t(1 - board::sideToMove);
    ASSERT_TRUE(search_test::findLegal("a2b1q", line.lastMove(), takes));
    board::sideToMove = int8_t(1 - board::sideToMove);
    search::pvLines[HORIZON + 1][0] = takes;
    search::pvLines[HORIZON + 1][0].kind = search::KIND_INTERIOR;
  }
  board::threatSquares[HORIZON] = 0;
  const Horizon h = searchAfter(row.move);
  EXPECT_EQ(search::plyStage[HORIZON], 12) << describe(row, h);
  EXPECT_EQ(board::threatSquares[HORIZON], 0u);
}

// At levelMax the child is evaluated on its own record with the move's castling rights.
TEST_F(InteriorTest, AStaticChildAtLevelMaxHasTheMovesCastlingRights) {
  setPosition("fen r3k2r/8/8/8/8/8/8/3QK3 w kq - 0 1");
  search::levelMax = 2;
  const Horizon h = searchAfter("d1d7");
  ASSERT_TRUE(startsWith(h.line, "e8d7 o")) << h.line;
  EXPECT_EQ(board::plyRecords[HORIZON + 1].castleK[board::BLACK], 0);
  EXPECT_EQ(board::plyRecords[HORIZON + 1].castleQ[board::BLACK], 0);
  EXPECT_EQ(board::plyRecords[HORIZON].castleK[board::BLACK], board::CASTLE_K_ALLOWED);
}

// The progress line every 2^21 nodes, with its two blanks; its hashfull figure is computed
// in 64 bits and capped at 999.
TEST_F(InteriorTest, TheProgressLineComesEvery2To21NodesWithHashfullCapped) {
  setPosition("startpos");
  search::nodes = (int64_t(1) << 21) - 1;   // the root move makes it 2^21
  hash::ttStores = 3000000;
  hash::ttDisplaced = 3000000;
  const std::string out = captureStdout([] { searchAfter("e2e4"); });
  EXPECT_TRUE(startsWith(out, "info  nps ")) << out;
  EXPECT_NE(out.find(" nodes 2097152 hashfull 999\n"), std::string::npos) << out;
  hash::ttStores = hash::ttDisplaced = 0;
}

// The input is polled at every multiple of 65536 nodes.
TEST_F(InteriorTest, TheInputIsPolledEvery65536Nodes) {
  setPosition("startpos");
  sendInput("isready\n");
  search::nodes = 65534;   // the root move makes it 65535: no poll yet
  std::string out = captureStdout([] { searchAfter("e2e4"); });
  EXPECT_EQ(out.find("readyok"), std::string::npos) << out;
  search::nodes = 65535;
  out = captureStdout([] { searchAfter("e2e4"); });
  EXPECT_NE(out.find("readyok\n"), std::string::npos) << out;
}

}  // namespace
}  // namespace interior_test
