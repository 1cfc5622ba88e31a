// Mate scores in the transposition table keep their distance to the mate when the position is
// found again at another ply; other scores come back as stored.
#include <gtest/gtest.h>

#include <cstdint>

#include "hash/hash.h"
#include "support/capture.h"

namespace {

constexpr uint64_t KEY = uint64_t(0x5A5A5A5A) << 32 | 0x00012345;
constexpr int32_t MATE = 999001;   // a side mated at ply p scores p - MATE

class MateDistance : public testing::Test {
 protected:
  void SetUp() override {
    testing_support::captureStdout([] { hash::sizeHashTables(1, 1); });
    savedPly = board::searchPly;
  }
  void TearDown() override {
    board::searchPly = savedPly;
    hash::freeHashTables();
  }

  // Stores the score at one ply and returns what a probe finds at another.
  int32_t foundAt(int32_t score, int8_t storePly, int8_t probePly) {
    board::searchPly = storePly;
    const board::MoveEntry none{board::KIND_LIST_END, 0, 0, board::NO_SLOT, nullptr};
    hash::ttStore(KEY, score, 0, 1, 0, hash::BOUND_EXACT, none);
    board::searchPly = probePly;
    EXPECT_NE(hash::ttProbe(KEY, 0, 2), hash::TT_MISS);
    return hash::ttScore;
  }

  int8_t savedPly = 0;
};

TEST_F(MateDistance, MateScoresMoveWithThePlyAndOthersStay) {
  // Stored at ply 3 for a mate at ply 6 (three plies on), found at ply 5: the mate is at ply 8.
  EXPECT_EQ(foundAt(MATE - 6, 3, 5), MATE - 8);
  EXPECT_EQ(foundAt(6 - MATE, 3, 5), 8 - MATE);
  // Found at a shallower ply the mate comes nearer.
  EXPECT_EQ(foundAt(MATE - 6, 3, 1), MATE - 4);
  // At the same ply nothing changes; nor does a score that is not a mate.
  EXPECT_EQ(foundAt(MATE - 6, 3, 3), MATE - 6);
  EXPECT_EQ(foundAt(123456, 3, 7), 123456);
  EXPECT_EQ(foundAt(-900000, 3, 7), -900000);
}

}  // namespace
