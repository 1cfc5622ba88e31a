// The key generator and the key tables drawn from it.
#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <cstring>
#include <set>
#include <vector>

#include "board/keys.h"
#include "hash/hash.h"
#include "support/capture.h"

namespace {

constexpr double MODULUS = 2147483647.0;

// The first outputs after seeding with the key seed, from a plain a * s mod (2^31 - 1)
// computation independent of Schrage's factorisation. The first step after the restart turns
// 1712913483 into 16807 * 116418 - 2836 * 13405 = 1918620746; 40 steps fill the shuffle table,
// and the first call hands out the shuffled entry, not the newest seed.
struct Draw {
  int32_t output;       // y: the value times 2^31 - 1
  int32_t seedAfter;
};
constexpr Draw FIRST_DRAWS[] = {
    {1978604686, 2083594722}, {624683807, 2108144672}, {862199723, 254810451},
    {668032545, 516857839},   {254810451, 258347958},
};

TEST(Generator, FirstValuesFromTheKeySeed) {
  int32_t seed = board::KEY_SEED;
  for (const Draw& draw : FIRST_DRAWS) {
    EXPECT_DOUBLE_EQ(board::uniformRandom(seed), draw.output / MODULUS);
    EXPECT_EQ(seed, draw.seedAfter);
  }
}

std::vector<double> stream(int32_t seed, int count) {
  std::vector<double> values;
  for (int i = 0; i < count; ++i) values.push_back(board::uniformRandom(seed));
  return values;
}

TEST(Generator, NegativeSeedRestartsWhateverCameBefore) {
  const std::vector<double> first = stream(board::KEY_SEED, 50);
  stream(12345, 7);   // leaves the shuffle table in another state
  EXPECT_EQ(stream(board::KEY_SEED, 50), first);
}

// Seeds that cannot be negated into 1..2^31-2 restart from 1, as seed -1 does; the modulus
// itself would otherwise freeze the generator at 0, and INT32_MIN has no negation.
TEST(Generator, UnusableSeedsRestartFromOne) {
  const std::vector<double> fromOne = stream(-1, 40);
  for (int32_t seed : {0, INT32_MIN, -INT32_MAX}) {
    EXPECT_EQ(stream(seed, 40), fromOne) << "seed " << seed;
  }
  EXPECT_GT(std::set<double>(fromOne.begin(), fromOne.end()).size(), 35u);
}

TEST(Generator, RandomBitSplitsAtOneHalf) {
  const std::vector<double> values = stream(board::KEY_SEED, 2000);
  int32_t seed = board::KEY_SEED;
  int ones = 0;
  for (double value : values) {
    const int bit = board::randomBit(seed);
    EXPECT_EQ(bit, value > 0.5 ? 1 : 0);
    ones += bit;
  }
  EXPECT_NEAR(ones, 1000, 100);
}

// Pinned keys: a change in the draw order, the bit order or the side-key interleaving moves them.
TEST(Keys, PinnedValues) {
  board::generateKeys();
  EXPECT_EQ(board::pieceKeys[0], 0x643adb71695172ecULL);
  EXPECT_EQ(board::pieceKeys[12 * 64 - 1], 0xb013c4ca9b7053c7ULL);
  EXPECT_EQ(board::sideKeys[board::WHITE], 0x5d3c18c33f13cd00ULL);
  EXPECT_EQ(board::sideKeys[board::BLACK], 0xd0f67336e0669523ULL);
  EXPECT_EQ(board::castleKeys[0], 0xfd134c03133f7fc0ULL);
  EXPECT_EQ(board::epKeys[0], 0x085e65966d258cd5ULL);
  EXPECT_EQ(board::nullKeys[0], 0xb67520bc6084b55cULL);
  EXPECT_EQ(board::pawnKeys[0], 0x51e8ca28d33cdf4dULL);
  EXPECT_EQ(board::pawnCastleKeys[0], 0x51e318675b305747ULL);
  EXPECT_EQ(board::pawnQueenKeys[0], 0x62d8c85d04633cffULL);
  EXPECT_EQ(board::pawnPhaseKeys[3], 0x0970f48a8917f410ULL);
}

std::vector<uint64_t> allKeys() {
  std::vector<uint64_t> keys;
  auto add = [&keys](const uint64_t* table, size_t count) { keys.insert(keys.end(), table, table + count); };
  add(board::pieceKeys, std::size(board::pieceKeys));
  add(board::sideKeys, std::size(board::sideKeys));
  add(board::castleKeys, std::size(board::castleKeys));
  add(board::epKeys, std::size(board::epKeys));
  add(board::nullKeys, std::size(board::nullKeys));
  add(board::pawnKeys, std::size(board::pawnKeys));
  add(board::pawnCastleKeys, std::size(board::pawnCastleKeys));
  add(board::pawnQueenKeys, std::size(board::pawnQueenKeys));
  add(board::pawnPhaseKeys, std::size(board::pawnPhaseKeys));
  return keys;
}

TEST(Keys, AllDistinctAndNonZero) {
  board::generateKeys();
  const std::vector<uint64_t> keys = allKeys();
  const std::set<uint64_t> distinct(keys.begin(), keys.end());
  EXPECT_EQ(distinct.size(), keys.size());
  EXPECT_EQ(distinct.count(0), 0u);
}

TEST(Keys, SameAfterEveryResize) {
  testing_support::captureStdout([] { hash::sizeHashTables(8, 2); });
  const std::vector<uint64_t> first = allKeys();
  int32_t seed = -99;   // disturbs the generator between the sizings
  board::uniformRandom(seed);
  for (int32_t megabytes : {1, 16, 0, 8}) {
    testing_support::captureStdout([megabytes] { hash::sizeHashTables(megabytes, 2); });
    EXPECT_EQ(allKeys(), first) << "after sizing to " << megabytes << " MB";
  }
  hash::freeHashTables();
}

}  // namespace
