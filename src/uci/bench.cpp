#include "uci/bench.h"

#include <algorithm>
#include <cinttypes>
#include <cstdio>
#include <cstring>
#include <string>

#include "base/output.h"
#include "board/game.h"
#include "eval/evaluate.h"
#include "hash/hash.h"
#include "records/book.h"
#include "search/clock.h"
#include "search/control.h"
#include "search/driver.h"
#include "search/limits.h"
#include "uci/settings.h"
#include "uci/state.h"

namespace uci {

// Openings, middlegames, endgames, tactics and positions in check, one of each kind of node
// the search meets.
const char* const BENCH_POSITIONS[] = {
    // Openings.
    "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1",
    "rnbqkbnr/pppp1ppp/8/4p3/4P3/8/PPPP1PPP/RNBQKBNR w KQkq e6 0 2",
    "r1bqkbnr/pppp1ppp/2n5/1B2p3/4P3/5N2/PPPP1PPP/RNBQK2R b KQkq - 3 3",
    "rnbqkb1r/pp2pppp/3p1n2/8/3NP3/8/PPP2PPP/RNBQKB1R w KQkq - 1 5",
    "rnbqkb1r/ppp1pppp/5n2/3p4/2PP4/8/PP2PPPP/RNBQKBNR w KQkq - 1 3",
    "rn1qkb1r/pp2pppp/5n2/3p1b2/3P4/2N1P3/PP3PPP/R1BQKBNR w KQkq - 0 5",
    "rnbqkb1r/ppp1pppp/5n2/8/3PP3/2N5/PP3PPP/R1BQKBNR b KQkq - 3 5",
    "r1bqk2r/ppp2ppp/2n5/4P3/2Bp2n1/5N1P/PP1N1PP1/R2Q1RK1 b kq - 1 10",
    // Middlegames.
    "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1",
    "r4rk1/1pp1qppp/p1np1n2/2b1p1B1/2B1P1b1/P1NP1N2/1PP1QPPP/R4RK1 w - - 0 10",
    "r1bq1rk1/pp2bppp/2n2n2/3p4/3P4/2NB1N2/PP3PPP/R1BQ1RK1 w - - 4 10",
    "2r2rk1/1q3ppp/p3p3/1p1pP3/3P4/P2Q1P2/1P4PP/2R2RK1 b - - 0 24",
    "3r1k2/4npp1/1ppr3p/p6P/P2PPPP1/1NR5/5K2/2R5 w - - 0 1",
    "2q1rr1k/3bbnnp/p2p1pp1/2pPp3/PpP1P1P1/1P2BNNP/2BQ1PRK/7R b - - 0 1",
    "r1b2rk1/2q1b1pp/p2ppn2/1p6/3QP3/1BN1B3/PPP3PP/R4RK1 w - - 0 1",
    "2kr1bnr/pbpq4/2n1pp2/3p3p/3P1P1B/2N2N1Q/PPP3PP/2KR1B1R w - - 0 1",
    "r2q1rk1/4bppp/p2p4/2pP4/3pP3/3Q4/PP1B1PPP/R3R1K1 w - - 0 1",
    "r2q1rk1/1ppnbppp/p2p1nb1/3Pp3/2P1P1P1/2N2N1P/PPB1QP2/R1B2RK1 b - - 0 1",
    "r1bq1rk1/pp2ppbp/2np2p1/2n5/P3PP2/N1P2N2/1PB3PP/R1B1QRK1 b - - 0 1",
    "2r2rk1/1bqnbpp1/1p1ppn1p/pP6/N1P1P3/P2B1N1P/1B2QPP1/R2R2K1 b - - 0 1",
    // Tactics.
    "1k1r4/pp1b1R2/3q2pp/4p3/2B5/4Q3/PPP2B2/2K5 b - - 0 1",
    "2r3k1/1p2q1pp/2b1pr2/p1pp4/6Q1/1P1PP1R1/P1PN2PP/5RK1 w - - 0 1",
    "3rr3/2pq2pk/p2p1pnp/8/2QBPP2/1P6/P5PP/4RRK1 b - - 0 1",
    "3rn2k/ppb2rpp/2ppqp2/5N2/2P1P3/1P5Q/PB3PPP/3RR1K1 w - - 0 1",
    "r1bqkb1r/pppp1ppp/2n2n2/4p2Q/2B1P3/8/PPPP1PPP/RNB1K1NR w KQkq - 4 4",
    "6k1/5ppp/8/8/8/8/5PPP/3R2K1 w - - 0 1",
    "rnbq1k1r/pp1Pbppp/2p5/8/2B5/8/PPP1NnPP/RNBQK2R w KQ - 1 8",
    // In check.
    "r3k2r/Pppp1ppp/1b3nbN/nP6/BBP1P3/q4N2/Pp1P2PP/R2Q1RK1 w kq - 0 1",
    "rnbqkbnr/ppp2ppp/8/1B1pp3/4P3/8/PPPP1PPP/RNBQK1NR b KQkq - 1 3",
    "r1bqkb1r/pppp1Bpp/2n2n2/4p3/4P3/5N2/PPPP1PPP/RNBQK2R b KQkq - 0 4",
    // Endgames.
    "8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - - 0 1",
    "8/5pk1/6p1/3n4/8/4BKP1/5P2/8 w - - 0 45",
    "8/5pk1/6p1/8/8/5KP1/5P2/8 w - - 0 50",
    "8/8/8/4k3/8/8/4P3/4K3 w - - 0 1",
    "1K6/1P1k4/8/8/8/8/r7/2R5 w - - 0 1",
    "8/8/1p1k4/1P6/P2K4/8/8/8 w - - 0 1",
    "4b3/p3kp2/6p1/3pP2p/2pP1P2/4K1P1/P3N2P/8 w - - 0 1",
    "2r3k1/pppR1pp1/4p3/4P1P1/5P2/1P4K1/P1P5/8 w - - 0 1",
    "8/8/8/2k5/8/8/8/3QK3 w - - 0 1",
    "8/P7/8/8/8/8/7p/K6k w - - 0 1",
};
const int BENCH_POSITION_COUNT = int(sizeof BENCH_POSITIONS / sizeof BENCH_POSITIONS[0]);

namespace {

constexpr int16_t START_DEPTH_AVERAGE = 30;   // its start-up value with the start clocks

// What a bench changes besides the position and must give back: the go's limits, the speed
// estimate, the book switch, the depth statistics, the node count, the table size and the side
// the engine plays.
struct KeptSettings {
  search::Limits limits;
  int32_t npsEst;
  uint8_t npsMeasured;
  uint8_t ownBookActive;
  int16_t depthAverage[2];
  int8_t sideDepthRef[2];
  int64_t nodes;
  int32_t tableMegabytes;
  char gameMode;
};

KeptSettings keepSettings() {
  return KeptSettings{search::limits,
                      search::npsEst,
                      search::npsMeasured,
                      records::ownBookActive,
                      {search::depthAverage[0], search::depthAverage[1]},
                      {search::sideDepthRef[0], search::sideDepthRef[1]},
                      search::nodes,
                      int32_t(int64_t(hash::ttEntrySize) * hash::ttEntries / hash::MEGABYTE),
                      board::gameMode};
}

void giveBack(const KeptSettings& kept) {
  search::limits = kept.limits;
  search::npsEst = kept.npsEst;
  search::npsMeasured = kept.npsMeasured;
  std::memcpy(search::depthAverage, kept.depthAverage, sizeof search::depthAverage);
  std::memcpy(search::sideDepthRef, kept.sideDepthRef, sizeof search::sideDepthRef);
  search::nodes = kept.nodes;
  if (kept.tableMegabytes != BENCH_HASH_MB) hash::sizeHashTables(kept.tableMegabytes, HASH_PAWN_MB);
  records::ownBookActive = kept.ownBookActive;
  board::gameMode = kept.gameMode;
}

// Sets up the position as the GUI's position command does.
void setUpPosition(const std::string& arguments) {
  inputLine = "position " + arguments;
  dispatchLine(POLL_WAITING);
}

// Forgets everything an earlier search or game left that steers the next: what Clear Hash
// forgets, and the depth statistics and the node count too.
void forgetEarlierGames() {
  search::forgetEarlierSearches();
  search::depthAverage[0] = search::depthAverage[1] = START_DEPTH_AVERAGE;
  search::sideDepthRef[0] = search::sideDepthRef[1] = START_SIDE_DEPTH_REF;
  records::ownBookActive = 0;
  search::nodes = search::nodesAtStart = 0;
}

// Searches one bench position under the limits through the search driver; returns its nodes.
int64_t searchPosition(int index, const search::Limits& go) {
  const std::string fen = BENCH_POSITIONS[index];
  // The engine plays the side to move, as after a go; the set-up's evaluation leans on it.
  board::gameMode = fen.find(" b ") == std::string::npos ? board::MODE_ENGINE_WHITE : board::MODE_ENGINE_BLACK;
  setUpPosition("fen " + fen);
  forgetEarlierGames();
  search::limits = go;
  search::nodeLimit = search::nodeCap = search::NO_NODE_LIMIT;
  search::moveStart = search::timeStart = base::clock();
  search::hardDeadline = 0;
  search::searchDriver();
  const int64_t milliseconds = int64_t((base::clock() - search::moveStart) * base::MILLISECONDS_PER_SECOND);
  char line[96];
  std::snprintf(line, sizeof line, "bench position %d nodes %" PRId64 " time %" PRId64, index + 1, search::nodes,
                milliseconds);
  base::info(line);
  return search::nodes;
}

}  // namespace

uint8_t benchRunning = 0;

search::Limits benchLimits(int depth) {
  search::Limits go{};
  go.depthGiven = 1;
  go.depth = int8_t(std::clamp(depth, 1, int(search::levelMax)));
  return go;
}

int64_t runBench(const search::Limits& go) {
  benchRunning = 1;
  const KeptSettings kept = keepSettings();
  if (kept.tableMegabytes != BENCH_HASH_MB) hash::sizeHashTables(BENCH_HASH_MB, HASH_PAWN_MB);
  int64_t total = 0;
  const double start = base::clock();
  for (int i = 0; i < BENCH_POSITION_COUNT; ++i) total += searchPosition(i, go);
  const double elapsed = base::clock() - start;
  const int64_t speed = elapsed > 0 ? int64_t(double(total) / elapsed) : 0;
  char line[96];
  std::snprintf(line, sizeof line, "Bench: %" PRId64 " nodes %" PRId64 " nps\n", total, speed);
  base::writeOut(line);
  base::flushOut();
  giveBack(kept);
  benchRunning = 0;
  setUpPosition("startpos");
  return total;
}

}  // namespace uci
