// Position keys, the transposition table and the sizing of both hash tables.
#pragma once

#include <cstdint>

#include "board/state.h"

namespace hash {

// ttProbe results.
constexpr uint8_t TT_EXACT = 1;
constexpr uint8_t TT_SHALLOW = 2;
constexpr uint8_t TT_BOUND = 3;
constexpr uint8_t TT_MISS = 99;

// Bounds as stored and as reported in ttBound.
constexpr uint8_t BOUND_UPPER = 1;
constexpr uint8_t BOUND_EXACT = 2;
constexpr uint8_t BOUND_LOWER = 3;
constexpr uint8_t BOUND_REFUSED = 99;

struct TtEntry {
  uint32_t keyHigh;            // 0 means empty
  int32_t score;
  board::MoveRecord* move;
  int8_t depthLeft;            // -1 for an entry stored as absolute
  uint8_t flags;               // bound << 3 | absolute << 1 | aux
};

// Pawn-table entry; its use belongs to the pawn structure code.
struct PawnEntry {
  uint32_t keyHigh;            // 0 means empty
  int32_t score;
  uint8_t passedWhite;
  uint8_t passedBlack;
  uint8_t openFilesBlack;
  uint8_t openFilesWhite;
};

extern TtEntry* ttTable;       // null when not allocated
extern uint32_t ttEntries, ttHalf, ttMask;
extern PawnEntry* pawnTable;   // null when not allocated: pawn structure is then evaluated every time
extern uint32_t pawnEntries, pawnHalf, pawnMask;
extern uint8_t hashEnabled;    // 1 when the transposition table exists
extern uint32_t ttStores, ttDisplaced, pawnStores, pawnDisplaced;

// Results of the last probe.
extern int32_t ttScore;
extern board::MoveRecord* ttMove;
extern int8_t ttDepthLeft;
extern uint8_t ttBound;

// Key tables, filled from the fixed seed.
extern uint64_t pieceKeys[12 * 64];
extern uint64_t sideKeys[2];
extern uint64_t castleKeys[36];
extern uint64_t epKeys[64];
extern uint64_t nullKeys[3];
extern uint64_t pawnKeys[2 * 64];
extern uint64_t pawnCastleKeys[36];
extern uint64_t pawnQueenKeys[4];
extern uint64_t pawnPhaseKeys[4];

double uniformRandom(int32_t& seed);
int randomBit(int32_t& seed);

void sizeHashTables(int16_t ttMB, int16_t pawnMB);
void freeHashTables();
uint64_t positionKey();
void ttStore(uint64_t key, int32_t score, int8_t depth, uint8_t absolute, uint8_t aux, uint8_t bound,
             const board::MoveEntry& move);
uint8_t ttProbe(uint64_t key, int8_t depth, uint8_t anyDepth);

}  // namespace hash
