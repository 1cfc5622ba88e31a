/*
 * Holds the storage for the search's shared globals, which the search code reads and writes
 * directly instead of passing them along. The initialisers give the state at program start, and
 * two routines re-establish parts of it. One returns the selective-line flags to their idle
 * values, the other makes the line and move slots point at a shared empty record. Neither touches
 * the node counters, clocks or ordering tables.
 */
#include "search/state.h"

#include "search/limits.h"

namespace search {

int64_t nodes = 0;
int64_t nodesAtStart = 0;
int64_t nodeLimit = 0;
int64_t startNodeLimit = 0;
int64_t nodeCap = NO_NODE_LIMIT;
int64_t nodeBudget = 0;
uint8_t npsMeasured = 0;
uint8_t stopCmd = 0;
uint8_t abortSearch = 0;
uint8_t ponderStop = 0;
uint8_t ponderhit = 0;
uint8_t pondering = 0;
int8_t levelMax = DEFAULT_LEVEL_MAX;
uint8_t stopReceived = 0;
double hardDeadline = 0.0;

// These start values are repeated in resetSelectiveFlags, so change both together.
int8_t selectiveStartPly = NO_SELECTIVE_PLY;
int8_t nullMode = 0;
int8_t nullSign = 0;
int8_t nullPly = -1;
uint8_t checkLineActive = 0;
int8_t checkLineSign = 0;
int8_t checkLinePly = 0;
uint8_t threatLineActive = 0;
int8_t threatLinePly = 0;
int8_t threatLineSign = 0;
uint8_t fullReplyActive = 0;
int8_t fullReplyPly = 0;


// Static storage starts the plain integer arrays at zero, so plyBest holds 0, not NO_SCORE, until
// a node writes it.
int8_t plySign[SEARCH_PLIES];
int8_t plyStage[SEARCH_PLIES];
Window plyWindow[SEARCH_PLIES];
int32_t plyEval[SEARCH_PLIES];
int32_t plyMaterial[SEARCH_PLIES];
int32_t plyBest[SEARCH_PLIES];
int32_t plyBestMaterial[SEARCH_PLIES];
// The extra row lets a node at the last ply, SEARCH_PLIES - 1, address ply + 1 within bounds.
board::MoveEntry playedMove[SEARCH_PLIES + 1];
board::MoveEntry pvLines[SEARCH_PLIES + 1][LINE_LENGTH];
CandidateEntry candidates[SEARCH_PLIES][CANDIDATE_SLOTS];
InteriorEntry interiorCandidates[SEARCH_PLIES][CANDIDATE_SLOTS];
uint64_t quietReach[SEARCH_PLIES][board::PIECE_TYPES];
uint64_t pawnForkSquares[SEARCH_PLIES][2];
int8_t depthTarget[SEARCH_PLIES];
int8_t depthLimit[SEARCH_PLIES];
int8_t moveDepth[SEARCH_PLIES];
int8_t candidateCount[SEARCH_PLIES];
board::MoveRecord* previousBest[SEARCH_PLIES + 1];
uint8_t quickMove[SEARCH_PLIES];
uint64_t threatTargets[SEARCH_PLIES];
uint64_t pawnAttackSquares[SEARCH_PLIES][2];
KillerSlot killers[SEARCH_PLIES][KILLER_SLOTS];
uint8_t threatPawnMoves[SEARCH_PLIES][ORDER_LIST_SLOTS];
OrderListEntry historyMoves[SEARCH_PLIES][ORDER_LIST_SLOTS];
OrderListEntry gainMoves[SEARCH_PLIES][ORDER_LIST_SLOTS];
int16_t historyCounts[2][89][89];

int8_t iterationDepth = 0;
uint8_t iterationDone = 0;
uint8_t rootExact = 0;
uint8_t aspirationFailed = 0;
uint8_t windowReSearch = 0;
uint8_t noNewIteration = 0;
uint8_t firstIterationOverrun = 0;
uint8_t overrunRestarted = 0;
int8_t rootMovesDone = 0;
int8_t selDepth = 0;
uint8_t hardStop = 0;

int32_t exchangeValue = 0;
int8_t threatPawns = 0;
int8_t threatPieces = 0;
int32_t threatLargest = 0;
int8_t threatSquare = 0;
int8_t threatSlot = 0;

int32_t referenceScore = 0;
int32_t lastScore = 0;
int32_t prevIterScore = 0;
int8_t searchResult = 0;
board::MoveEntry bestLine[LINE_LENGTH];
// An alias, not a copy: writing bestLine[0] changes bestMove at once.
board::MoveEntry& bestMove = bestLine[0];
board::MoveEntry& ponderMove = bestLine[1];

double moveStart = 0.0;
double timeStart = 0.0;
double searchStart = 0.0;
double timeNow = 0.0;

// A flag left out here would carry its value into the next search.
void resetSelectiveFlags() {
  selectiveStartPly = NO_SELECTIVE_PLY;
  nullMode = 0;
  nullSign = 0;
  nullPly = -1;
  checkLineActive = 0;
  checkLineSign = 0;
  checkLinePly = 0;
  threatLineActive = 0;
  threatLinePly = 0;
  threatLineSign = 0;
  fullReplyActive = 0;
  fullReplyPly = 0;
}

// Many slots share this one object, so a write through any of them would show in all.
board::MoveRecord emptyMoveRecord;

void initSearchTables() {
  constexpr int32_t START_WINDOW = 7777;
  emptyMoveRecord = board::MoveRecord{};
  // Must follow the assignment above, which zeroes capSlot, and 0 would read as a slot number.
  emptyMoveRecord.capSlot = board::NO_SLOT;
  for (board::MoveEntry& entry : playedMove) entry.move = &emptyMoveRecord;
  for (auto& line : pvLines) {
    for (board::MoveEntry& entry : line) entry.move = &emptyMoveRecord;
  }
  // This also covers bestMove and ponderMove, which refer to the first two entries.
  for (board::MoveEntry& entry : bestLine) entry.move = &emptyMoveRecord;
  plyWindow[0] = Window{START_WINDOW, START_WINDOW};
}

}  // namespace search
