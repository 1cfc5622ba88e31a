// Pawn-structure codes and scores on positions that show them, and the two-slot pawn table.
#include <gtest/gtest.h>

#include <vector>

#include "board/keys.h"
#include "eval/pawns.h"
#include "position_fixture.h"

namespace {

using eval_test::root;
using eval_test::setPosition;

constexpr int WHITE = board::WHITE;
constexpr int BLACK = board::BLACK;

TEST(PawnStructure, StartPositionHasCodeSixEverywhereAndScoresZero) {
  setPosition("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -");
  for (int side : {BLACK, WHITE}) {
    for (int f = 1; f <= 8; ++f) EXPECT_EQ(eval::fileInfo[side][f].code, 6) << side << f;
  }
  EXPECT_EQ(root().pawnScore, 0);
  EXPECT_EQ(root().passedCount[WHITE], 0);
  EXPECT_EQ(root().openFileMask[WHITE], 0);
}

struct PawnCase {
  const char* what;
  const char* fen;
  int8_t phase;
  int side;
  int file;
  uint8_t code;
  int32_t score;   // computed by hand, parts in the comment
};

// Every total is worked out term by term; the code is the one of side and file.
const std::vector<PawnCase> PAWN_CASES = {
    // passed 0 + 2500, island -1000, centre e +1000, Black half-open e -500.
    {"passed pawn e5, phase 1", "4k3/8/8/4P3/8/8/8/4K3 w - -", 1, WHITE, 5, 16, 2000},
    // passed 1000 * 5, island -1000, centre +1000, half-open -500, quiet e -60; storms cancel.
    {"passed pawn e5, phase 0", "4k3/8/8/4P3/8/8/8/4K3 w - -", 0, WHITE, 5, 16, 4440},
    // passed (3000 + 2100 + 2000) * 2 / 3 = 4733, islands -3000, centre c +300 and e +1000,
    // three half-open files for Black -1500.
    {"three passed pawns", "4k3/8/8/8/P1P1P3/8/8/4K3 w - -", 1, WHITE, 3, 16, 1533},
    // passed h3 1000 + 1500, doubled -3000 and unsupported -500, island -1000, half-open -500.
    {"doubled rook pawns", "4k3/8/8/8/8/7P/7P/4K3 w - -", 1, WHITE, 8, 16, -2500},
    // both a4 and b6 have their stop squares attacked (-5000 each), the half-open files cancel.
    {"attacked stop square", "4k3/8/1p6/8/P7/8/8/4K3 w - -", 1, WHITE, 1, 15, 0},
    // passed (2000 + 1100 + 1000 + 1600) * 2 / 4 = 2850, four islands -4000, half-open -2000.
    {"four islands", "4k3/8/8/8/8/8/P1P1P1P1/4K3 w - -", 1, WHITE, 7, 16, -3150},
    // d3 rammed and defended by c2 (0); c2's stop square is attacked by d4 (-5000); d4 rammed,
    // unsupported, on Black's fifth rank (+700 for White); Black's half-open c-file (-500).
    {"rammed and defended", "4k3/8/8/8/3p4/3P4/2P5/4K3 w - -", 1, WHITE, 4, 2, -4800},
};

void PrintTo(const PawnCase& c, std::ostream* out) { *out << c.what; }

class PawnCodes : public ::testing::TestWithParam<PawnCase> {};

TEST_P(PawnCodes, CodeAndScore) {
  const PawnCase& c = GetParam();
  setPosition(c.fen);
  root().phase = c.phase;
  eval::evaluatePawns(root());
  EXPECT_EQ(eval::fileInfo[c.side][c.file].code, c.code);
  EXPECT_EQ(root().pawnScore, c.score);
}

std::string caseName(const ::testing::TestParamInfo<PawnCase>& info) {
  std::string name = info.param.what;
  for (char& c : name) {
    if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
  }
  return name;
}

INSTANTIATE_TEST_SUITE_P(Positions, PawnCodes, ::testing::ValuesIn(PAWN_CASES), caseName);

// Every code of a front pawn, each shown by the fewest pawns that give it; the black cases check
// the mirrored view of the board.
struct FileCode {
  int side;
  int file;
  uint8_t code;
};

struct CodeCase {
  const char* fen;
  std::vector<FileCode> codes;
};

const std::vector<CodeCase> CODE_CASES = {
    {"7k/8/8/8/PP6/8/8/K7 w - -", {{WHITE, 1, eval::CODE_PASSED_CONNECTED}, {WHITE, 2, eval::CODE_PASSED_CONNECTED}}},
    {"7k/8/8/8/2P5/3P4/8/K7 w - -", {{WHITE, 3, eval::CODE_PASSED_DEFENDED}, {WHITE, 4, eval::CODE_PASSED}}},
    {"7k/8/8/3P4/8/2P1P3/8/K7 w - -", {{WHITE, 4, eval::CODE_PASSED_SUPPORTABLE}, {WHITE, 3, eval::CODE_PASSED}}},
    // f6 is ahead of e4 on a neighbour file; e4 stands on f6's stop-attack rank.
    {"7k/8/5p2/8/4P3/3P4/8/K7 w - -", {{WHITE, 5, eval::CODE_DEFENDED}, {BLACK, 6, eval::CODE_STOP_ATTACKED}}},
    {"7k/8/5p2/8/3PP3/8/8/K7 w - -", {{WHITE, 5, eval::CODE_BESIDE}, {WHITE, 4, eval::CODE_PASSED}}},
    {"7k/8/5p2/8/4P3/8/3P4/K7 w - -", {{WHITE, 5, eval::CODE_SUPPORTABLE}}},
    {"7k/8/5p2/8/8/4P3/8/K7 w - -", {{WHITE, 5, eval::CODE_BACKWARD}, {BLACK, 6, eval::CODE_BACKWARD}}},
    {"7k/8/4p3/8/4P3/3P4/8/K7 w - -",
     {{WHITE, 5, eval::CODE_CONTESTED_DEFENDED}, {BLACK, 5, eval::CODE_CONTESTED_ADVANCED}, {WHITE, 4, eval::CODE_BACKWARD}}},
    {"7k/8/4p3/8/4P3/8/3P4/K7 w - -", {{WHITE, 5, eval::CODE_CONTESTED_SUPPORTABLE}}},
    {"7k/8/4p3/8/8/8/4P3/K7 w - -", {{WHITE, 5, eval::CODE_CONTESTED_BACK}, {WHITE, 4, eval::CODE_OPEN}}},
    {"7k/8/8/4p3/4P3/8/3P4/K7 w - -",
     {{WHITE, 5, eval::CODE_RAMMED_SUPPORTED}, {BLACK, 5, eval::CODE_RAMMED_ADVANCED}, {BLACK, 4, eval::CODE_HALF_OPEN}}},
    {"7k/8/8/8/4p3/4P3/8/K7 w - -", {{WHITE, 5, eval::CODE_RAMMED_BACK}, {BLACK, 5, eval::CODE_RAMMED_ADVANCED}}},
};

TEST(PawnStructure, EachCodeOnThePositionThatShowsIt) {
  for (const CodeCase& c : CODE_CASES) {
    setPosition(c.fen);
    eval::evaluatePawns(root());
    for (const FileCode& f : c.codes) {
      EXPECT_EQ(eval::fileInfo[f.side][f.file].code, f.code) << c.fen << " side " << f.side << " file " << f.file;
    }
  }
}

TEST(PawnStructure, OpenFilesAndPassedCountsReachTheRecord) {
  setPosition("4k3/p7/8/8/8/8/2P4P/4K3 w - -");
  // Files b, d, e, f and g hold no pawn; all three pawns are passed.
  EXPECT_EQ(root().openFileMask[WHITE], 0x7A);
  EXPECT_EQ(root().openFileMask[BLACK], 0x7A);
  EXPECT_EQ(root().passedCount[WHITE], 2);
  EXPECT_EQ(root().passedCount[BLACK], 1);
}

// Puts a table in place of the engine's for one test and gives the engine's back afterwards.
class TableSwap {
 public:
  TableSwap(hash::PawnEntry* entries, uint32_t count)
      : table(hash::pawnTable), size(hash::pawnEntries), half(hash::pawnHalf), mask(hash::pawnMask) {
    hash::pawnTable = entries;
    hash::pawnEntries = count;
    hash::pawnHalf = count / 2;
    hash::pawnMask = count / 2 - 1;
  }
  ~TableSwap() {
    hash::pawnTable = table;
    hash::pawnEntries = size;
    hash::pawnHalf = half;
    hash::pawnMask = mask;
  }

