// The pawn table: the key of a pawn skeleton, the two-slot probe and store, and the cached
// pawn-structure routine the search calls.
#include <bit>

#include "board/keys.h"
#include "board/occupancy.h"
#include "board/setup.h"
#include "eval/pawns.h"
#include "hash/hash.h"

namespace eval {

namespace {

constexpr int KEY_HALF_BITS = 32;
constexpr int SQUARE_BITS = 64;

uint32_t highHalf(uint64_t key) { return uint32_t(key >> KEY_HALF_BITS); }

}  // namespace

uint64_t pawnKey() {
  const board::PlyRecord& record = board::plyRecords[board::searchPly];
  uint64_t key = 0;
  for (int side = board::BLACK; side <= board::WHITE; ++side) {
    for (uint64_t pawns = board::pieceSets[side][board::SET_PAWN]; pawns != 0; pawns &= pawns - 1) {
      key ^= board::pawnKeys[side * SQUARE_BITS + std::countr_zero(pawns)];
    }
  }
  key ^= board::pawnCastleKeys[board::CASTLE_STATES * record.castleSum[board::BLACK] +
                              record.castleSum[board::WHITE]];
  key ^= board::pawnPhaseKeys[record.phase];
  key ^= board::pawnQueenKeys[(record.E_materiel_dames[board::BLACK] == 0) +
                             2 * (record.E_materiel_dames[board::WHITE] == 0)];
  return key;
}

bool pawnProbe(uint64_t key) {
  // keyHigh 0 marks an empty entry, so such a key is never taken as found.
  const uint32_t high = highHalf(key);
  if (high == 0) return false;
  const hash::PawnEntry* entry = hash::pawnSlots(key);
  if (entry->keyHigh != high) {
    entry += hash::SLOT_2;
    if (entry->keyHigh != high) return false;
  }
  board::PlyRecord& record = board::plyRecords[board::searchPly];
  record.pawnScore = entry->score;
  record.passedCount[board::WHITE] = int8_t(entry->passedWhite);
  record.passedCount[board::BLACK] = int8_t(entry->passedBlack);
  record.openFileMask[board::BLACK] = entry->openFilesBlack;
  record.openFileMask[board::WHITE] = entry->openFilesWhite;
  return true;
}

void pawnStore(uint64_t key) {
  board::PlyRecord& record = board::plyRecords[board::searchPly];
  hash::PawnEntry* slot = hash::pawnSlots(key);
  const uint32_t high = highHalf(key);
  if (slot->keyHigh != 0 && slot->keyHigh != high) {
    slot[hash::SLOT_2] = *slot;
    ++hash::pawnDisplaced;
  }
  ++hash::pawnStores;
  const uint8_t openFiles = openFileBits();
  slot->keyHigh = high;
  slot->score = record.pawnScore;
  slot->passedWhite = uint8_t(record.passedCount[board::WHITE]);
  slot->passedBlack = uint8_t(record.passedCount[board::BLACK]);
  slot->openFilesBlack = slot->openFilesWhite = openFiles;
  record.openFileMask[board::BLACK] = record.openFileMask[board::WHITE] = openFiles;
}

void pawnStructure() {
  board::PlyRecord& record = board::plyRecords[board::searchPly];
  if (hash::pawnTable == nullptr) {
    evaluatePawns(record);
    return;
  }
  const uint64_t key = pawnKey();
  if (pawnProbe(key)) return;
  evaluatePawns(record);
  pawnStore(key);
}

namespace {

// The set-up of a game computes the new position's pawn structure (board/setup.h).
const bool setupHookSet = [] {
  board::setupHooks.pawnStructure = pawnStructure;
  return true;
}();

}  // namespace

}  // namespace eval
