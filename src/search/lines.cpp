#include "search/lines.h"

#include "search/state.h"

namespace search {

// Placeholders until the line routines land.
void copyLine() {}
void copyBestLine() {}
void replayLine(board::MoveEntry*, int8_t) {}

}  // namespace search
