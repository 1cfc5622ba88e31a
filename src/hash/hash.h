// Position keys from the board's key tables, the transposition table and the sizing of both hash
// tables.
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

// Bytes per entry as the sizing counts them; the records below have exactly these sizes.
constexpr int8_t ttEntrySize = 16;
constexpr int8_t pawnEntrySize = 12;

constexpr int64_t MEGABYTE = int64_t(1) << 20;   // the Hash option counts in these


// depthLeft of an entry stored as absolute.
constexpr int8_t ABSOLUTE_DEPTH = -1;

struct TtEntry {
  uint32_t keyHigh;            // high half of the key; 0 means empty
  int32_t score;
  uint32_t move;               // 1 + index of the best move's record in board::moveTable, 0 for none
  int8_t depthLeft;            // ABSOLUTE_DEPTH for an entry stored as absolute
  uint8_t flags;               // 8 * bound + 2 * absolute + aux
  uint16_t era;                // ttEra when stored; an entry of another era is empty
};
// A 32-bit move reference instead of a pointer keeps the entry at the size the sizing counts.
static_assert(sizeof(TtEntry) == ttEntrySize);

// Pawn-table entry; its use belongs to the pawn structure code.
struct PawnEntry {
  uint32_t keyHigh;            // 0 means empty
  int32_t score;
  uint8_t passedWhite;
  uint8_t passedBlack;
  uint8_t openFiles;           // bit f - 1 for a file without pawns, the same for both sides
  uint8_t era;                 // pawnEra when stored; an entry of another era is empty
};
static_assert(sizeof(PawnEntry) == pawnEntrySize);

// Both tables hold their entries in pairs, half as many pairs as entries: a key's pair is its low
// half AND the mask, slot 1 its first entry and slot 2 the one right after it, so that a probe
// reads one cache line where slots kept apart would cost two misses.
extern TtEntry* ttTable;       // null when not allocated; aligned so that no pair straddles a line
extern uint32_t ttEntries, ttHalf, ttMask;   // entries, pairs, pairs - 1
extern PawnEntry* pawnTable;   // null when not allocated: pawn structure is then evaluated every time
extern uint32_t pawnEntries, pawnHalf, pawnMask;   // entries, pairs, pairs - 1
extern uint8_t hashEnabled;    // 1 when the transposition table exists
// The era of the transposition table's live entries. Emptying the table moves to the next era
// instead of zeroing every entry; only when the count comes round to an era in use again are the
// entries zeroed.
extern uint16_t ttEra;
extern uint8_t pawnEra;        // the same for the pawn table
// Stores, and stores that pushed another position from slot 1 to slot 2; reset per root iteration.
extern uint32_t ttStores, ttDisplaced, pawnStores, pawnDisplaced;

// Results of the last probe.
extern int32_t ttScore;
extern board::MoveRecord* ttMove;   // null when the entry holds no move
extern int8_t ttDepthLeft;
extern uint8_t ttBound;             // a BOUND_ value



// Sizes both tables from megabytes, regenerates the keys and allocates the tables zero-filled,
// each before its old one is released: a table that cannot be had keeps the old one in use.
// A ttMB below 1 turns hashing off and keeps the tables as they are.
void sizeHashTables(int32_t ttMB, int32_t pawnMB);

// Releases both tables; hashing is off afterwards.
void freeHashTables();

// Empties every entry of both tables, keeping their sizes, by a new era of each.
void clearHashTables();

// Returns the key of the position at searchPly, or 0 when hashing is off; nullMode (0..2) tells
// a position reached through a null move from the same position without one.
uint64_t positionKey(int8_t nullMode);

// The key positionKey will give once the move, one of the side to move's, is made at searchPly.
uint64_t keyAfter(const board::MoveRecord& move, int8_t nullMode);

constexpr uint32_t SLOT_2 = 1;   // slot 2 of a key, counted from its slot 1

// Slot 1 of the key in the transposition table, which must exist; slot 2 follows it.
inline TtEntry* ttSlots(uint64_t key) { return &ttTable[2 * (uint32_t(key) & ttMask)]; }

// Slot 1 of the key in the pawn table, which must exist; slot 2 follows it.
inline PawnEntry* pawnSlots(uint64_t key) { return &pawnTable[2 * (uint32_t(key) & pawnMask)]; }

// Asks for the key's slots ahead of its probe, so that the wait for memory overlaps other work.
// Always inlined: GCC takes a function that only prefetches for one without effects and drops
// its calls.
[[gnu::always_inline]] inline void prefetchSlots(uint64_t key) {
  if (hashEnabled == 0) return;
  __builtin_prefetch(ttSlots(key));
}

// Stores a search result under the key in slot 1, moving a different position there to slot 2.
void ttStore(uint64_t key, int32_t score, int8_t depth, uint8_t absolute, uint8_t aux, uint8_t bound,
             const board::MoveEntry& move);

// Looks the key up, leaves the entry in ttScore, ttMove, ttDepthLeft and ttBound, and returns
// TT_EXACT, TT_SHALLOW, TT_BOUND or TT_MISS.
uint8_t ttProbe(uint64_t key, int8_t depth, uint8_t anyDepth);

}  // namespace hash
