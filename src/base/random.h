// The runtime pseudo-random generator the book's choices use: values 0..32767, seeded once.
#pragma once

#include <cstdint>

namespace base {

constexpr int32_t RANDOM_MAX = 32767;

void seedRandom(uint32_t seed);
int32_t randomValue();   // 0..RANDOM_MAX

}  // namespace base
