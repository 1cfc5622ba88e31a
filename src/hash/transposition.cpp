// The transposition table: two slots per key, the newest position always in slot 1.
#include <cstdint>

#include "board/keys.h"
#include "hash/hash.h"

namespace hash {

int32_t ttScore = 0;
board::MoveRecord* ttMove = nullptr;
int8_t ttDepthLeft = 0;
uint8_t ttBound = BOUND_REFUSED;

namespace {

constexpr int BOUND_SHIFT = 3;          // flags: bound above, 2 * absolute + aux below
constexpr uint8_t MODE_MASK = 7;
constexpr uint8_t ABSOLUTE_MODE = 2;    // 2 * absolute
constexpr uint8_t NO_MOVE = 0;          // TtEntry::move of an entry without a move
constexpr int8_t LAST_MOVE_PLY = 38;    // moves stored from deeper plies are dropped
constexpr int8_t UNUSED_SQUARE = 0;     // from of a zeroed record, never of a move-table record

uint32_t highHalf(uint64_t key) { return uint32_t(key >> board::HALF_KEY_BITS); }

// An entry of an earlier era is empty, whatever its key.
bool holds(const TtEntry& entry, uint32_t keyHigh) { return entry.keyHigh == keyHigh && entry.era == ttEra; }
bool isEmpty(const TtEntry& entry) { return entry.keyHigh == 0 || entry.era != ttEra; }

// Returns the reference stored for the entry's move: none for list ends, null moves, plies above
// LAST_MOVE_PLY, and records outside the move table or zeroed like the empty move record.
uint32_t moveReference(const board::MoveEntry& entry) {
  if (entry.kind >= board::KIND_LIST_END || entry.kind == board::KIND_NULL_MOVE ||
      entry.kind == board::KIND_NULL_THREAT || board::searchPly > LAST_MOVE_PLY)
    return NO_MOVE;
  const board::MoveRecord* record = entry.move;
  if (record == nullptr || board::moveTable == nullptr || record->from == UNUSED_SQUARE) return NO_MOVE;
  // Compared as addresses: a record outside the table is not an element of it.
  const uintptr_t first = reinterpret_cast<uintptr_t>(board::moveTable);
  const uintptr_t address = reinterpret_cast<uintptr_t>(record);
  const uintptr_t end = first + sizeof(board::MoveRecord) * board::MOVE_TABLE_CAPACITY;
  if (address < first || address >= end) return NO_MOVE;
  return uint32_t(record - board::moveTable) + 1;
}

board::MoveRecord* recordOf(uint32_t reference) {
  return reference == NO_MOVE ? nullptr : &board::moveTable[reference - 1];
}

uint8_t refuse() {
  ttBound = BOUND_REFUSED;
  return TT_MISS;
}

// A mate score counts the plies from the root to the mate; in the table it counts them from the
// ply where it was stored, so that a position reached again at another ply keeps its true
// distance to the mate.
constexpr int32_t MATE_SCORES = 900000;   // a magnitude above this is a mate score

int32_t storedScore(int32_t score) {
  if (score > MATE_SCORES) return score + board::searchPly;
  if (score < -MATE_SCORES) return score - board::searchPly;
  return score;
}

int32_t scoreAtPly(int32_t stored) {
  if (stored > MATE_SCORES) return stored - board::searchPly;
  if (stored < -MATE_SCORES) return stored + board::searchPly;
  return stored;
}

}  // namespace

void ttStore(uint64_t key, int32_t score, int8_t depth, uint8_t absolute, uint8_t aux, uint8_t bound,
             const board::MoveEntry& move) {
  // 1. A key whose high half is 0 cannot be told from an empty entry, so it is never stored.
  if (hashEnabled == 0 || score == 0 || highHalf(key) == 0) return;
  // 2. The depth left, or absolute.
  if (depth < 1) depth = 1;
  const uint8_t isAbsolute = absolute != 0 ? 1 : 0;
  const int8_t depthLeft = isAbsolute ? ABSOLUTE_DEPTH : int8_t(depth - board::searchPly);
  // 3. A different position in slot 1 moves to slot 2.
  const uint32_t keyHigh = highHalf(key);
  TtEntry& slot1 = *ttSlots(key);
  if (!isEmpty(slot1) && slot1.keyHigh != keyHigh) {
    (&slot1)[SLOT_2] = slot1;
    ++ttDisplaced;
  }
  // 4. The entry written into slot 1.
  ++ttStores;
  slot1.keyHigh = keyHigh;
  slot1.score = storedScore(score);
  slot1.move = moveReference(move);
  slot1.depthLeft = depthLeft;
  slot1.flags = uint8_t((bound << BOUND_SHIFT) + isAbsolute * ABSOLUTE_MODE + aux);
  slot1.era = ttEra;
}

uint8_t ttProbe(uint64_t key, int8_t depth, uint8_t anyDepth) {
  // 1. No table, no entry.
  if (hashEnabled == 0) return TT_MISS;
  if (depth < 1) depth = 1;
  ttMove = nullptr;
  // 2. A key whose high half is 0 would match every empty entry.
  const uint32_t keyHigh = highHalf(key);
  if (keyHigh == 0) return TT_MISS;
  const TtEntry* entry = ttSlots(key);
  if (!holds(*entry, keyHigh)) entry += SLOT_2;
  if (!holds(*entry, keyHigh)) return TT_MISS;
  // 3. The entry's score, move, depth and bound read.
  ttScore = scoreAtPly(entry->score);
  ttMove = recordOf(entry->move);
  ttDepthLeft = entry->depthLeft;
  ttBound = BOUND_EXACT;
  const uint8_t bound = entry->flags >> BOUND_SHIFT;
  const uint8_t mode = entry->flags & MODE_MASK;
  // 4. An entry from a shallower search than this one leaves a negative adjustment.
  int16_t adjustment = 0;
  if (anyDepth == 0) {
    const int8_t ply = board::searchPly;
    if (ply > depth) return refuse();
    if (ply == depth) {
      // An absolute entry stored inside a null-move line (aux 1 or 2) does not serve here.
      if (mode == ABSOLUTE_MODE + 1 || mode == ABSOLUTE_MODE + 2) return refuse();
    } else {
      if (mode != 0) return refuse();
      adjustment = int16_t(ply - depth + ttDepthLeft);
    }
  }
  // 5. A bound answers as a bound, a score as exact; either is shallow with a negative adjustment.
  if (bound == BOUND_UPPER || bound == BOUND_LOWER) {
    ttBound = bound;
    return adjustment >= 0 ? TT_BOUND : TT_SHALLOW;
  }
  return adjustment >= 0 ? TT_EXACT : TT_SHALLOW;
}

}  // namespace hash
