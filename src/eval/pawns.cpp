// The full pawn-structure evaluation: gathering, per-file flags, codes, scores and totals.
#include <bit>
#include <cstring>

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

// The side's pawns on the file as a rank mask: bit rank - 1 for each.
uint8_t pawnRanks(int side, int file) {
  return uint8_t(board::pieceSets[side][board::SET_PAWN] >> (RANKS * (file - 1)));
}

bool pawnOf(int side, int file, int rank) {
  if (rank < FIRST_RANK || rank > LAST_RANK) return false;
  return (pawnRanks(side, file) >> (rank - 1) & 1) != 0;
}

void resetTables() {
  std::memset(fileInfo, 0, sizeof fileInfo);
  for (int f = 0; f < FILE_SLOTS; ++f) {
    rearRank[WHITE][f] = NO_WHITE_REAR;
    rearRank[BLACK][f] = NO_BLACK_REAR;
    frontPawn[WHITE][f] = {NO_WHITE_FRONT, board::NO_SLOT};
    frontPawn[BLACK][f] = {NO_BLACK_FRONT, board::NO_SLOT};
  }
}

// Per side and file the count, the rearmost and the frontmost pawn, read from the pawn sets.
void gatherPawns() {
  for (int s = BLACK; s <= WHITE; ++s) {
    for (int f = FILE_A; f <= FILE_H; ++f) {
      const uint8_t ranks = pawnRanks(s, f);
      if (ranks == 0) continue;
      const int8_t lowest = int8_t(std::countr_zero(ranks) + FIRST_RANK);
      const int8_t highest = int8_t(LAST_RANK - std::countl_zero(ranks));
      const int8_t front = s == WHITE ? highest : lowest;
      fileInfo[s][f].count = uint8_t(std::popcount(ranks));
      rearRank[s][f] = s == WHITE ? lowest : highest;
      frontPawn[s][f] = {front, board::board[10 * f + front].slot};
    }
  }
}

// A rearmost own pawn behind fr on file nf that the enemy's front pawn there does not stop.
bool potentialSupport(int s, int nf, int fr) {
  const int c = colourOf(s);
  return rearRank[s][nf] * c < fr * c && frontPawn[1 - s][nf].rank * c > (fr - c) * c;
}

// No enemy pawn of file nf stands ahead of fr.
bool neighbourClear(int s, int nf, int fr) {
  const int c = colourOf(s);
  return rearRank[1 - s][nf] * c <= fr * c;
}

void fileFlags(int s, int f) {
  FileInfo& info = fileInfo[s][f];
  const int e = 1 - s;
  const int c = colourOf(s);
  const int fr = frontPawn[s][f].rank;
  const bool left = f > FILE_A;
  const bool right = f < FILE_H;

  info.enemyOnFile = fileInfo[e][f].count > 0;
  info.rammed = info.enemyOnFile && frontPawn[BLACK][f].rank == frontPawn[WHITE][f].rank + 1;

  if (left && pawnOf(s, f - 1, fr - c)) info.defended = info.supportLeft = 1;
  if (right && pawnOf(s, f + 1, fr - c)) info.defended = info.supportRight = 1;
  if (left && !info.supportLeft) info.supportLeft = potentialSupport(s, f - 1, fr);
  if (right && !info.supportRight) info.supportRight = potentialSupport(s, f + 1, fr);

  info.besideLeft = left && pawnOf(s, f - 1, fr);
  info.besideRight = right && pawnOf(s, f + 1, fr);
  info.beside = info.besideLeft || info.besideRight;

  info.leftContested =
      left && (info.supportLeft || info.besideLeft) && frontPawn[e][f - 1].rank * c > fr * c;
  info.rightContested =
      right && (info.supportRight || info.besideRight) && frontPawn[e][f + 1].rank * c > fr * c;

  const bool leftClear = !left || neighbourClear(s, f - 1, fr);
  const bool rightClear = !right || neighbourClear(s, f + 1, fr);
  info.adjacentClear = leftClear && rightClear;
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

int islands(int s) {
  int count = 0;
  for (int f = FILE_A; f <= FILE_H; ++f) {
    if (fileInfo[s][f].count > 0 && fileInfo[s][f - 1].count == 0) ++count;
  }
  return count;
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
  resetTables();
  int32_t score = 0;
  int32_t passedSum[2] = {0, 0};
  int8_t passedCount[2] = {0, 0};

  // 1. Gathering.
  gatherPawns();

  // 2. Per-file flags.
  for (int s = BLACK; s <= WHITE; ++s) {
    for (int f = FILE_A; f <= FILE_H; ++f) {
      if (fileInfo[s][f].count > 0) fileFlags(s, f);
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
