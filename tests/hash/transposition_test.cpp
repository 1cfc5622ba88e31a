// Transposition table: the two-slot replacement, the stored moves and the depth rules of probes.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "hash/hash.h"
#include "search/state.h"
#include "support/capture.h"

namespace {

constexpr uint32_t SHARED_LOW = 0x00012345;   // one slot 1 for every crafted key below

constexpr uint64_t keyWithHigh(uint32_t high) { return uint64_t(high) << 32 | SHARED_LOW; }

constexpr uint64_t KEY_A = keyWithHigh(0xA);
constexpr uint64_t KEY_B = keyWithHigh(0xB);
constexpr uint64_t KEY_C = keyWithHigh(0xC);

// Stands in for the move table so that stored moves can be told apart by address.
class Transposition : public testing::Test {
 protected:
  void SetUp() override {
    testing_support::captureStdout([] { hash::sizeHashTables(1, 1); });
    savedTable = board::moveTable;
    savedPly = board::searchPly;
    records.assign(board::MOVE_TABLE_CAPACITY, board::MoveRecord{});
    for (board::MoveRecord& record : records) record.from = board::FIRST_SQUARE;
    board::moveTable = records.data();
    board::searchPly = 1;
    hash::ttStores = hash::ttDisplaced = 0;   // the root search resets them per iteration
  }

  void TearDown() override {
    board::moveTable = savedTable;
    board::searchPly = savedPly;
    hash::freeHashTables();
  }

  board::MoveEntry entryFor(int index, uint8_t kind = 0) {
    return board::MoveEntry{kind, 0, 0, board::NO_SLOT, &records[index]};
  }

  // Stores a non-absolute exact entry of the given score with the move at the index.
  void store(uint64_t key, int32_t score, int index = 0) {
    hash::ttStore(key, score, 5, 0, 0, hash::BOUND_EXACT, entryFor(index));
  }

  // Probes at any depth and returns the score found, or 0 on a miss.
  int32_t scoreOf(uint64_t key) {
    return hash::ttProbe(key, 0, 1) == hash::TT_MISS ? 0 : hash::ttScore;
  }

