// The full pawn-structure evaluation: gathering, per-file flags, codes, scores and totals.
#include <bit>
#include <cstring>

#include "board/occupancy.h"
#include "board/squares.h"
#include "eval/pawns.h"

namespace eval {

// These tables are shared state, indexed by side and by file 1..8, and hold the result of the
// latest evaluatePawns call. pawnEndingTerms reads frontPawn and fileInfo, which is why it calls
// evaluatePawns itself instead of going through the cached pawnStructure.
int8_t rearRank[2][FILE_SLOTS];
FrontPawn frontPawn[2][FILE_SLOTS];
FileInfo fileInfo[2][FILE_SLOTS];

namespace {

using board::BLACK;
using board::WHITE;

using board::FILE_A;
using board::FILE_C;
using board::FILE_D;
using board::FILE_E;
using board::FILE_F;
using board::FILE_H;
constexpr int FIRST_RANK = 1;
constexpr int LAST_RANK = 8;
constexpr int FILES_APART = 2;       // storm pairs: a and c, b and d, ... f and h

// Scores of the codes that add a fixed amount (times the side's colour).
constexpr int32_t CODE_SCORE[CODE_PASSED] = {
    0, 500, 0, -200, 0, 0, 0, 0, -100, -400, 0, 0, 0, -300, -500, -5000};
constexpr int32_t RAMMED_ADVANCED_OPENING = -2500;   // code 4 in phase 0
constexpr int32_t RAMMED_ADVANCED_LATER = -700;      // code 4 in the other phases

// King-attack file bonus, indexed by the distance from the f (or c) file towards the edge.
constexpr int32_t OPEN_FILE_ATTACK[3] = {2000, 3000, 4000};
constexpr int32_t HALF_OPEN_FILE_ATTACK[3] = {1000, 3000, 4000};

// Passed bonus: phase 0 per relative rank, later phases a file part plus a rank part.
constexpr int32_t OPENING_PASSED_PER_RANK = 1000;
constexpr int32_t OPENING_SUPPORTED_PASSED_PER_RANK = 1200;
constexpr int32_t PASSED_FILE_PART[FILE_SLOTS] = {0, 1000, 600, 100, 0, 0, 100, 600, 1000, 0};
// The rank tables are indexed by relative rank, so rank 7 is one step from promotion for both
// colours.
constexpr int32_t PASSED_RANK_P16[LAST_RANK + 1] = {0, 0, 1000, 1500, 2000, 2500, 3000, 6000, 0};
constexpr int32_t PASSED_RANK_P17[LAST_RANK + 1] = {0, 0, 1000, 2000, 2500, 3000, 3500, 6500, 0};
constexpr int32_t PASSED_RANK_P18[LAST_RANK + 1] = {0, 0, 1000, 5000, 7000, 10000, 15000, 20000, 0};
constexpr int MANY_PASSED = 2;       // more passed files than this scale the sum by 2 / count

constexpr int32_t DOUBLED_EDGE = -3000;
constexpr int32_t DOUBLED_INNER = -2300;
constexpr int32_t DOUBLED_UNSUPPORTED_ALONE = -500;   // no enemy pawn on the file
constexpr int32_t DOUBLED_UNSUPPORTED_CONTESTED = -100;
constexpr int32_t QUIET_FILE = -60;
constexpr int32_t STORM_PAIR = -60;
constexpr int32_t ISLAND_PENALTY[5] = {0, 1000, 2000, 3000, 4000};
constexpr int MAX_ISLAND_DIFFERENCE = 4;

constexpr int32_t CENTRE_C_ADVANCE = 300;
constexpr int32_t CENTRE_ADVANCE = 1000;
constexpr int8_t WHITE_ADVANCED_RANK = 4;   // White's front pawn on this rank or beyond
constexpr int8_t BLACK_ADVANCED_RANK = 5;   // Black's front pawn on this rank or below
constexpr int8_t STORM_RELATIVE_RANK = 4;   // rearmost pawns beyond this rank leave no shelter

int colourOf(int side) { return side == WHITE ? 1 : -1; }

int relativeRank(int side, int rank) { return side == WHITE ? rank : LAST_RANK + 1 - rank; }

constexpr int RANKS = 8;   // bits per file in a square set: bit 8 * (file - 1) + rank - 1
constexpr int BYTE_VALUES = 256;

// Bit counts of the rank masks, so that no library call counts bits.
struct ByteTables {
  uint8_t count[BYTE_VALUES];
};
constexpr ByteTables makeByteTables() {
  ByteTables tables{};
  for (int b = 0; b < BYTE_VALUES; ++b) {
    for (int bit = 0; bit < RANKS; ++bit) tables.count[b] = uint8_t(tables.count[b] + (b >> bit & 1));
  }
  return tables;
}
constexpr ByteTables BYTES = makeByteTables();

// A square set holds file f in byte f - 1, rank r in its bit r - 1. The masks below keep a shift
// by ranks inside the bytes. A flag of each file is kept as 1 in its byte (FileFlags), so that a
// code times the flags puts the code in every flagged file's byte; a mask of files has bit f - 1.
constexpr uint64_t RANKS_BUT_TOP = 0x7F7F7F7F7F7F7F7Full;      // where a shift one rank down lands
constexpr uint64_t RANKS_BUT_TOP_TWO = 0x3F3F3F3F3F3F3F3Full;
constexpr uint64_t RANKS_BUT_TOP_FOUR = 0x0F0F0F0F0F0F0F0Full;
constexpr uint64_t RANKS_BUT_BOTTOM = 0xFEFEFEFEFEFEFEFEull;       // where a shift one rank up lands
constexpr uint64_t RANKS_BUT_BOTTOM_TWO = 0xFCFCFCFCFCFCFCFCull;
constexpr uint64_t RANKS_BUT_BOTTOM_FOUR = 0xF0F0F0F0F0F0F0F0ull;
constexpr uint64_t EVERY_OTHER_RANK = 0x5555555555555555ull;       // ranks 1, 3, 5 and 7
constexpr uint64_t RANK_PAIRS = 0x3333333333333333ull;             // ranks 1-2 and 5-6
constexpr uint64_t BEYOND_LAST_RANK = 0x0909090909090909ull;       // rank 9 in every file
constexpr uint64_t TOP_RANK = 0x8080808080808080ull;
constexpr uint64_t RELATIVE_RANKS_1_TO_2 = 0x0303030303030303ull;
constexpr uint64_t RELATIVE_RANKS_1_TO_3 = 0x0707070707070707ull;
constexpr uint64_t EVERY_FILE = 0x0101010101010101ull;            // a flag on every file
// Multiplies bit 8k up to bit 56 + k, each product term at a bit of its own, so no carry.
constexpr uint64_t GATHER_BYTE_FLAGS = 0x0102040810204080ull;
constexpr int TOP_BYTE_SHIFT = 56;
constexpr uint64_t INNER_FILES = 0x00FFFFFFFFFFFF00ull & EVERY_FILE;   // b to g

using FileFlags = uint64_t;

// The flag of each file whose byte in the set is not empty.
FileFlags nonEmptyFiles(uint64_t set) {
  return ((set | ((set & RANKS_BUT_TOP) + RANKS_BUT_TOP)) & TOP_RANK) >> (RANKS - 1);
}

// The mask of the flagged files.
uint8_t filesOf(FileFlags flags) { return uint8_t((flags * GATHER_BYTE_FLAGS) >> TOP_BYTE_SHIFT); }

int countFlags(FileFlags flags) { return int((flags * EVERY_FILE) >> TOP_BYTE_SHIFT); }

uint64_t leftNeighbours(uint64_t set) { return set << RANKS; }    // file f - 1 seen from file f
uint64_t rightNeighbours(uint64_t set) { return set >> RANKS; }   // file f + 1 seen from file f
bool onFile(FileFlags flags, int f) { return (flags >> (RANKS * (f - 1)) & 1) != 0; }

// One side's pawns and the enemy's, seen from the side's own end of the board (byte f - 1, bit k
// for the side's relative rank k + 1), and about each file's front pawn the squares level with
// it and those not ahead of it. One set of tests then serves both colours.
struct SideView {
  uint64_t own, enemy;
  uint64_t level;      // the front pawn's bit in each file with pawns
  uint64_t notAhead;   // the front pawn's bit and every bit below it
};

// The flags of the side's front pawns, 0 on files without the side's pawns:
// - defended: an own pawn on a neighbour one rank behind it;
// - support: defended from that side, or an own pawn further back there that no enemy pawn of
//   that file stops before it reaches the front pawn's rank;
// - beside: an own pawn on a neighbour level with it;
// - contested: supported or beside on that side, and no enemy pawn of that file level or behind;
// - adjacent clear: no enemy pawn ahead of it on either neighbour;
// - stop attacked: an enemy pawn on a neighbour two ranks ahead of it.
struct SideFlags {
  uint8_t files;         // mask of the files with the side's pawns
  FileFlags withPawns;   // the same files flagged
  FileFlags enemyOnFile, defended, supportLeft, supportRight, beside;
  FileFlags leftContested, rightContested, adjacentClear;
  FileFlags frontBelowFourth;   // the front pawn on its relative rank 1 to 3
  FileFlags rearBelowThird;     // the rear pawn on its relative rank 1 or 2
  FileFlags stopAttacked;
};

SideFlags flagsOf(const SideView& view) {
  SideFlags flags;
  const uint64_t behind = view.level >> 1 & RANKS_BUT_TOP;
  const uint64_t below = view.notAhead & ~view.level;
  const uint64_t left = leftNeighbours(view.own), right = rightNeighbours(view.own);
  const uint64_t enemyLeft = leftNeighbours(view.enemy), enemyRight = rightNeighbours(view.enemy);
  const FileFlags defendedLeft = nonEmptyFiles(left & behind);
  const FileFlags defendedRight = nonEmptyFiles(right & behind);
  const FileFlags besideLeft = nonEmptyFiles(left & view.level);
  const FileFlags besideRight = nonEmptyFiles(right & view.level);
  flags.withPawns = nonEmptyFiles(view.own);
  flags.files = filesOf(flags.withPawns);
  flags.enemyOnFile = nonEmptyFiles(view.enemy) & flags.withPawns;
  flags.defended = defendedLeft | defendedRight;
  flags.supportLeft = defendedLeft | (nonEmptyFiles(left & below) & ~nonEmptyFiles(enemyLeft & below));
  flags.supportRight = defendedRight | (nonEmptyFiles(right & below) & ~nonEmptyFiles(enemyRight & below));
  flags.beside = besideLeft | besideRight;
  flags.leftContested = (flags.supportLeft | besideLeft) & ~nonEmptyFiles(enemyLeft & view.notAhead);
  flags.rightContested = (flags.supportRight | besideRight) & ~nonEmptyFiles(enemyRight & view.notAhead);
  flags.adjacentClear = flags.withPawns & ~nonEmptyFiles((enemyLeft | enemyRight) & ~view.notAhead);
  flags.frontBelowFourth = nonEmptyFiles(view.level & RELATIVE_RANKS_1_TO_3);
  flags.rearBelowThird = nonEmptyFiles(view.own & RELATIVE_RANKS_1_TO_2);
  flags.stopAttacked = nonEmptyFiles((enemyLeft | enemyRight) & (view.level << 2 & RANKS_BUT_BOTTOM_TWO));
  return flags;
}

// Each file's bits at and below its highest one.
uint64_t fillDown(uint64_t set) {
  set |= set >> 1 & RANKS_BUT_TOP;
  set |= set >> 2 & RANKS_BUT_TOP_TWO;
  set |= set >> 4 & RANKS_BUT_TOP_FOUR;
  return set;
}

// Each file's bits at and above its lowest one.
uint64_t fillUp(uint64_t set) {
  set |= set << 1 & RANKS_BUT_BOTTOM;
  set |= set << 2 & RANKS_BUT_BOTTOM_TWO;
  set |= set << 4 & RANKS_BUT_BOTTOM_FOUR;
  return set;
}

// Each file's count of bits, in its byte.
uint64_t countPerFile(uint64_t set) {
  set -= set >> 1 & EVERY_OTHER_RANK;
  set = (set & RANK_PAIRS) + (set >> 2 & RANK_PAIRS);
  return (set + (set >> 4)) & RANKS_BUT_TOP_FOUR;
}

// Each file's ranks in the opposite order: rank r goes to rank 9 - r.
uint64_t mirrorRanks(uint64_t set) {
  set = (set >> 4 & RANKS_BUT_TOP_FOUR) | (set & RANKS_BUT_TOP_FOUR) << 4;
  set = (set >> 2 & RANK_PAIRS) | (set & RANK_PAIRS) << 2;
  return (set >> 1 & EVERY_OTHER_RANK) | (set & EVERY_OTHER_RANK) << 1;
}

// Per file the rank of its highest bit, 0 for none, and of its lowest, 9 for none.
uint64_t highestRanks(uint64_t set) { return countPerFile(fillDown(set)); }
uint64_t lowestRanks(uint64_t set) { return BEYOND_LAST_RANK - countPerFile(fillUp(set)); }

// Writes the ranks of files a to h, a byte each, into a per-file table.
static_assert(std::endian::native == std::endian::little, "a file's byte is its place in the table");
template <typename Entry>
void writeFiles(Entry (&table)[FILE_SLOTS], uint64_t ranks) {
  static_assert(sizeof(Entry) == 1);
  std::memcpy(&table[FILE_A], &ranks, sizeof ranks);
}

SideView viewOf(uint64_t own, uint64_t enemy) {
  const uint64_t notAhead = fillDown(own);
  return SideView{own, enemy, notAhead ^ (notAhead >> 1 & RANKS_BUT_TOP), notAhead};
}

// Per side and file the rearmost and the frontmost pawn, read from the pawn sets, and each
// side's view; returns the rammed files, where the two front pawns block each other.
FileFlags gatherPawns(SideView views[2]) {
  static_assert(NO_WHITE_REAR == LAST_RANK + 1 && NO_BLACK_FRONT == LAST_RANK + 1 &&
                NO_WHITE_FRONT == FIRST_RANK - 1 && NO_BLACK_REAR == FIRST_RANK - 1);
  for (int s = BLACK; s <= WHITE; ++s) {
    rearRank[s][0] = rearRank[s][FILE_SLOTS - 1] = s == WHITE ? NO_WHITE_REAR : NO_BLACK_REAR;
    frontPawn[s][0] = frontPawn[s][FILE_SLOTS - 1] = {s == WHITE ? NO_WHITE_FRONT : NO_BLACK_FRONT};
  }
  const uint64_t white = board::pieceSets[WHITE][board::SET_PAWN];
  const uint64_t black = board::pieceSets[BLACK][board::SET_PAWN];
  writeFiles(rearRank[WHITE], lowestRanks(white));
  writeFiles(rearRank[BLACK], highestRanks(black));
  writeFiles(frontPawn[WHITE], highestRanks(white));
  writeFiles(frontPawn[BLACK], lowestRanks(black));
  views[WHITE] = viewOf(white, black);
  views[BLACK] = viewOf(mirrorRanks(black), mirrorRanks(white));
  // White's front pawn one rank below Black's.
  const uint64_t blackFromFront = fillUp(black);
  const uint64_t blackFront = blackFromFront ^ (blackFromFront << 1 & RANKS_BUT_BOTTOM);
  return nonEmptyFiles((views[WHITE].level << 1 & RANKS_BUT_BOTTOM) & blackFront);
}

int countFiles(uint8_t files) { return BYTES.count[files]; }

// The fixed score of each code, by phase 0 and later: 0 for the passed codes, whose score
// depends on the file and rank.
struct FixedScores {
  int32_t of[2][CODE_PASSED_DEFENDED + 1];
};
constexpr FixedScores makeFixedScores() {
  FixedScores scores{};
  for (int later = 0; later < 2; ++later) {
    for (int code = CODE_OPEN; code < CODE_PASSED; ++code) scores.of[later][code] = CODE_SCORE[code];
    scores.of[later][CODE_RAMMED_ADVANCED] = later ? RAMMED_ADVANCED_LATER : RAMMED_ADVANCED_OPENING;
  }
  return scores;
}
constexpr FixedScores FIXED_SCORES = makeFixedScores();

// One side's codes as classify finds them: each file's code in its byte, and the files whose
// score depends on the file.
struct SideCodes {
  uint64_t bytes = 0;
  FileFlags open = 0, halfOpen = 0, passed = 0;
};

// The flagged files take the code.
void assign(SideCodes& codes, uint8_t code, FileFlags files) { codes.bytes += code * files; }

void assignPassed(SideCodes& codes, uint8_t code, FileFlags files) {
  assign(codes, code, files);
  codes.passed |= files;
}

// The code of each of one side's files, from its flags; enemyFiles holds the enemy's files with
// pawns. Within each group the first test that holds gives the code.
SideCodes classify(const SideFlags& flags, FileFlags rammed, FileFlags enemyFiles) {
  SideCodes codes;
  const FileFlags has = flags.withPawns;
  const FileFlags support = flags.supportLeft | flags.supportRight;
  codes.open = EVERY_FILE & ~has & ~enemyFiles;
  codes.halfOpen = enemyFiles & ~has;
  assign(codes, CODE_HALF_OPEN, codes.halfOpen);
  // The two front pawns block each other.
  FileFlags left = rammed & has;
  assign(codes, CODE_RAMMED_DEFENDED, left & flags.defended);
  left &= ~flags.defended;
  assign(codes, CODE_RAMMED_SUPPORTED, left & support);
  left &= ~support;
  assign(codes, CODE_RAMMED_BACK, left & flags.frontBelowFourth);
  assign(codes, CODE_RAMMED_ADVANCED, left & ~flags.frontBelowFourth);
  // An enemy pawn on the file.
  left = flags.enemyOnFile & ~rammed;
  assign(codes, CODE_CONTESTED_BESIDE, left & flags.beside);
  left &= ~flags.beside;
  assign(codes, CODE_CONTESTED_DEFENDED, left & flags.defended);
  left &= ~flags.defended;
  assign(codes, CODE_CONTESTED_SUPPORTABLE, left & support);
  left &= ~support;
  assign(codes, CODE_CONTESTED_BACK, left & flags.rearBelowThird);
  assign(codes, CODE_CONTESTED_ADVANCED, left & ~flags.rearBelowThird);
  // An enemy pawn ahead on a neighbour file.
  left = has & ~rammed & ~flags.enemyOnFile & ~flags.adjacentClear;
  assign(codes, CODE_DEFENDED, left & flags.defended);
  left &= ~flags.defended;
  assign(codes, CODE_BESIDE, left & flags.beside);
  left &= ~flags.beside;
  assign(codes, CODE_SUPPORTABLE, left & support);
  left &= ~support;
  assign(codes, CODE_STOP_ATTACKED, left & flags.stopAttacked);
  assign(codes, CODE_BACKWARD, left & ~flags.stopAttacked);
  // A passed pawn: each later test overrides the earlier code.
  left = has & ~rammed & ~flags.enemyOnFile & flags.adjacentClear;
  const FileFlags connected = left & flags.beside & (leftNeighbours(flags.adjacentClear) | rightNeighbours(flags.adjacentClear));
  assignPassed(codes, CODE_PASSED_CONNECTED, connected);
  left &= ~connected;
  assignPassed(codes, CODE_PASSED_DEFENDED, left & flags.defended);
  left &= ~flags.defended;
  assignPassed(codes, CODE_PASSED_SUPPORTABLE, left & flags.supportLeft & flags.supportRight);
  assignPassed(codes, CODE_PASSED, left & ~(flags.supportLeft & flags.supportRight));
  return codes;
}

// Open and half-open files next to the enemy king, for a side with a queen whose king castled
// on the other wing.
int32_t kingAttackFileBonus(const board::PlyRecord& record, int s, int f, uint8_t code) {
  const int8_t own = record.castleSum[s];
  const int8_t enemy = record.castleSum[1 - s];
  int towardsEdge;
  if (own == board::CASTLED_QUEEN_SIDE && enemy == board::CASTLED_KING_SIDE && f >= FILE_F) {
    towardsEdge = f - FILE_F;
  } else if (own == board::CASTLED_KING_SIDE && enemy == board::CASTLED_QUEEN_SIDE &&
             f <= FILE_C) {
    towardsEdge = FILE_C - f;
  } else {
    return 0;
  }
  return code == CODE_OPEN ? OPEN_FILE_ATTACK[towardsEdge] : HALF_OPEN_FILE_ATTACK[towardsEdge];
}

int32_t passedBonus(int8_t phase, uint8_t code, int f, int relRank) {
  if (phase == 0) {
    return (code == CODE_PASSED ? OPENING_PASSED_PER_RANK : OPENING_SUPPORTED_PASSED_PER_RANK) *
           relRank;
  }
  // Defended and connected passed pawns share the last table. On the a file at relative rank 6 a
  // plain passed pawn gets 1000 + 3000 = 4000, a defended one 1000 + 15000 = 16000.
  const int32_t* rankPart = code == CODE_PASSED             ? PASSED_RANK_P16
                            : code == CODE_PASSED_SUPPORTABLE ? PASSED_RANK_P17
                                                              : PASSED_RANK_P18;
  return PASSED_FILE_PART[f] + rankPart[relRank];
}

// The king-attack bonus of the open and half-open files of a side with a queen.
int32_t kingAttackBonus(const board::PlyRecord& record, int s, const SideCodes& codes) {
  int32_t score = 0;
  if (record.E_materiel_dames[s] == 0) return score;
  for (uint8_t files = filesOf(codes.open); files != 0; files &= uint8_t(files - 1)) {
    score += kingAttackFileBonus(record, s, std::countr_zero(files) + 1, CODE_OPEN);
  }
  for (uint8_t files = filesOf(codes.halfOpen); files != 0; files &= uint8_t(files - 1)) {
    score += kingAttackFileBonus(record, s, std::countr_zero(files) + 1, CODE_HALF_OPEN);
  }
  return score;
}

int32_t doubledPawns(const SideFlags& flags, int f, int count) {
  const bool edge = f == FILE_A || f == FILE_H;
  int32_t score = (count - 1) * (edge ? DOUBLED_EDGE : DOUBLED_INNER);
  if (!onFile(flags.defended | flags.supportLeft | flags.supportRight, f)) {
    score += onFile(flags.enemyOnFile, f) ? DOUBLED_UNSUPPORTED_CONTESTED : DOUBLED_UNSUPPORTED_ALONE;
  }
  return score;
}

// Runs of neighbouring files with pawns: a file with pawns whose left neighbour has none starts one.
int islands(uint8_t files) { return countFiles(uint8_t(files & ~(files << 1))); }

int32_t islandTerm(uint8_t whiteFiles, uint8_t blackFiles) {
  const int d = islands(whiteFiles) - islands(blackFiles);
  const int t = (d > 0) - (d < 0);
  int size = d * t;
  if (size > MAX_ISLAND_DIFFERENCE) size = MAX_ISLAND_DIFFERENCE;
  return -t * ISLAND_PENALTY[size];
}

// A file without a White pawn is never advanced, as its starting front rank lies behind any real
// pawn; the Black test works the same way.
bool whiteAdvanced(int f) { return frontPawn[WHITE][f].rank >= WHITE_ADVANCED_RANK; }
bool blackAdvanced(int f) { return frontPawn[BLACK][f].rank <= BLACK_ADVANCED_RANK; }

int32_t centreAdvance(const board::PlyRecord& record, FileFlags rammed) {
  int32_t score = 0;
  if (!onFile(rammed, FILE_C)) {
    if (record.castleSum[WHITE] != board::CASTLED_QUEEN_SIDE && whiteAdvanced(FILE_C)) {
      score += CENTRE_C_ADVANCE;
    }
    if (record.castleSum[BLACK] != board::CASTLED_QUEEN_SIDE && blackAdvanced(FILE_C)) {
      score -= CENTRE_C_ADVANCE;
    }
  }
  for (int f = FILE_D; f <= FILE_E; ++f) {
    if (onFile(rammed, f)) continue;
    if (whiteAdvanced(f)) score += CENTRE_ADVANCE;
    if (blackAdvanced(f)) score -= CENTRE_ADVANCE;
  }
  if (!onFile(rammed, FILE_F)) {
    if (whiteAdvanced(FILE_E) && whiteAdvanced(FILE_F)) score += CENTRE_ADVANCE;
    if (blackAdvanced(FILE_E) && blackAdvanced(FILE_F)) score -= CENTRE_ADVANCE;
  }
  return score;
}

// A missing pawn counts as standing beyond every rank, so an empty file gives no shelter either.
int32_t stormTerm() {
  int32_t score = 0;
  for (int s = BLACK; s <= WHITE; ++s) {
    // Pairs overlap, so the c file is tested with a and again with e. A side with no pawns at all
    // fails all six pairs and pays 360.
    for (int f = FILE_A; f + FILES_APART <= FILE_H; ++f) {
      if (relativeRank(s, rearRank[s][f]) > STORM_RELATIVE_RANK &&
          relativeRank(s, rearRank[s][f + FILES_APART]) > STORM_RELATIVE_RANK) {
        score += STORM_PAIR * colourOf(s);
      }
    }
  }
  return score;
}

}  // namespace

uint8_t openFileBits() {
  uint8_t openFiles = 0;
  for (int f = FILE_A; f <= FILE_H; ++f) {
    // CODE_OPEN means that neither side has a pawn on the file, so White's codes are enough. The a
    // file is bit 0 and the h file bit 7.
    if (fileInfo[WHITE][f].code == CODE_OPEN) openFiles |= uint8_t(1u << (f - 1));
  }
  return openFiles;
}

void evaluatePawns(board::PlyRecord& record) {
  int32_t score = 0;
  int32_t passedSum[2] = {0, 0};
  int8_t passedCount[2] = {0, 0};

  // 1. Gathering, 2. the flags of every file at once.
  SideView views[2];
  const FileFlags rammed = gatherPawns(views);
  const SideFlags flags[2] = {flagsOf(views[BLACK]), flagsOf(views[WHITE])};
  const int32_t* fixedScore = FIXED_SCORES.of[record.phase == 0 ? 0 : 1];

  for (int s = BLACK; s <= WHITE; ++s) {
    const int c = colourOf(s);
    // 3. Classification.
    const SideCodes codes = classify(flags[s], rammed, flags[1 - s].withPawns);
    // 4. Scoring.
    int32_t fixed = 0;
    for (int f = FILE_A; f <= FILE_H; ++f) {
      const int shift = RANKS * (f - 1);
      const uint8_t code = uint8_t(codes.bytes >> shift);
      fileInfo[s][f] = FileInfo{code, BYTES.count[uint8_t(views[s].own >> shift)]};
      fixed += fixedScore[code];
    }
    score += c * (fixed + kingAttackBonus(record, s, codes));
    for (uint8_t files = filesOf(codes.passed); files != 0; files &= uint8_t(files - 1)) {
      const int f = std::countr_zero(files) + 1;
      passedSum[s] += c * passedBonus(record.phase, fileInfo[s][f].code, f, relativeRank(s, frontPawn[s][f].rank));
      ++passedCount[s];
    }
    // Files with a pawn behind the front one.
    const uint8_t doubled = filesOf(nonEmptyFiles(views[s].own & ~views[s].level));
    for (uint8_t files = doubled; files != 0; files &= uint8_t(files - 1)) {
      const int f = std::countr_zero(files) + 1;
      score += c * doubledPawns(flags[s], f, fileInfo[s][f].count);
    }
    if (record.phase == 0) {
      const FileFlags quiet = flags[s].withPawns & INNER_FILES & ~rammed & ~flags[s].leftContested & ~flags[s].rightContested;
      score += c * countFlags(quiet) * QUIET_FILE;
    }
  }

  // 5. Totals.
  for (int s = BLACK; s <= WHITE; ++s) {
    if (passedCount[s] > MANY_PASSED) passedSum[s] = passedSum[s] * 2 / passedCount[s];
    score += passedSum[s];
  }
  score += islandTerm(flags[WHITE].files, flags[BLACK].files);
  score += centreAdvance(record, rammed);
  if (record.phase == 0) score += stormTerm();

  const uint8_t openFiles = uint8_t(~(flags[WHITE].files | flags[BLACK].files));
  record.pawnScore = score;
  record.passedCount[BLACK] = passedCount[BLACK];
  record.passedCount[WHITE] = passedCount[WHITE];
  record.openFileMask[BLACK] = record.openFileMask[WHITE] = openFiles;
}

}  // namespace eval
