#include "base/random.h"

namespace base {

namespace {
// The classic portable linear congruential generator with a 15-bit result.
constexpr uint32_t LCG_MULTIPLIER = 1103515245u;
constexpr uint32_t LCG_INCREMENT = 12345u;
uint32_t randomState = 1;
}  // namespace

void seedRandom(uint32_t seed) { randomState = seed; }

int32_t randomValue() {
  randomState = randomState * LCG_MULTIPLIER + LCG_INCREMENT;
  return int32_t((randomState / 65536u) % uint32_t(RANDOM_MAX + 1));
}

}  // namespace base