  std::vector<board::MoveRecord> records;
  board::MoveRecord* savedTable = nullptr;
  int8_t savedPly = 0;
};

TEST_F(Transposition, SecondPositionPushesTheFirstToSlotTwoAndAThirdLosesIt) {
  store(KEY_A, 100, 1);
  store(KEY_B, 200, 2);
  EXPECT_EQ(scoreOf(KEY_A), 100);
  EXPECT_EQ(hash::ttMove, &records[1]);
  EXPECT_EQ(scoreOf(KEY_B), 200);
  EXPECT_EQ(hash::ttSlots(SHARED_LOW)[0].keyHigh, 0xBu);
  EXPECT_EQ(hash::ttSlots(SHARED_LOW)[hash::SLOT_2].keyHigh, 0xAu);

  store(KEY_C, 300, 3);
  EXPECT_EQ(hash::ttProbe(KEY_A, 0, 1), hash::TT_MISS);
  EXPECT_EQ(scoreOf(KEY_B), 200);
  EXPECT_EQ(scoreOf(KEY_C), 300);
  EXPECT_EQ(hash::ttStores, 3u);
  EXPECT_EQ(hash::ttDisplaced, 2u);
}

TEST_F(Transposition, SamePositionOverwritesSlotOneWithoutDisplacing) {
  store(KEY_A, 100, 1);
  store(KEY_B, 200, 2);
  hash::ttStore(KEY_B, 250, 2, 0, 0, hash::BOUND_LOWER, entryFor(4));   // shallower, still replaces
  EXPECT_EQ(scoreOf(KEY_B), 250);
  EXPECT_EQ(hash::ttMove, &records[4]);
  EXPECT_EQ(hash::ttDepthLeft, 1);
  EXPECT_EQ(scoreOf(KEY_A), 100);   // slot 2 untouched
  EXPECT_EQ(hash::ttDisplaced, 1u);
}

// Emptying the table starts a new era: nothing stored before it is found, and a store into a
// slot pair of the earlier era pushes nothing into slot 2.
TEST_F(Transposition, ClearingForgetsEveryEntryAndTheNextStoreDisplacesNothing) {
  store(KEY_A, 100, 1);
  store(KEY_B, 200, 2);
  hash::clearHashTables();
  EXPECT_EQ(hash::ttProbe(KEY_A, 0, 1), hash::TT_MISS);
  EXPECT_EQ(hash::ttProbe(KEY_B, 0, 1), hash::TT_MISS);
  store(KEY_C, 300, 3);
  EXPECT_EQ(scoreOf(KEY_C), 300);
  EXPECT_EQ(hash::ttProbe(KEY_B, 0, 1), hash::TT_MISS);
  EXPECT_EQ(hash::ttDisplaced, 1u);   // B pushing A, before the clear
}

// An era count that comes round would bring back the entries of its first pass: they are zeroed.
TEST_F(Transposition, WhenTheEraCountComesRoundTheEntriesAreZeroed) {
  store(KEY_A, 100);
  const uint16_t storedEra = hash::ttEra;
  hash::ttEra = UINT16_MAX;   // as after the clears up to the last era
  hash::clearHashTables();
  EXPECT_EQ(hash::ttEra, 0u);
  EXPECT_EQ(hash::ttSlots(SHARED_LOW)[0].keyHigh, 0u);
  hash::ttEra = storedEra;    // as after the clears on to the era of the entry
  EXPECT_EQ(hash::ttProbe(KEY_A, 0, 1), hash::TT_MISS);
}

// Every pair of the table holds what is stored into it: stores spread over the whole table, in its
// first and last pairs and around a 64-pair boundary, are found, after a resize as before it, and a
// clear forgets them until they are stored again.
TEST_F(Transposition, StoresAcrossTheTableAreFoundUntilTheNextClear) {
  for (const int32_t megabytes : {1, 2}) {
    testing_support::captureStdout([&] { hash::sizeHashTables(megabytes, 1); });
    const uint32_t last = hash::ttMask;
    const uint32_t pairs[] = {0, 62, 63, 64, 65, last / 2, last - 1, last};
    const auto keyOf = [](uint32_t pair) { return uint64_t(pair + 1) << 32 | pair; };
    for (const uint32_t pair : pairs) store(keyOf(pair), int32_t(pair) + 1);
    for (const uint32_t pair : pairs) EXPECT_EQ(scoreOf(keyOf(pair)), int32_t(pair) + 1) << megabytes << " MB, pair " << pair;
    hash::clearHashTables();
    for (const uint32_t pair : pairs) EXPECT_EQ(hash::ttProbe(keyOf(pair), 0, 1), hash::TT_MISS) << pair;
    store(keyOf(last), 7);
    EXPECT_EQ(scoreOf(keyOf(last)), 7);
  }
}

TEST_F(Transposition, ZeroScoreIsNeverStored) {
  store(KEY_A, 100);
  store(KEY_A, 0);
  store(KEY_B, 0);
  EXPECT_EQ(hash::ttStores, 1u);
  EXPECT_EQ(hash::ttDisplaced, 0u);
  EXPECT_EQ(scoreOf(KEY_A), 100);
  EXPECT_EQ(hash::ttProbe(KEY_B, 0, 1), hash::TT_MISS);
}

// A key whose high half is 0 looks like an empty entry: it is neither stored nor found.
TEST_F(Transposition, KeyWithZeroHighHalfNeverMatchesAnEmptyEntry) {
  hash::ttScore = 77;
  EXPECT_EQ(hash::ttProbe(keyWithHigh(0), 0, 1), hash::TT_MISS);
  EXPECT_EQ(hash::ttScore, 77);
  store(keyWithHigh(0), 100);
  EXPECT_EQ(hash::ttStores, 0u);
}

TEST_F(Transposition, StoredMoveIsDroppedWhereNoMoveCanBeReplayed) {
  struct MoveCase {
    const char* what;
    uint8_t kind;
    int8_t ply;
    bool kept;
  };
  const MoveCase cases[] = {
      {"ordinary move", 0, 1, true},          {"played move", board::KIND_PLAYED, 1, true},
      {"ply 38", 0, 38, true},                {"ply 39", 0, 39, false},
      {"list end", board::KIND_LIST_END, 1, false}, {"above list end", 120, 1, false},
      {"null move", board::KIND_NULL_MOVE, 1, false}, {"null threat", board::KIND_NULL_THREAT, 1, false},
  };
  for (const MoveCase& c : cases) {
    board::searchPly = c.ply;
    hash::ttStore(KEY_A, 100, 1, 1, 0, hash::BOUND_EXACT, entryFor(7, c.kind));
    hash::ttProbe(KEY_A, 0, 1);
    EXPECT_EQ(hash::ttMove, c.kept ? &records[7] : nullptr) << c.what;
  }

  board::searchPly = 1;
  board::MoveRecord outside{};
  outside.from = board::FIRST_SQUARE;
  records[9].from = 0;   // zeroed like the empty move record
  const board::MoveEntry dropped[] = {
      {0, 0, 0, board::NO_SLOT, &outside}, {0, 0, 0, board::NO_SLOT, &records[9]}, {0, 0, 0, board::NO_SLOT, nullptr}};
  for (const board::MoveEntry& entry : dropped) {
    hash::ttStore(KEY_A, 100, 1, 1, 0, hash::BOUND_EXACT, entry);
    EXPECT_EQ(hash::ttProbe(KEY_A, 0, 1), hash::TT_EXACT);
    EXPECT_EQ(hash::ttMove, nullptr);
  }
}

TEST_F(Transposition, ProbeMissKeepsTheLastResultsButClearsTheMove) {
  store(KEY_A, 100, 3);
  hash::ttProbe(KEY_A, 0, 1);
  EXPECT_EQ(hash::ttProbe(KEY_B, 0, 1), hash::TT_MISS);
  EXPECT_EQ(hash::ttMove, nullptr);
  EXPECT_EQ(hash::ttScore, 100);
  EXPECT_EQ(hash::ttBound, hash::BOUND_EXACT);
}

// One entry stored at storePly, probed at probePly: what ttProbe answers and leaves in ttBound.
struct DepthCase {
  const char* what;
  int8_t storePly, storeDepth;
  uint8_t absolute, aux, bound;
  int8_t probePly, probeDepth;
  uint8_t anyDepth;
  uint8_t result, ttBound;
  int8_t depthLeft;
};

constexpr uint8_t EXACT = hash::BOUND_EXACT, UPPER = hash::BOUND_UPPER, LOWER = hash::BOUND_LOWER;
constexpr uint8_t REFUSED = hash::BOUND_REFUSED;

const DepthCase DEPTH_CASES[] = {
    // Stored with 4 plies left; asked for 4, 3 and 5 plies left.
    {"exact, as deep as asked", 1, 5, 0, 0, EXACT, 1, 5, 0, hash::TT_EXACT, EXACT, 4},
    {"exact, deeper than asked", 1, 5, 0, 0, EXACT, 2, 5, 0, hash::TT_EXACT, EXACT, 4},
    {"exact, shallower than asked", 1, 5, 0, 0, EXACT, 1, 6, 0, hash::TT_SHALLOW, EXACT, 4},
    {"lower bound, deep enough", 1, 5, 0, 0, LOWER, 1, 5, 0, hash::TT_BOUND, LOWER, 4},
    {"upper bound, deep enough", 1, 5, 0, 0, UPPER, 1, 4, 0, hash::TT_BOUND, UPPER, 4},
    {"lower bound, shallow", 1, 5, 0, 0, LOWER, 1, 6, 0, hash::TT_SHALLOW, LOWER, 4},
    // Stored at ply 3 for depth 5 (2 left), probed at ply 1 for depth 3 (2 left).
    {"same remaining depth, other ply", 3, 5, 0, 0, EXACT, 1, 3, 0, hash::TT_EXACT, EXACT, 2},
    {"ply beyond the depth", 1, 5, 0, 0, EXACT, 3, 2, 0, hash::TT_MISS, REFUSED, 4},
    {"depth 0 counts as 1", 1, 5, 0, 0, EXACT, 2, 0, 0, hash::TT_MISS, REFUSED, 4},
    // At the horizon ply only absolute entries from null-move lines are refused.
    {"horizon, plain entry", 1, 5, 0, 0, EXACT, 4, 4, 0, hash::TT_EXACT, EXACT, 4},
    {"horizon, absolute", 1, 5, 1, 0, LOWER, 4, 4, 0, hash::TT_BOUND, LOWER, -1},
    {"horizon, absolute aux 1", 1, 5, 1, 1, EXACT, 4, 4, 0, hash::TT_MISS, REFUSED, -1},
    {"horizon, absolute aux 2", 1, 5, 1, 2, EXACT, 4, 4, 0, hash::TT_MISS, REFUSED, -1},
    {"horizon via depth 0", 1, 5, 1, 0, EXACT, 1, 0, 0, hash::TT_EXACT, EXACT, -1},
    // Above the horizon only plain entries serve.
    {"above horizon, absolute", 1, 5, 1, 0, EXACT, 1, 4, 0, hash::TT_MISS, REFUSED, -1},
    {"above horizon, aux 1", 1, 5, 0, 1, EXACT, 1, 4, 0, hash::TT_MISS, REFUSED, 4},
    // Any depth: the interior search takes whatever is there.
    {"any depth, absolute aux 2", 1, 0, 1, 2, EXACT, 5, 0, 1, hash::TT_EXACT, EXACT, -1},
    {"any depth, shallow bound", 1, 2, 0, 0, UPPER, 1, 9, 1, hash::TT_BOUND, UPPER, 1},
    {"any depth, past the depth", 1, 5, 0, 1, LOWER, 7, 2, 1, hash::TT_BOUND, LOWER, 4},
};

TEST_F(Transposition, DepthRulesOfProbes) {
  for (const DepthCase& c : DEPTH_CASES) {
    board::searchPly = c.storePly;
    hash::ttStore(KEY_A, 555, c.storeDepth, c.absolute, c.aux, c.bound, entryFor(5));
    board::searchPly = c.probePly;
    hash::ttMove = nullptr;
    EXPECT_EQ(hash::ttProbe(KEY_A, c.probeDepth, c.anyDepth), c.result) << c.what;
    EXPECT_EQ(hash::ttBound, c.ttBound) << c.what;
    EXPECT_EQ(hash::ttDepthLeft, c.depthLeft) << c.what;
    EXPECT_EQ(hash::ttScore, 555) << c.what;
    EXPECT_EQ(hash::ttMove, &records[5]) << c.what;   // delivered even when shallow or refused
  }
}

TEST_F(Transposition, HashingOffSkipsStoresAndMisses) {
  store(KEY_A, 100);
  hash::hashEnabled = 0;
  store(KEY_B, 100);
  EXPECT_EQ(hash::ttStores, 1u);
  EXPECT_EQ(hash::ttProbe(KEY_A, 0, 1), hash::TT_MISS);
  EXPECT_EQ(hash::positionKey(search::nullMode), 0u);
}

}  // namespace
