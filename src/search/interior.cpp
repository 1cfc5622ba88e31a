#include "search/interior.h"

#include "search/state.h"

namespace search {

// Placeholder until the interior search lands.
void interiorSearch() {}

}  // namespace search
