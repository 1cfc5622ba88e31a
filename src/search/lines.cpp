#include "search/lines.h"

#include <algorithm>
#include <cstring>

#include "base/output.h"
#include "board/game.h"
#include "board/make_move.h"
#include "board/play.h"
#include "board/refresh.h"
#include "hash/hash.h"
#include "search/move_lists.h"
#include "search/state.h"

namespace search {

namespace {

// Entries a line copy takes at most; with its end code the line stays within LINE_LENGTH.
constexpr int MAX_COPIED = 42;
constexpr int8_t DEEPEST_REPLAY_START = 1;  // the replay runs from the game position or the root

// Ends a line at an entry that cannot be replayed in its position.
constexpr uint8_t END_UNPLAYABLE = board::KIND_LIST_END;

constexpr int8_t NULL_MODE_REPLAY = 1;  // a null move 'M' of the full-width search
constexpr int8_t NULL_MODE_PROBE = 2;   // a null move 'X' of the interior search

bool endsLine(const board::MoveEntry& entry) { return entry.kind >= board::KIND_LIST_END; }

bool isNullMove(const board::MoveEntry& entry) {
  return entry.kind == board::KIND_NULL_MOVE || entry.kind == board::KIND_NULL_THREAT;
}

// Copies source into target entry by entry up to its end code; a line that runs past
// MAX_COPIED moves is cut there.
void copyUpToEnd(const board::MoveEntry* source, board::MoveEntry* target) {
  int i = 0;
  for (; i < MAX_COPIED && !endsLine(source[i]); ++i) target[i] = source[i];
  target[i].kind = endsLine(source[i]) ? source[i].kind : board::KIND_LIST_END;
}

// What a replay changes besides the board, which its take-backs restore.
struct ReplaySnapshot {
  int8_t ply;
  int8_t nullMode;
  board::PlyRecord records[2];  // the start ply's record and the one after it
  uint8_t inCheck[board::PLY_RECORDS];
  uint64_t evasionMask[board::PLY_RECORDS];
  int8_t discoverPiece[board::PLY_RECORDS];
  int8_t discoverDir[board::PLY_RECORDS];
  uint8_t epBit[board::PLY_RECORDS];
  int32_t ttScore;
  board::MoveRecord* ttMove;
  int8_t ttDepthLeft;
  uint8_t ttBound;
};

void takeSnapshot(ReplaySnapshot& saved) {
  saved.ply = board::searchPly;
  saved.nullMode = nullMode;
  saved.records[0] = board::plyRecords[saved.ply];
  saved.records[1] = board::plyRecords[saved.ply + 1];
  std::memcpy(saved.inCheck, board::inCheck, sizeof saved.inCheck);
  std::memcpy(saved.evasionMask, board::evasionMask, sizeof saved.evasionMask);
  std::memcpy(saved.discoverPiece, board::discoverPiece, sizeof saved.discoverPiece);
  std::memcpy(saved.discoverDir, board::discoverDir, sizeof saved.discoverDir);
  std::memcpy(saved.epBit, board::epBit, sizeof saved.epBit);
  saved.ttScore = hash::ttScore;
  saved.ttMove = hash::ttMove;
  saved.ttDepthLeft = hash::ttDepthLeft;
  saved.ttBound = hash::ttBound;
}

void restoreSnapshot(const ReplaySnapshot& saved) {
  board::searchPly = saved.ply;
  nullMode = saved.nullMode;
  board::plyRecords[saved.ply] = saved.records[0];
  board::plyRecords[saved.ply + 1] = saved.records[1];
  std::memcpy(board::inCheck, saved.inCheck, sizeof saved.inCheck);
  std::memcpy(board::evasionMask, saved.evasionMask, sizeof saved.evasionMask);
  std::memcpy(board::discoverPiece, saved.discoverPiece, sizeof saved.discoverPiece);
  std::memcpy(board::discoverDir, saved.discoverDir, sizeof saved.discoverDir);
  std::memcpy(board::epBit, saved.epBit, sizeof saved.epBit);
  hash::ttScore = saved.ttScore;
  hash::ttMove = saved.ttMove;
  hash::ttDepthLeft = saved.ttDepthLeft;
  hash::ttBound = saved.ttBound;
}

// Moves the replay one ply down without a move: the record and check state are carried over.
void carryToNextPly() {
  const int8_t ply = board::searchPly;
  board::copyPlyRecord(ply);
  board::inCheck[ply + 1] = board::inCheck[ply];
  board::evasionMask[ply + 1] = board::evasionMask[ply];
  board::discoverPiece[ply + 1] = board::discoverPiece[ply];
  board::discoverDir[ply + 1] = board::discoverDir[ply];
  board::searchPly = int8_t(ply + 1);
  board::regenList[board::searchPly][0] = 0;
}

// A line being replayed: the moves played so far, to be taken back, and the last probe.
struct Replay {
  board::MoveEntry played[board::PLY_RECORDS];
  int count = 0;
  const board::MoveEntry* previous = &board::lastGameMove;
  uint8_t lastProbe = hash::TT_MISS;
  board::MoveRecord* probedMove = nullptr;

  bool roomForMove() const { return board::searchPly < board::MAX_SEARCH_PLY && count < board::PLY_RECORDS; }

  // A null move: the other side moves at the next ply, with no check.
  void playNull(const board::MoveEntry& entry) {
    carryToNextPly();
    board::sideToMove = int8_t(1 - board::sideToMove);
    nullMode = entry.kind == board::KIND_NULL_MOVE ? NULL_MODE_REPLAY : NULL_MODE_PROBE;
    board::refreshMoves(entry);
    played[count++] = entry;
    previous = &entry;
  }

