/*
 * Defines the search limits, options and clock settings as plain globals and gives them their
 * start values. giveStartValues leaves clockTime, clockMs and depthAverage alone. The last is
 * worked out from clockTime, so setStartClocks has to run before setStartDepthAverage.
 */
#include "uci/settings.h"

namespace uci {

double clockTime[2];
int16_t increment[2];
double goMovetime;
int32_t goNodes;
int8_t goDepth;
int8_t goMate;
int16_t goMovestogo;
int32_t clockMs[2];
int32_t movetimeMs;

uint8_t goInfinite;
uint8_t goClock;
uint8_t goUseClock;
uint8_t goMovetimeFlag;
uint8_t goNodesFlag;
uint8_t goMovestogoFlag;
uint8_t goDepthFlag;
uint8_t goMateFlag;

uint8_t ponderOption;
uint8_t reserve5s;
uint8_t soundOption;

double kbdCredit;
double moveCredit;
double usedTime[2];
double allotTime[2];
int32_t npsEst;
int16_t depthAverage[2];
int8_t sideDepthRef[2];

namespace {

constexpr double SECONDS_PER_MINUTE = 60.0;
constexpr double MILLISECONDS_PER_SECOND = 1000.0;

// Start depth in tenths of a ply for a clock of the given minutes.
int16_t depthForMinutes(double minutes) {
  // The 20 minute bound is inclusive and the others are not: exactly 10 minutes gives 40, exactly
  // 5 gives 30. The 60 second start clock is 1 minute and so gives 30, three plies.
  if (minutes >= 20) return 50;
  if (minutes > 10) return 44;
  if (minutes > 5) return 40;
  return 30;
}

}  // namespace

bool searchUntilStop() { return goInfinite && !goDepthFlag && !goMateFlag; }

void giveStartValues() {
  ponderOption = 1;
  kbdCredit = moveCredit = START_CREDIT;
  increment[0] = increment[1] = 0;
  usedTime[0] = usedTime[1] = 0.0;
  goMovetime = START_MOVETIME;
  movetimeMs = int32_t(START_MOVETIME * MILLISECONDS_PER_SECOND);
  // With goUseClock at 0, a timed search takes its time from the 15 second movetime, not from the
  // clocks.
  goClock = 1;
  goUseClock = 0;
  reserve5s = 0;
  goNodes = START_GO_NODES;
  soundOption = 0;
  goDepth = goMate = 0;
  goMovestogo = 0;
  goInfinite = goMovetimeFlag = goNodesFlag = goMovestogoFlag = goDepthFlag = goMateFlag = 0;
  allotTime[0] = allotTime[1] = 0.0;
  sideDepthRef[0] = sideDepthRef[1] = START_SIDE_DEPTH_REF;
  npsEst = START_NPS_ESTIMATE;
}

void setStartClocks() {
  clockTime[0] = clockTime[1] = START_CLOCK_TIME;
  clockMs[0] = clockMs[1] = int32_t(START_CLOCK_TIME * MILLISECONDS_PER_SECOND);
}

void setStartDepthAverage() {
  for (int side = 0; side < 2; ++side) {
    depthAverage[0] = depthAverage[1] = depthForMinutes(clockTime[side] / SECONDS_PER_MINUTE);
  }
}

}  // namespace uci
