#include "search/state.h"

namespace search {

int32_t nodes = 0;
int32_t nodesAtStart = 0;
int64_t nodeLimit = 0;
uint8_t stopCmd = 0;
uint8_t abortSearch = 0;
uint8_t ponderStop = 0;
uint8_t ponderhit = 0;
uint8_t pondering = 0;
int8_t levelMax = DEFAULT_LEVEL_MAX;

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

int8_t kingDistanceRef = 0;
int32_t plyMaterial[board::PLY_RECORDS];

int32_t referenceScore = 0;
int32_t lastScore = 0;
int32_t prevIterScore = 0;
int8_t searchResult = 0;
board::MoveEntry bestMove;
board::MoveEntry ponderMove;

double moveStart = 0.0;
double timeStart = 0.0;
double searchStart = 0.0;
double timeNow = 0.0;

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

}  // namespace search
