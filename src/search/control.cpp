#include "search/control.h"

#include <cstdio>

#include "board/init.h"
#include "board/setup.h"

#include "search/limits.h"
#include "search/state.h"

namespace search {

int16_t depthAverage[2];
int8_t sideDepthRef[2];
char statusText[STATUS_TEXT_SIZE] = "Waiting ....";
double goArrival = 0;
void (*pollInput)() = nullptr;

void resetControl() {
  nodes = nodesAtStart = nodeLimit = startNodeLimit = nodeBudget = 0;
  nodeCap = NO_NODE_LIMIT;
  npsMeasured = 0;
  stopCmd = abortSearch = ponderStop = ponderhit = pondering = stopReceived = 0;
  levelMax = DEFAULT_LEVEL_MAX;
  hardDeadline = 0;
  nullMode = 0;
  for (int side = 0; side < 2; ++side) {
    depthAverage[side] = 0;
    sideDepthRef[side] = 0;
  }
  for (board::MoveEntry& entry : bestLine) entry = board::MoveEntry{0, 0, 0, 0, &emptyMoveRecord};
  referenceScore = lastScore = prevIterScore = 0;
  searchResult = 0;
  moveStart = timeStart = searchStart = timeNow = 0;
  setStatus(STATUS_WAITING);
  goArrival = 0;
}

namespace {

// A new game's search state: no scores, no selective line.
void startGame() {
  referenceScore = lastScore = prevIterScore = 0;
  resetSelectiveFlags();
}

// The set-up of a game clears the search's game state (board/setup.h), and the board's reports
// quote the node count (board/init.h).
const bool setupHookSet = [] {
  board::setupHooks.searchNewGame = startGame;
  board::reportedNodeCount = &nodes;
  return true;
}();

}  // namespace

void setStatus(const char* text) { std::snprintf(statusText, sizeof statusText, "%s", text); }

void setPlyMaterial(int ply, int32_t material) { plyMaterial[ply] = material; }

}  // namespace search
