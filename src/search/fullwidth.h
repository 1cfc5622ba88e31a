// The full-width search of the upper tree, called once per search at the root (ply 1).
#pragma once

#include <cstdint>

namespace search {

// Searches the position reached by playedMove[searchPly + 1] in plyWindow[searchPly + 1];
// scout 1 asks for a null-window search first. At the root it returns the search's result code.
uint32_t rootSearch(uint8_t scout);

struct FullWidthNode;

// One more pass over the root's moves in the order of the passes before it (a MultiPV line).
void searchRootPass(FullWidthNode& node);

}  // namespace search