 private:
  hash::PawnEntry* table;
  uint32_t size, half, mask;
};

// A small pawn table of the test's own, with the engine's keys.
class PawnTable : public ::testing::Test {
 protected:
  static constexpr uint32_t ENTRIES = 8;
  hash::PawnEntry entries[ENTRIES] = {};
  TableSwap swap{entries, ENTRIES};

  void SetUp() override {
    board::generateKeys();
    hash::pawnStores = hash::pawnDisplaced = 0;
  }
  static uint64_t key(uint32_t high, uint32_t low) { return (uint64_t(high) << 32) | low; }
  static void storeScore(uint64_t k, int32_t score) {
    root().pawnScore = score;
    eval::pawnStore(k);
  }
};

TEST_F(PawnTable, SecondSlotKeepsTheDisplacedEntryUntilAThirdArrives) {
  setPosition("4k3/8/8/8/8/8/8/4K3 w - -");
  const uint64_t a = key(1, 2), b = key(2, 2), c = key(3, 2);
  storeScore(a, 111);
  storeScore(b, 222);
  EXPECT_EQ(hash::pawnDisplaced, 1u);
  ASSERT_TRUE(eval::pawnProbe(a));
  EXPECT_EQ(root().pawnScore, 111);
  ASSERT_TRUE(eval::pawnProbe(b));
  EXPECT_EQ(root().pawnScore, 222);
  storeScore(c, 333);
  EXPECT_FALSE(eval::pawnProbe(a));
  EXPECT_TRUE(eval::pawnProbe(b));
  EXPECT_TRUE(eval::pawnProbe(c));
  EXPECT_EQ(hash::pawnStores, 3u);
}

// Emptying the tables starts a new era: an entry stored before is neither found nor pushed to
// slot 2, and when the era count comes round the entries are zeroed instead.
TEST_F(PawnTable, ClearingForgetsEveryEntryAndTheEraCountComingRoundZeroesThem) {
  setPosition("4k3/8/8/8/8/8/8/4K3 w - -");
  const uint64_t a = key(1, 2), b = key(2, 2);
  storeScore(a, 111);
  hash::clearHashTables();
  EXPECT_FALSE(eval::pawnProbe(a));
  storeScore(b, 222);
  EXPECT_EQ(hash::pawnDisplaced, 0u);
  const uint8_t storedEra = hash::pawnEra;
  hash::pawnEra = UINT8_MAX;   // as after the clears up to the last era
  hash::clearHashTables();
  EXPECT_EQ(hash::pawnEra, 0u);
  EXPECT_EQ(hash::pawnSlots(b)->keyHigh, 0u);
  hash::pawnEra = storedEra;   // as after the clears on to the era of the entry
  EXPECT_FALSE(eval::pawnProbe(b));
}

TEST_F(PawnTable, KeyWithZeroHighHalfIsNeverFoundInAnEmptyTable) {
  setPosition("4k3/8/8/8/8/8/8/4K3 w - -");
  EXPECT_FALSE(eval::pawnProbe(key(0, 1)));
}

TEST_F(PawnTable, HitRestoresTheStoredResultsAndMissEvaluates) {
  setPosition("4k3/8/8/4P3/8/8/8/4K3 w - -");
  eval::pawnStructure();
  const int32_t score = root().pawnScore;
  ASSERT_EQ(hash::pawnStores, 1u);
  root().pawnScore = -1;
  root().passedCount[WHITE] = 0;
  eval::pawnStructure();
  EXPECT_EQ(hash::pawnStores, 1u);
  EXPECT_EQ(root().pawnScore, score);
  EXPECT_EQ(root().passedCount[WHITE], 1);
  // A different phase is a different key: evaluated and stored again.
  root().phase = 1;
  eval::pawnStructure();
  EXPECT_EQ(hash::pawnStores, 2u);
}

TEST(PawnStructure, WithoutATableEveryCallEvaluates) {
  TableSwap none(nullptr, 0);
  setPosition("4k3/8/8/4P3/8/8/8/4K3 w - -");
  root().pawnScore = -1;
  eval::pawnStructure();
  EXPECT_NE(root().pawnScore, -1);
}

}  // namespace
