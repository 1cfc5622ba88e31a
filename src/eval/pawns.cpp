// The full pawn-structure evaluation: gathering, per-file flags, codes, scores and totals.
#include <bit>

#include "board/occupancy.h"
#include "board/squares.h"
#include "eval/pawns.h"

namespace eval {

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

// Bit counts and mirrored bit orders of the rank masks, so that no library call counts bits.
struct ByteTables {
  uint8_t count[BYTE_VALUES];
  uint8_t mirrored[BYTE_VALUES];
};
constexpr ByteTables makeByteTables() {
  ByteTables tables{};
  for (int b = 0; b < BYTE_VALUES; ++b) {
    for (int bit = 0; bit < RANKS; ++bit) {
      if ((b >> bit & 1) == 0) continue;
      ++tables.count[b];
      tables.mirrored[b] = uint8_t(tables.mirrored[b] | 1u << (RANKS - 1 - bit));
    }
  }
  return tables;
}
constexpr ByteTables BYTES = makeByteTables();

// The side's pawns on the file as a rank mask: bit rank - 1 for each.
uint8_t pawnRanks(int side, int file) {
  return uint8_t(board::pieceSets[side][board::SET_PAWN] >> (RANKS * (file - 1)));
}

bool pawnOf(int side, int file, int rank) {
  if (rank < FIRST_RANK || rank > LAST_RANK) return false;
  return (pawnRanks(side, file) >> (rank - 1) & 1) != 0;
}

// Per side the rank masks of its own and of the enemy's pawns, file by file, seen from the
// side's own end of the board: bit k stands for the side's relative rank k + 1. One set of
// tests then serves both colours. The border files are empty.
struct SideMasks {
  uint8_t own[2][FILE_SLOTS];
  uint8_t enemy[2][FILE_SLOTS];
};

// Per side and file the count, the rearmost and the frontmost pawn, read from the pawn sets;
// every file's record starts empty, so that the flags need only be set where they hold.
void gatherPawns(SideMasks& masks) {
  for (int s = BLACK; s <= WHITE; ++s) {
    rearRank[s][0] = rearRank[s][FILE_SLOTS - 1] = s == WHITE ? NO_WHITE_REAR : NO_BLACK_REAR;
    frontPawn[s][0] = frontPawn[s][FILE_SLOTS - 1] = {s == WHITE ? NO_WHITE_FRONT : NO_BLACK_FRONT, board::NO_SLOT};
    masks.own[s][0] = masks.own[s][FILE_SLOTS - 1] = masks.enemy[s][0] = masks.enemy[s][FILE_SLOTS - 1] = 0;
    fileInfo[s][0] = fileInfo[s][FILE_SLOTS - 1] = FileInfo{};
  }
  for (int f = FILE_A; f <= FILE_H; ++f) {
    const uint8_t black = pawnRanks(BLACK, f);
    const uint8_t white = pawnRanks(WHITE, f);
    masks.own[WHITE][f] = masks.enemy[BLACK][f] = white;
    masks.own[BLACK][f] = BYTES.mirrored[black];
    masks.enemy[WHITE][f] = black;
    masks.enemy[BLACK][f] = BYTES.mirrored[white];
    for (int s = BLACK; s <= WHITE; ++s) {
      const uint8_t ranks = s == WHITE ? white : black;
      fileInfo[s][f] = FileInfo{};
      if (ranks == 0) {
        rearRank[s][f] = s == WHITE ? NO_WHITE_REAR : NO_BLACK_REAR;
        frontPawn[s][f] = {s == WHITE ? NO_WHITE_FRONT : NO_BLACK_FRONT, board::NO_SLOT};
        continue;
      }
      const int8_t lowest = int8_t(std::countr_zero(ranks) + FIRST_RANK);
      const int8_t highest = int8_t(LAST_RANK - std::countl_zero(ranks));
      const int8_t front = s == WHITE ? highest : lowest;
      fileInfo[s][f].count = BYTES.count[ranks];
      rearRank[s][f] = s == WHITE ? lowest : highest;
      frontPawn[s][f] = {front, board::board[10 * f + front].slot};
    }
  }
}

// The flags of the side's front pawn on file f, from the rank masks of f and its neighbours
// (relative ranks, so that "behind" is always the lower bits):
// - defended: an own pawn on a neighbour one rank behind it;
// - support: defended from that side, or an own pawn further back there that no enemy pawn of
//   that file stops before it reaches the front pawn's rank;
// - beside: an own pawn on a neighbour level with it;
// - contested: supported or beside on that side, and no enemy pawn of that file level or behind;
// - adjacent clear: no enemy pawn ahead of it on either neighbour.
void fileFlags(int s, int f, const SideMasks& masks) {
  FileInfo& info = fileInfo[s][f];
  const int front = LAST_RANK - std::countl_zero(masks.own[s][f]);   // relative rank
  const uint8_t level = uint8_t(1u << (front - 1));
  const uint8_t behind = uint8_t(level >> 1);
  const uint8_t below = uint8_t(level - 1);
  const uint8_t notAhead = uint8_t(below | level);
  const uint8_t left = masks.own[s][f - 1], right = masks.own[s][f + 1];
  const uint8_t enemyLeft = masks.enemy[s][f - 1], enemyRight = masks.enemy[s][f + 1];

  info.enemyOnFile = masks.enemy[s][f] != 0;
  info.rammed = info.enemyOnFile && frontPawn[BLACK][f].rank == frontPawn[WHITE][f].rank + 1;

  const bool defendedLeft = (left & behind) != 0;
  const bool defendedRight = (right & behind) != 0;
  info.defended = defendedLeft || defendedRight;
  info.supportLeft = defendedLeft || ((left & below) != 0 && (enemyLeft & below) == 0);
  info.supportRight = defendedRight || ((right & below) != 0 && (enemyRight & below) == 0);

  info.besideLeft = (left & level) != 0;
  info.besideRight = (right & level) != 0;
  info.beside = info.besideLeft || info.besideRight;

  info.leftContested = (info.supportLeft || info.besideLeft) && (enemyLeft & notAhead) == 0;
  info.rightContested = (info.supportRight || info.besideRight) && (enemyRight & notAhead) == 0;
  info.adjacentClear = ((enemyLeft | enemyRight) & ~notAhead) == 0;
}

uint8_t classify(int s, int f) {
  const FileInfo& info = fileInfo[s][f];
  const int c = colourOf(s);
  const int fr = frontPawn[s][f].rank;
  const bool support = info.supportLeft || info.supportRight;
  if (info.count == 0) return fileInfo[1 - s][f].count > 0 ? CODE_HALF_OPEN : CODE_OPEN;
  if (info.rammed) {
    if (info.defended) return CODE_RAMMED_DEFENDED;
    if (support) return CODE_RAMMED_SUPPORTED;
    return relativeRank(s, fr) < 4 ? CODE_RAMMED_BACK : CODE_RAMMED_ADVANCED;
  }
  if (info.enemyOnFile) {
    if (info.beside) return CODE_CONTESTED_BESIDE;
    if (info.defended) return CODE_CONTESTED_DEFENDED;
    if (support) return CODE_CONTESTED_SUPPORTABLE;
    return relativeRank(s, rearRank[s][f]) < 3 ? CODE_CONTESTED_BACK : CODE_CONTESTED_ADVANCED;
  }
  if (!info.adjacentClear) {
    if (info.defended) return CODE_DEFENDED;
    if (info.beside) return CODE_BESIDE;
    if (support) return CODE_SUPPORTABLE;
    const int stopAttacker = fr + 2 * c;
    const bool stopAttacked = (f > FILE_A && pawnOf(1 - s, f - 1, stopAttacker)) ||
                              (f < FILE_H && pawnOf(1 - s, f + 1, stopAttacker));
    return stopAttacked ? CODE_STOP_ATTACKED : CODE_BACKWARD;
  }
  // A passed pawn: each later test overrides the earlier code.
  uint8_t code = CODE_PASSED;
  if (info.supportRight && info.supportLeft) code = CODE_PASSED_SUPPORTABLE;
  if (info.defended) code = CODE_PASSED_DEFENDED;
  const bool clearNeighbour = (f < FILE_H && fileInfo[s][f + 1].adjacentClear) ||
                              (f > FILE_A && fileInfo[s][f - 1].adjacentClear);
  if (info.beside && clearNeighbour) code = CODE_PASSED_CONNECTED;
  return code;
}

// Open and half-open files next to the enemy king, for a side with a queen whose king castled
// on the other wing.
int32_t kingAttackFileBonus(const board::PlyRecord& record, int s, int f, uint8_t code) {
  if (record.E_materiel_dames[s] == 0) return 0;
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
  const int32_t* rankPart = code == CODE_PASSED             ? PASSED_RANK_P16
                            : code == CODE_PASSED_SUPPORTABLE ? PASSED_RANK_P17
                                                              : PASSED_RANK_P18;
  return PASSED_FILE_PART[f] + rankPart[relRank];
}

int32_t codeScore(const board::PlyRecord& record, int s, int f, uint8_t code) {
  if (code == CODE_OPEN || code == CODE_HALF_OPEN) {
    return CODE_SCORE[code] + kingAttackFileBonus(record, s, f, code);
  }
  if (code == CODE_RAMMED_ADVANCED) {
    return record.phase == 0 ? RAMMED_ADVANCED_OPENING : RAMMED_ADVANCED_LATER;
  }
  return CODE_SCORE[code];
}

int32_t doubledPawns(int s, int f) {
  const FileInfo& info = fileInfo[s][f];
  if (info.count <= 1) return 0;
  const bool edge = f == FILE_A || f == FILE_H;
  int32_t score = (info.count - 1) * (edge ? DOUBLED_EDGE : DOUBLED_INNER);
  if (!info.defended && !info.supportLeft && !info.supportRight) {
    score += info.enemyOnFile ? DOUBLED_UNSUPPORTED_CONTESTED : DOUBLED_UNSUPPORTED_ALONE;
  }
  return score;
}

// The side's files with pawns: bit f - 1 for file f.
uint8_t filesWithPawns(int s) {
  uint8_t files = 0;
  for (int f = FILE_A; f <= FILE_H; ++f) {
    if (fileInfo[s][f].count > 0) files = uint8_t(files | 1u << (f - 1));
  }
  return files;
}

// Runs of neighbouring files with pawns: a file with pawns whose left neighbour has none starts one.
int islands(int s) {
  const uint8_t files = filesWithPawns(s);
  return BYTES.count[uint8_t(files & ~(files << 1))];
}

int32_t islandTerm() {
  const int d = islands(WHITE) - islands(BLACK);
  const int t = (d > 0) - (d < 0);
  int size = d * t;
  if (size > MAX_ISLAND_DIFFERENCE) size = MAX_ISLAND_DIFFERENCE;
  return -t * ISLAND_PENALTY[size];
}

bool whiteAdvanced(int f) { return frontPawn[WHITE][f].rank >= WHITE_ADVANCED_RANK; }
bool blackAdvanced(int f) { return frontPawn[BLACK][f].rank <= BLACK_ADVANCED_RANK; }

int32_t centreAdvance(const board::PlyRecord& record) {
  int32_t score = 0;
  if (!fileInfo[WHITE][FILE_C].rammed) {
    if (record.castleSum[WHITE] != board::CASTLED_QUEEN_SIDE && whiteAdvanced(FILE_C)) {
      score += CENTRE_C_ADVANCE;
    }
    if (record.castleSum[BLACK] != board::CASTLED_QUEEN_SIDE && blackAdvanced(FILE_C)) {
      score -= CENTRE_C_ADVANCE;
    }
  }
  for (int f = FILE_D; f <= FILE_E; ++f) {
    if (fileInfo[WHITE][f].rammed) continue;
    if (whiteAdvanced(f)) score += CENTRE_ADVANCE;
    if (blackAdvanced(f)) score -= CENTRE_ADVANCE;
  }
  if (!fileInfo[WHITE][FILE_F].rammed) {
    if (whiteAdvanced(FILE_E) && whiteAdvanced(FILE_F)) score += CENTRE_ADVANCE;
    if (blackAdvanced(FILE_E) && blackAdvanced(FILE_F)) score -= CENTRE_ADVANCE;
  }
  return score;
}

// A missing pawn counts as standing beyond every rank, so an empty file gives no shelter either.
int32_t stormTerm() {
  int32_t score = 0;
  for (int s = BLACK; s <= WHITE; ++s) {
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
    if (fileInfo[WHITE][f].code == CODE_OPEN) openFiles |= uint8_t(1u << (f - 1));
  }
  return openFiles;
}

void evaluatePawns(board::PlyRecord& record) {
  int32_t score = 0;
  int32_t passedSum[2] = {0, 0};
  int8_t passedCount[2] = {0, 0};

  // 1. Gathering.
  SideMasks masks;
  gatherPawns(masks);

  // 2. Per-file flags.
  for (int s = BLACK; s <= WHITE; ++s) {
    for (int f = FILE_A; f <= FILE_H; ++f) {
      if (fileInfo[s][f].count > 0) fileFlags(s, f, masks);
    }
  }

  // 3. Classification, then 4. scoring, file by file.
  for (int s = BLACK; s <= WHITE; ++s) {
    const int c = colourOf(s);
    for (int f = FILE_A; f <= FILE_H; ++f) {
      FileInfo& info = fileInfo[s][f];
      info.code = classify(s, f);
      info.quiet = f != FILE_A && f != FILE_H && info.count > 0 && !info.rammed &&
                   !info.leftContested && !info.rightContested;
      if (info.code >= CODE_PASSED) {
        passedSum[s] += c * passedBonus(record.phase, info.code, f,
                                        relativeRank(s, frontPawn[s][f].rank));
        ++passedCount[s];
      } else {
        score += c * codeScore(record, s, f, info.code);
      }
      score += c * doubledPawns(s, f);
      if (record.phase == 0 && info.quiet) score += c * QUIET_FILE;
    }
  }

  // 5. Totals.
  for (int s = BLACK; s <= WHITE; ++s) {
    if (passedCount[s] > MANY_PASSED) passedSum[s] = passedSum[s] * 2 / passedCount[s];
    score += passedSum[s];
  }
  score += islandTerm();
  score += centreAdvance(record);
  if (record.phase == 0) score += stormTerm();

  const uint8_t openFiles = openFileBits();
  record.pawnScore = score;
  record.passedCount[BLACK] = passedCount[BLACK];
  record.passedCount[WHITE] = passedCount[WHITE];
  record.openFileMask[BLACK] = record.openFileMask[WHITE] = openFiles;
}

}  // namespace eval
