#include "uci/settings.h"

#include "search/clock.h"
#include "search/control.h"
#include "search/limits.h"

namespace uci {

uint8_t ponderOption;
uint8_t soundOption;

namespace {

constexpr double SECONDS_PER_MINUTE = 60.0;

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

void giveStartValues() {
  ponderOption = 1;
  soundOption = 0;
  search::limits = search::startLimits();
  search::resetClock();
  search::sideDepthRef[0] = search::sideDepthRef[1] = START_SIDE_DEPTH_REF;
}

void setStartDepthAverage() {
  for (int side = 0; side < 2; ++side) {
    search::depthAverage[0] = search::depthAverage[1] = depthForMinutes(search::clockTime[side] / SECONDS_PER_MINUTE);
  }
}

}  // namespace uci
