// Sizing, allocation and release of the transposition and pawn tables.
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "hash/hash.h"
#include "shell/output.h"
#include "shell/platform.h"

namespace hash {

TtEntry* ttTable = nullptr;
uint32_t ttEntries = 0, ttHalf = 0, ttMask = 0;
PawnEntry* pawnTable = nullptr;
uint32_t pawnEntries = 0, pawnHalf = 0, pawnMask = 0;
uint8_t hashEnabled = 0;
uint32_t ttStores = 0, ttDisplaced = 0, pawnStores = 0, pawnDisplaced = 0;

namespace {

constexpr int64_t MEGABYTE = int64_t(1) << 20;
constexpr uint32_t MIN_ENTRIES = 2;              // two slots, one per half
constexpr uint32_t MAX_ENTRIES = uint32_t(1) << 31;   // the largest power of two a u32 count holds
constexpr uint32_t TOO_LARGE = 0;                // entry count of a request no table can meet

// Returns the largest power of two not above the megabytes' worth of entries, at least
// MIN_ENTRIES, or TOO_LARGE when that exceeds MAX_ENTRIES.
uint32_t entriesFor(int32_t megabytes, int8_t entrySize) {
  const int64_t fitting = int64_t(megabytes) * MEGABYTE / entrySize;
  if (fitting >= int64_t(MAX_ENTRIES) * 2) return TOO_LARGE;
  uint32_t entries = MIN_ENTRIES;
  while (int64_t(entries) * 2 <= fitting) entries *= 2;
  return entries;
}

// Returns a zero-filled table of the given entries, or null when the memory cannot be had.
template <typename Entry>
Entry* allocateTable(uint32_t entries) {
  if (entries == TOO_LARGE) return nullptr;
  Entry* table = static_cast<Entry*>(std::calloc(entries, sizeof(Entry)));
  shell::adviseHugePages(table, size_t(entries) * sizeof(Entry));
  return table;
}

void freeTables() {
  std::free(ttTable);
  std::free(pawnTable);
  ttTable = nullptr;
  pawnTable = nullptr;
}

void sendSizeLine() {
  char text[64];
  const int64_t megabytes = int64_t(ttEntrySize) * ttEntries / MEGABYTE;
  std::snprintf(text, sizeof text, "Taille des hash tables : %d", int(megabytes));
  shell::info(text);
}

}  // namespace

void sizeHashTables(int32_t ttMB, int32_t pawnMB) {
  // 1.
  ttEntries = pawnEntries = 0;
  hashEnabled = 0;
  // 2.
  if (ttMB < 1) return;
  // 3.
  ttEntries = entriesFor(ttMB, ttEntrySize);
  pawnEntries = entriesFor(pawnMB, pawnEntrySize);
  // 4.
  ttHalf = ttEntries / 2;
  ttMask = ttHalf - 1;
  pawnHalf = pawnEntries / 2;
  pawnMask = pawnHalf - 1;
  // 5. A table that cannot be had is left null with no entries, and the GUI is told; the engine
  // runs on without it.
  freeTables();
  generateKeys();
  ttTable = allocateTable<TtEntry>(ttEntries);
  pawnTable = allocateTable<PawnEntry>(pawnEntries);
  if (ttTable != nullptr) {
    hashEnabled = 1;
  } else {
    ttEntries = ttHalf = ttMask = 0;
    shell::errorWithValue("Table de transposition impossible \xE0 allouer (%d Mo) : recherche sans table",
                          ttMB);
  }
  if (pawnTable == nullptr) {
    pawnEntries = pawnHalf = pawnMask = 0;
    shell::errorWithValue("Table des pions impossible \xE0 allouer (%d Mo) : structure recalcul\xE9" "e \xE0 chaque appel",
                          pawnMB);
  }
  // 6.
  sendSizeLine();
}

void freeHashTables() {
  freeTables();
  ttEntries = ttHalf = ttMask = 0;
  pawnEntries = pawnHalf = pawnMask = 0;
  hashEnabled = 0;
}

void clearHashTables() {
  if (ttTable != nullptr) std::memset(static_cast<void*>(ttTable), 0, size_t(ttEntries) * sizeof(TtEntry));
  if (pawnTable != nullptr) std::memset(static_cast<void*>(pawnTable), 0, size_t(pawnEntries) * sizeof(PawnEntry));
}

}  // namespace hash
