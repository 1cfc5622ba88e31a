/*
 * Holds the state of the game being played and answers questions from it. The record grows ahead
 * of play, so makeRoomForNextPly must succeed before entry gamePly + 1 is written. Wanted moves
 * are matched against the legal moves that follow lastGameMove, so the caller gets an entry of the
 * current position rather than its own back.
 */
#include "board/game.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "base/output.h"
#include "board/legal_moves.h"
#include "board/setup.h"
#include "board/state.h"

namespace board {

char gameMode = MODE_COMMANDS;
int16_t gamePly = 0;
int16_t historyBase = 0;
GameMoveRecord* gameRecord = nullptr;
int16_t gameRecordCapacity = GAME_RECORD_START_CAPACITY;
RepetitionEntry gameHistory[GAME_HISTORY_SIZE];
RepetitionEntry* historyCursor = gameHistory;
MoveEntry lastGameMove;
MoveRecord lastGameMoveRecord;
int32_t expectedMaterial = 0;
int32_t lineEndMaterial = 0;
int16_t lineEndPly = -1;
int32_t materialAfterEngineMove = 0;
int32_t materialBeforeLastMove = 0;
uint8_t newPosition = 0;
uint8_t standardStart = 1;
std::string startFen;

int32_t expectedMaterialNow() {
  if (gamePly == 0) return plyRecords[0].E_materiel;
  // The last search applies only one ply past lineEndPly, and only if the material before that ply
  // is what the engine's move left. A lineEndPly of -1 would match gamePly 0, which has already
  // returned.
  const bool searched = gamePly == lineEndPly + 1 && materialBeforeLastMove == materialAfterEngineMove;
  return searched ? lineEndMaterial : materialBeforeLastMove;
}

int16_t gamePlyOfNode() { return int16_t(setupPly + gamePly + searchPly); }

void allocateGameRecord() {
  gameRecord = static_cast<GameMoveRecord*>(std::calloc(size_t(gameRecordCapacity) + 2, sizeof(GameMoveRecord)));
  if (gameRecord == nullptr) base::error("\nErreur I_101");
}

bool makeRoomForNextPly() {
  if (gameRecord != nullptr && gamePly < gameRecordCapacity) return true;
  GameMoveRecord* grown = nullptr;
  const size_t kept = size_t(gameRecordCapacity) + 2;
  const size_t entries = kept + GAME_RECORD_GROWTH;
  // The capacity is counted in 16 bits.
  if (gameRecord != nullptr && gameRecordCapacity <= INT16_MAX - GAME_RECORD_GROWTH) {
    // A failed realloc leaves the old block valid, and gameRecord is replaced only after the null
    // test, so the recorded plies survive. At capacity 500 the block grows from 502 to 552
    // entries.
    grown = static_cast<GameMoveRecord*>(std::realloc(gameRecord, entries * sizeof(GameMoveRecord)));
  }
  if (grown == nullptr) {
    base::error("\nErreur C_103 - Echec calloc");
    return false;
  }
  std::memset(static_cast<void*>(grown + kept), 0, (entries - kept) * sizeof(GameMoveRecord));
  gameRecord = grown;
  gameRecordCapacity = int16_t(gameRecordCapacity + GAME_RECORD_GROWTH);
  return true;
}

bool findGameMove(int8_t from, int8_t to, uint8_t promo, MoveEntry& found) {
  bool seen = false;
  forEachLegalMove(lastGameMove, [&](const MoveEntry& entry) {
    const MoveRecord& candidate = *entry.move;
    // Promotions between the same two squares differ only in promo. For other moves the field is
    // ignored and counts as 0.
    const uint8_t candidatePromo = candidate.special == PROMOTION ? candidate.promo : 0;
    if (seen || candidate.from != from || candidate.to != to || candidatePromo != promo) return;
    found = entry;
    seen = true;
  });
  return seen;
}

bool findGameMove(const MoveEntry& wanted, MoveEntry& found) {
  const MoveRecord* record = wanted.move;
  if (record == nullptr || wanted.kind >= KIND_LIST_END) return false;
  return findGameMove(record->from, record->to, record->special == PROMOTION ? record->promo : 0, found);
}

bool isIrreversible(uint8_t letter, int8_t special, uint8_t capLetter) {
  return letter == PAWN || special == PROMOTION || (capLetter != 0 && capLetter != uint8_t(NO_SLOT));
}

}  // namespace board
