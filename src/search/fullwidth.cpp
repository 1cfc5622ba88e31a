#include "search/fullwidth.h"

#include "search/state.h"

namespace search {

// Placeholder until the full-width search lands.
uint32_t rootSearch(uint8_t) { return 0; }

}  // namespace search