  // Makes a validated move in the replay's order (the refresh before the castling rights); with
  // probe the new position is looked up in the table first.
  void playMove(const board::MoveEntry& lineEntry, board::MoveRecord& record, bool probe) {
    const board::MoveEntry entry{lineEntry.kind, lineEntry.mover, record.capLetter, record.capSlot, &record};
    board::copyPlyRecord(board::searchPly);
    board::makeMove(entry.mover, record.from, record.to, record.special, record.promo, 1);
    if (probe) {
      lastProbe = hash::ttProbe(hash::positionKey(search::nullMode), 0, uint8_t(nullMode + 2));
      probedMove = hash::ttMove;
    }
    ++board::searchPly;
    board::regenList[board::searchPly][0] = 0;
    board::refreshMoves(entry);
    board::updateCastling(entry.mover, record.from, record.to);
    played[count++] = entry;
    previous = &lineEntry;
  }

  // Takes back every move played, newest first.
  void takeBackAll() {
    while (count > 0) {
      board::MoveEntry& entry = played[--count];
      --board::searchPly;
      if (isNullMove(entry))
        board::sideToMove = int8_t(1 - board::sideToMove);
      else
        board::unmakeMove(entry, 1);
    }
  }
};

// The record the entry's move has in the mover's lists at this ply when the mover is a live
// piece of the side to move and the move passes the legality filter; null otherwise. An
// impossible mover is reported.
board::MoveRecord* validatedRecord(const board::MoveEntry& entry, const board::MoveEntry& previous) {
  const int8_t slot = entry.mover;
  if (slot < 0 || slot >= board::PIECE_SLOTS || board::pieceList[slot].letter == 0 ||
      board::pieceList[slot].side != board::sideToMove) {
    base::error("\nJ2_857");
    return nullptr;
  }
  if (entry.move == nullptr) return nullptr;
  const board::MoveRecord& move = *entry.move;
  board::MoveRecord* record = findUsableRecord(slot, move.from, move.to, move.special, move.promo);
  return isUsableAndLegal(record, previous) ? record : nullptr;
}

bool nextIsInTable(const board::MoveEntry* line, int index) {
  return index + 1 < LINE_LENGTH && line[index + 1].kind == END_IN_TABLE;
}

// Plays the line's moves from entry `index`; returns the index of its end code, or -1 when an
// entry could not be played (that entry then ends the line).
int playLine(board::MoveEntry* line, int index, Replay& replay) {
  for (; index < LINE_LENGTH && !endsLine(line[index]); ++index) {
    board::MoveEntry& entry = line[index];
    if (!replay.roomForMove()) return -1;
    if (isNullMove(entry)) {
      replay.playNull(entry);
      continue;
    }
    board::MoveRecord* record = validatedRecord(entry, *replay.previous);
    if (record == nullptr) {
      entry.kind = END_UNPLAYABLE;
      return -1;
    }
    replay.playMove(entry, *record, nextIsInTable(line, index));
  }
  return index < LINE_LENGTH ? index : -1;
}

// Writes the moves stored exactly for the line's end positions from entry `index` on, playing
// each, up to levelMax; the entry after the last one written gets 'z'. With no stored move the
// line keeps its 'p'.
void extendFromTable(board::MoveEntry* line, int index, Replay& replay) {
  const int first = index;
  while (index < LINE_LENGTH - 1 && replay.lastProbe == hash::TT_EXACT && replay.probedMove != nullptr &&
         board::searchPly <= levelMax) {
    board::MoveRecord& stored = *replay.probedMove;
    board::MoveEntry& entry = line[index];
    entry = board::MoveEntry{KIND_INTERIOR, board::board[stored.from].slot, board::board[stored.to].occupant,
                             board::board[stored.to].slot, &stored};
    board::MoveRecord* record = validatedRecord(entry, *replay.previous);
    if (record == nullptr) break;
    // The taken piece comes from the record: for en passant it is not on the destination.
    entry.capLetter = record->capLetter;
    entry.capSlot = record->capSlot;
    entry.move = record;
    ++index;
    if (board::searchPly + 1 > levelMax || !replay.roomForMove()) break;
    replay.playMove(entry, *record, true);
  }
  if (index > first || line[index].kind != END_IN_TABLE) line[index].kind = END_HASH;
}

}  // namespace

void copyLine() {
  const int8_t ply = board::searchPly;
  copyUpToEnd(pvLines[ply + 1], pvLines[ply] + 1);
}

void copyBestLine() { copyUpToEnd(pvLines[1], bestLine); }

void replayLine(board::MoveEntry* line, int8_t mode) {
  if (board::searchPly > DEEPEST_REPLAY_START || board::searchPly < 0) return;
  // 1. The state the replay changes is kept aside.
  ReplaySnapshot saved;
  takeSnapshot(saved);
  if (board::searchPly == 0) board::enterSearchRoot();
  // 2. Where the replay starts: mode 1 skips the first move, already played.
  Replay replay;
  int index = 0;
  if (mode == 1) {
    if (endsLine(line[0])) {
      restoreSnapshot(saved);
      return;
    }
    carryToNextPly();
    replay.previous = &line[0];
    index = 1;
  }
  // 3. The line's moves played.
  const int end = playLine(line, index, replay);
  // 4. A line that ends in the table goes on from it.
  if (end >= 0 && line[end].kind == END_IN_TABLE) extendFromTable(line, end, replay);
  // 5. Every move taken back and the state restored.
  replay.takeBackAll();
  restoreSnapshot(saved);
}

}  // namespace search
