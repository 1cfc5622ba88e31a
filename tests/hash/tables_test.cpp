// Sizing of both hash tables, and running on when the memory cannot be had.
#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <string>

#include "board/keys.h"
#include "hash/hash.h"
#include "support/capture.h"

namespace {

class HashSizing : public testing::Test {
 protected:
  void TearDown() override { hash::freeHashTables(); }

  static std::string size(int32_t ttMB, int32_t pawnMB) {
    return testing_support::captureStdout([=] { hash::sizeHashTables(ttMB, pawnMB); });
  }
};

struct SizeCase {
  int32_t ttMB;
  uint32_t ttEntries;
  const char* line;
};

TEST_F(HashSizing, PowerOfTwoRounding) {
  const SizeCase cases[] = {
      {1, 1u << 16, "info Taille des hash tables : 1\n"},
      {8, 1u << 19, "info Taille des hash tables : 8\n"},
      {100, 1u << 22, "info Taille des hash tables : 64\n"},
      {128, 1u << 23, "info Taille des hash tables : 128\n"},
  };
  for (const SizeCase& c : cases) {
    EXPECT_EQ(size(c.ttMB, 2), c.line) << c.ttMB << " MB";
    EXPECT_EQ(hash::ttEntries, c.ttEntries);
    EXPECT_EQ(hash::ttHalf, c.ttEntries / 2);
    EXPECT_EQ(hash::ttMask, c.ttEntries / 2 - 1);
    EXPECT_EQ(hash::hashEnabled, 1);
    ASSERT_NE(hash::ttTable, nullptr);
    // Zero-filled: the last entry of slot 2's half is empty too.
    EXPECT_EQ(hash::ttTable[c.ttEntries - 1].keyHigh, 0u);
    EXPECT_EQ(hash::pawnEntries, 131072u);
    EXPECT_EQ(hash::pawnHalf, 65536u);
    EXPECT_EQ(hash::pawnMask, 65535u);
    ASSERT_NE(hash::pawnTable, nullptr);
  }
}

TEST_F(HashSizing, PawnTableNeverBelowTwoEntries) {
  size(1, 0);
  EXPECT_EQ(hash::pawnEntries, 2u);
  EXPECT_EQ(hash::pawnMask, 0u);
  ASSERT_NE(hash::pawnTable, nullptr);
}

TEST_F(HashSizing, BelowOneMegabyteTurnsHashingOffAndKeepsTheTables) {
  size(8, 2);
  const hash::TtEntry* table = hash::ttTable;
  const hash::PawnEntry* pawns = hash::pawnTable;
  EXPECT_EQ(size(0, 2), "");
  EXPECT_EQ(hash::hashEnabled, 0);
  EXPECT_EQ(hash::ttEntries, 0u);
  EXPECT_EQ(hash::ttTable, table);
  EXPECT_EQ(hash::pawnTable, pawns);
  EXPECT_EQ(hash::pawnMask, 65535u);   // the kept pawn table stays usable
}

// Values the parser passes as read: no 16-bit wrap, no 32-bit overflow of megabytes * 2^20.
TEST_F(HashSizing, UnobtainableTranspositionTableLeavesHashingOff) {
  const std::string output = size(INT32_MAX, 2);
  EXPECT_EQ(output,
            "info string Table de transposition impossible \xE0 allouer (2147483647 Mo) : recherche sans table\n"
            "info Taille des hash tables : 0\n");
  EXPECT_EQ(hash::hashEnabled, 0);
  EXPECT_EQ(hash::ttTable, nullptr);
  EXPECT_EQ(hash::ttEntries, 0u);
  EXPECT_EQ(hash::ttMask, 0u);
  EXPECT_NE(hash::pawnTable, nullptr);
  EXPECT_EQ(board::pieceKeys[0], 0x643adb71695172ecULL);   // the pawn keys are still wanted
}

// The new tables are had before the old ones go: a size the machine cannot give leaves the
// tables in use as they were, entries and all.
TEST_F(HashSizing, AnUnobtainableResizeKeepsTheTablesInUse) {
  size(8, 2);
  hash::TtEntry* table = hash::ttTable;
  hash::PawnEntry* pawns = hash::pawnTable;
  table[5].keyHigh = 77;
  EXPECT_EQ(size(INT32_MAX, 2),
            "info string Table de transposition impossible \xE0 allouer (2147483647 Mo) : table pr\xE9"
            "c\xE9" "dente conserv\xE9" "e\n"
            "info Taille des hash tables : 8\n");
  EXPECT_EQ(hash::ttTable, table);
  EXPECT_EQ(hash::ttTable[5].keyHigh, 77u);
  EXPECT_EQ(hash::ttEntries, 1u << 19);
  EXPECT_EQ(hash::ttMask, (1u << 18) - 1);
  EXPECT_EQ(hash::hashEnabled, 1);
  EXPECT_NE(hash::pawnTable, nullptr) << "the pawn table of the same size is had anew";

  pawns = hash::pawnTable;
  EXPECT_EQ(size(8, INT32_MAX),
            "info string Table des pions impossible \xE0 allouer (2147483647 Mo) : table pr\xE9"
            "c\xE9" "dente conserv\xE9" "e\n"
            "info Taille des hash tables : 8\n");
  EXPECT_EQ(hash::pawnTable, pawns);
  EXPECT_EQ(hash::pawnEntries, 131072u);
  EXPECT_EQ(hash::pawnMask, 65535u);
}

TEST_F(HashSizing, UnobtainablePawnTableLeavesItNull) {
  const std::string output = size(8, INT32_MAX);
  EXPECT_EQ(output,
            "info string Table des pions impossible \xE0 allouer (2147483647 Mo) : structure recalcul\xE9"
            "e \xE0 chaque appel\n"
            "info Taille des hash tables : 8\n");
  EXPECT_EQ(hash::pawnTable, nullptr);
  EXPECT_EQ(hash::pawnEntries, 0u);
  EXPECT_EQ(hash::hashEnabled, 1);
}

TEST_F(HashSizing, FreeingTurnsHashingOff) {
  size(8, 2);
  hash::freeHashTables();
  EXPECT_EQ(hash::hashEnabled, 0);
  EXPECT_EQ(hash::ttTable, nullptr);
  EXPECT_EQ(hash::pawnTable, nullptr);
  hash::freeHashTables();   // a second release is harmless
}

}  // namespace
