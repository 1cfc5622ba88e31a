// The pawn table: the key of a pawn skeleton, the two-slot probe and store, and the cached
// pawn-structure routine the search calls.
#include <bit>
#include <cassert>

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

// An entry of an earlier era is empty, whatever its key.
bool holds(const hash::PawnEntry& entry, uint32_t keyHigh) {
  return entry.keyHigh == keyHigh && entry.era == hash::pawnEra;
}

// The pawns' part of a key: the pawn keys of every pawn in the sets.
uint64_t pawnsPart(uint64_t blackPawns, uint64_t whitePawns) {
  uint64_t key = 0;
  for (uint64_t pawns = blackPawns; pawns != 0; pawns &= pawns - 1) {
    key ^= board::pawnKeys[board::BLACK * SQUARE_BITS + std::countr_zero(pawns)];
  }
  for (uint64_t pawns = whitePawns; pawns != 0; pawns &= pawns - 1) {
    key ^= board::pawnKeys[board::WHITE * SQUARE_BITS + std::countr_zero(pawns)];
  }
  return key;
}

// Per ply the pawns' part of the last key made there, with the pawn sets it belongs to: the
// search asks for the key of a node's pawns once for every pawn move it tries there, and the
// key after a move, foreseen in the parent, is the child's. Every generation gives the same
// keys, so a part stays true for its sets once the keys exist; the first pawn key, 0 before
// the first generation, tells a part made before it.
struct PawnsPart {
  uint64_t pawns[2];   // by side index
  uint64_t firstKey;   // board::pawnKeys[0] when the part was made
  uint64_t part;
};
PawnsPart pawnsParts[board::PLY_RECORDS];

uint64_t pawnsPartAt(int ply, uint64_t blackPawns, uint64_t whitePawns) {
  PawnsPart& kept = pawnsParts[ply];
  if (kept.pawns[board::BLACK] != blackPawns || kept.pawns[board::WHITE] != whitePawns ||
      kept.firstKey != board::pawnKeys[0]) {
    kept = PawnsPart{{blackPawns, whitePawns}, board::pawnKeys[0], pawnsPart(blackPawns, whitePawns)};
  }
  assert(kept.part == pawnsPart(blackPawns, whitePawns));
  return kept.part;
}

}  // namespace

uint64_t pawnKey() {
  const board::PlyRecord& record = board::plyRecords[board::searchPly];
  uint64_t key = pawnsPartAt(board::searchPly, board::pieceSets[board::BLACK][board::SET_PAWN],
                             board::pieceSets[board::WHITE][board::SET_PAWN]);
  key ^= board::pawnCastleKeys[board::CASTLE_STATES * record.castleSum[board::BLACK] +
                              record.castleSum[board::WHITE]];
  key ^= board::pawnPhaseKeys[record.phase];
  key ^= board::pawnQueenKeys[(record.E_materiel_dames[board::BLACK] == 0) +
                             2 * (record.E_materiel_dames[board::WHITE] == 0)];
  return key;
}

uint64_t pawnKeyAfter(const board::MoveRecord& move) {
  const int side = board::sideToMove;
  const uint64_t keyNow = pawnKey();
  uint64_t pawns[2] = {board::pieceSets[board::BLACK][board::SET_PAWN], board::pieceSets[board::WHITE][board::SET_PAWN]};
  uint64_t change = 0;
  if (move.letter == board::PAWN) {
    const int from = board::board[move.from].bit;
    pawns[side] ^= uint64_t(1) << from;
    change ^= board::pawnKeys[side * SQUARE_BITS + from];
    if (move.promo == 0) {
      pawns[side] ^= uint64_t(1) << move.toBit;
      change ^= board::pawnKeys[side * SQUARE_BITS + move.toBit];
    }
  }
  if (move.capLetter == board::PAWN) {
    const int8_t forward = side == board::WHITE ? 1 : -1;
    const int8_t victim = move.special == board::EN_PASSANT ? int8_t(move.to - forward) : move.to;
    const int bit = board::board[victim].bit;
    pawns[1 - side] ^= uint64_t(1) << bit;
    change ^= board::pawnKeys[(1 - side) * SQUARE_BITS + bit];
  }
  // The child's pawns' part, kept for its own probe.
  const PawnsPart& now = pawnsParts[board::searchPly];
  pawnsParts[board::searchPly + 1] =
      PawnsPart{{pawns[board::BLACK], pawns[board::WHITE]}, now.firstKey, now.part ^ change};
  return keyNow ^ change;
}

bool pawnProbe(uint64_t key) {
  // keyHigh 0 marks an empty entry, so such a key is never taken as found.
  const uint32_t high = highHalf(key);
  if (high == 0) return false;
  const hash::PawnEntry* entry = hash::pawnSlots(key);
  if (!holds(*entry, high)) {
    entry += hash::SLOT_2;
    if (!holds(*entry, high)) return false;
  }
  board::PlyRecord& record = board::plyRecords[board::searchPly];
  record.pawnScore = entry->score;
  record.passedCount[board::WHITE] = int8_t(entry->passedWhite);
  record.passedCount[board::BLACK] = int8_t(entry->passedBlack);
  record.openFileMask[board::BLACK] = record.openFileMask[board::WHITE] = entry->openFiles;
  return true;
}

void pawnStore(uint64_t key) {
  board::PlyRecord& record = board::plyRecords[board::searchPly];
  hash::PawnEntry* slot = hash::pawnSlots(key);
  const uint32_t high = highHalf(key);
  if (slot->keyHigh != 0 && slot->era == hash::pawnEra && slot->keyHigh != high) {
    slot[hash::SLOT_2] = *slot;
    ++hash::pawnDisplaced;
  }
  ++hash::pawnStores;
  // evaluatePawns has just written the open files into the record.
  const uint8_t openFiles = record.openFileMask[board::WHITE];
  slot->keyHigh = high;
  slot->score = record.pawnScore;
  slot->passedWhite = uint8_t(record.passedCount[board::WHITE]);
  slot->passedBlack = uint8_t(record.passedCount[board::BLACK]);
  slot->openFiles = openFiles;
  slot->era = hash::pawnEra;
}

void pawnStructure() {
  board::PlyRecord& record = board::plyRecords[board::searchPly];
  if (hash::pawnTable == nullptr) {
    evaluatePawns(record);
    return;
  }
  const uint64_t key = pawnKey();
  // A hit fills only the record; rearRank, frontPawn and fileInfo still describe the last position
  // evaluatePawns worked on.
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
