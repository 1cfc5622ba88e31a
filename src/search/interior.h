// The selective search below the full-width horizon.
#pragma once

namespace search {

// Searches the position reached by playedMove[searchPly + 1] in the window
// plyWindow[searchPly + 1]; the caller has copied its ply record forward and made the move.
// Returns with searchPly at the caller's ply, the move taken back (not a null move) and the
// result in plyBest, plyBestMaterial and pvLines of searchPly + 1.
void interiorSearch();

}  // namespace search
