#include "search/limits.h"

#include "search/state.h"

namespace search {

void limitCheck() {}

void realTimeCheck() {}

}  // namespace search
