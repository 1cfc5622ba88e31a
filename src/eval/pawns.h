// Pawn structure: per-file codes, the pawn score and the pawn table that caches it.
#pragma once

#include <cstdint>

#include "board/state.h"
#include "hash/hash.h"

namespace eval {

// File indexes run 1..8 (a..h); 0 and 9 are never-filled borders so that f - 1 and f + 1
// can be read without tests.
constexpr int FILE_SLOTS = 10;

// Empty values of the per-file tables: a missing White pawn is below rank 1, a missing Black
// pawn above rank 8, so "ahead" and "behind" tests need no special case.
constexpr int8_t NO_WHITE_REAR = 9;
constexpr int8_t NO_BLACK_REAR = 0;
constexpr int8_t NO_WHITE_FRONT = 0;
constexpr int8_t NO_BLACK_FRONT = 9;

// Structure codes of a side's file.
constexpr uint8_t CODE_OPEN = 0;
constexpr uint8_t CODE_HALF_OPEN = 1;
constexpr uint8_t CODE_RAMMED_DEFENDED = 2;
constexpr uint8_t CODE_RAMMED_SUPPORTED = 3;
constexpr uint8_t CODE_RAMMED_ADVANCED = 4;
constexpr uint8_t CODE_RAMMED_BACK = 5;
constexpr uint8_t CODE_CONTESTED_BESIDE = 6;
constexpr uint8_t CODE_CONTESTED_DEFENDED = 7;
constexpr uint8_t CODE_CONTESTED_SUPPORTABLE = 8;
constexpr uint8_t CODE_CONTESTED_ADVANCED = 9;
constexpr uint8_t CODE_CONTESTED_BACK = 10;
constexpr uint8_t CODE_DEFENDED = 11;
constexpr uint8_t CODE_BESIDE = 12;
constexpr uint8_t CODE_SUPPORTABLE = 13;
constexpr uint8_t CODE_BACKWARD = 14;
constexpr uint8_t CODE_STOP_ATTACKED = 15;
constexpr uint8_t CODE_PASSED = 16;
constexpr uint8_t CODE_PASSED_SUPPORTABLE = 17;
constexpr uint8_t CODE_PASSED_CONNECTED = 18;
constexpr uint8_t CODE_PASSED_DEFENDED = 19;

// What one side's pawns on one file look like, about the side's front pawn there. The flags the
// code is found from are file masks kept only while evaluatePawns runs.
struct FileInfo {
  uint8_t code;
  uint8_t count;            // the side's pawns on the file
};

struct FrontPawn {
  int8_t rank;
};

// Per-file tables of the last evaluatePawns run, indexed by side and file; valid until the next.
extern int8_t rearRank[2][FILE_SLOTS];
extern FrontPawn frontPawn[2][FILE_SLOTS];
extern FileInfo fileInfo[2][FILE_SLOTS];

// Scores the pawn skeleton of searchPly's record, through the pawn table when it exists.
void pawnStructure();

// Full pawn evaluation into the given record, without the table; fills the per-file tables.
void evaluatePawns(board::PlyRecord& record);

// Returns the open-file mask of the last evaluatePawns run: bit f - 1 for a file without pawns.
uint8_t openFileBits();

// Returns the key of the pawn skeleton and of what its score depends on, from searchPly's record.
uint64_t pawnKey();

// The key pawnKey will give once the move, one of the side to move's, is made, as far as the
// move changes the pawns: what it does to the castling rights, the phase or the queens is not
// foreseen.
uint64_t pawnKeyAfter(const board::MoveRecord& move);

// Asks for the pawn-table slots of the position a move of a pawn or onto one leads to, ahead of
// the child's probe; a key foreseen wrong costs only the prefetch. Always inlined: GCC takes a
// function that only prefetches for one without effects and drops its calls.
[[gnu::always_inline]] inline void prefetchPawnSlots(const board::MoveRecord& move) {
  if (hash::pawnTable == nullptr || (move.letter != board::PAWN && move.capLetter != board::PAWN)) return;
  __builtin_prefetch(hash::pawnSlots(pawnKeyAfter(move)));
}

// Copies the key's entry into searchPly's record and returns true, or returns false.
bool pawnProbe(uint64_t key);

// Stores searchPly's pawn results under the key, moving a different slot-1 entry to slot 2.
void pawnStore(uint64_t key);

}  // namespace eval
