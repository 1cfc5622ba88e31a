// Sizing, allocation and release of the transposition and pawn tables.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "base/output.h"
#include "base/platform.h"
#include "board/init.h"
#include "board/keys.h"
#include "hash/hash.h"

namespace hash {

TtEntry* ttTable = nullptr;
uint32_t ttEntries = 0, ttHalf = 0, ttMask = 0;
PawnEntry* pawnTable = nullptr;
uint32_t pawnEntries = 0, pawnHalf = 0, pawnMask = 0;
uint8_t hashEnabled = 0;
uint16_t ttEra = 0;
uint8_t pawnEra = 0;
uint32_t ttStores = 0, ttDisplaced = 0, pawnStores = 0, pawnDisplaced = 0;

namespace {

constexpr uint32_t MIN_ENTRIES = 2;              // one pair of slots
constexpr uint32_t MAX_ENTRIES = uint32_t(1) << 31;   // the largest power of two a u32 count holds
constexpr uint32_t TOO_LARGE = 0;                // entry count of a request no table can meet

// What the GUI is told of a table that cannot be had, with the old one kept or without one.
constexpr const char* TT_KEPT =
    "Table de transposition impossible \xE0 allouer (%d Mo) : table pr\xE9" "c\xE9" "dente conserv\xE9" "e";
constexpr const char* TT_NONE = "Table de transposition impossible \xE0 allouer (%d Mo) : recherche sans table";
constexpr const char* PAWNS_KEPT =
    "Table des pions impossible \xE0 allouer (%d Mo) : table pr\xE9" "c\xE9" "dente conserv\xE9" "e";
constexpr const char* PAWNS_NONE =
    "Table des pions impossible \xE0 allouer (%d Mo) : structure recalcul\xE9" "e \xE0 chaque appel";

// Returns the largest power of two not above the megabytes' worth of entries, at least
// MIN_ENTRIES, or TOO_LARGE when that exceeds MAX_ENTRIES.
uint32_t entriesFor(int32_t megabytes, int8_t entrySize) {
  const int64_t fitting = int64_t(megabytes) * MEGABYTE / entrySize;
  if (fitting >= int64_t(MAX_ENTRIES) * 2) return TOO_LARGE;
  uint32_t entries = MIN_ENTRIES;
  while (int64_t(entries) * 2 <= fitting) entries *= 2;
  return entries;
}

// The blocks the tables lie in, as allocated. Each table starts at a cache line boundary, so
// that no pair of transposition slots straddles two lines, and a table of a huge page or more
// at a huge page boundary, so that the system can back all of it with huge pages.
constexpr uintptr_t CACHE_LINE = 64;
constexpr uintptr_t HUGE_PAGE = base::HUGE_PAGE_BYTES;
void* ttBlock = nullptr;
void* pawnBlock = nullptr;

// A block and the table aligned inside it.
template <typename Entry>
struct Allocation {
  void* block = nullptr;
  Entry* table = nullptr;
};

// Returns a zero-filled table of the given entries, its memory in place (outside any search),
// or a null table when the memory cannot be had. calloc leaves a large block's zero pages
// untouched, where an aligned allocation would have to clear them.
template <typename Entry>
Allocation<Entry> allocateTable(uint32_t entries) {
  if (entries == TOO_LARGE) return {};
  const size_t bytes = size_t(entries) * sizeof(Entry);
  const uintptr_t alignment = bytes >= HUGE_PAGE ? HUGE_PAGE : CACHE_LINE;
  void* block = std::calloc(bytes + alignment, 1);
  if (block == nullptr) return {};
  const uintptr_t start = (reinterpret_cast<uintptr_t>(block) + alignment - 1) & ~(alignment - 1);
  Entry* table = reinterpret_cast<Entry*>(start);
  base::adviseHugePages(table, bytes);
  base::touchPages(table, bytes);
  return {block, table};
}

void freeTables() {
  std::free(ttBlock);
  std::free(pawnBlock);
  ttBlock = pawnBlock = nullptr;
  ttTable = nullptr;
  pawnTable = nullptr;
}

// A table's entry count with its pairs and the mask that finds a key's pair; 0 for no table.
struct TableSize {
  uint32_t entries = 0, half = 0, mask = 0;
};

TableSize sizeOf(uint32_t entries) {
  if (entries == 0) return TableSize{};
  return TableSize{entries, entries / 2, entries / 2 - 1};
}

// Puts a new zero-filled table of the wanted size in place of the old one, which is released
// only then; when the memory cannot be had the old table stays in use with its size. Returns
// false in that case.
template <typename Entry>
bool replaceTable(Entry*& table, void*& block, TableSize& size, uint32_t wanted) {
  const Allocation<Entry> fresh = allocateTable<Entry>(wanted);
  if (fresh.table == nullptr) {
    if (table == nullptr) size = TableSize{};
    return false;
  }
  std::free(block);
  block = fresh.block;
  table = fresh.table;
  size = sizeOf(wanted);
  return true;
}

void sendSizeLine() {
  char text[64];
  const int64_t megabytes = int64_t(ttEntrySize) * ttEntries / MEGABYTE;
  std::snprintf(text, sizeof text, "Taille des hash tables : %d", int(megabytes));
  base::info(text);
}

}  // namespace

void sizeHashTables(int32_t ttMB, int32_t pawnMB) {
  // 1. The sizes in use are kept aside for a new table that cannot be had.
  TableSize tt{ttEntries, ttHalf, ttMask};
  TableSize pawns{pawnEntries, pawnHalf, pawnMask};
  ttEntries = pawnEntries = 0;
  hashEnabled = 0;
  // 2. A Hash below 1 turns hashing off.
  if (ttMB < 1) return;
  // 3-4. The new sizes.
  const uint32_t ttWanted = entriesFor(ttMB, ttEntrySize);
  const uint32_t pawnWanted = entriesFor(pawnMB, pawnEntrySize);
  // 5. Each new table is had before its old one is released. A table that cannot be had keeps
  // the old one in use, or, without one, is left null with no entries; the GUI is told either
  // way and the engine runs on.
  board::generateKeys();
  board::resetPieceKey();
  const bool ttKept = ttTable != nullptr;
  if (!replaceTable(ttTable, ttBlock, tt, ttWanted)) base::errorWithValue(ttKept ? TT_KEPT : TT_NONE, ttMB);
  const bool pawnsKept = pawnTable != nullptr;
  if (!replaceTable(pawnTable, pawnBlock, pawns, pawnWanted)) {
    base::errorWithValue(pawnsKept ? PAWNS_KEPT : PAWNS_NONE, pawnMB);
  }
  ttEntries = tt.entries, ttHalf = tt.half, ttMask = tt.mask;
  pawnEntries = pawns.entries, pawnHalf = pawns.half, pawnMask = pawns.mask;
  hashEnabled = ttTable != nullptr && ttEntries != 0;
  // 6. The sizes reported.
  sendSizeLine();
}

void freeHashTables() {
  freeTables();
  ttEntries = ttHalf = ttMask = 0;
  pawnEntries = pawnHalf = pawnMask = 0;
  hashEnabled = 0;
}

void clearHashTables() {
  // A new era empties the table at once, where zeroing it costs a pass over all of it (which the
  // bench would pay before each of its positions).
  ++ttEra;
  if (ttTable != nullptr && ttEra == 0) std::memset(static_cast<void*>(ttTable), 0, size_t(ttEntries) * sizeof(TtEntry));
  ++pawnEra;
  if (pawnTable != nullptr && pawnEra == 0) std::memset(static_cast<void*>(pawnTable), 0, size_t(pawnEntries) * sizeof(PawnEntry));
}

}  // namespace hash
