#include "search/repetition.h"

namespace search {

// Placeholder until the repetition test lands.
uint8_t repetition(int16_t) { return 0; }

}  // namespace search
