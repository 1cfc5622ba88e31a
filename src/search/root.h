// The root of the full-width search: iterative deepening in an aspiration window, the end of
// each pass, the progress and pv lines, the depth statistics and the root's result code.
#pragma once

#include <cstdint>
#include <string>

#include "board/state.h"
#include "search/node.h"

namespace search {

// First iteration depth from the table entry of the root position (before the depth limits).
void setFirstIterationDepth();

// Clears the flags of the iterations, so that no check sees those of the previous search.
void resetRootFlags();

// The rest of the root preparation: clears the iteration flags, takes the hint, seeds the best
// line with a legal move and quarters the budget after a winning capture. False when the limit
// check then ends the search.
bool prepareRoot(FullWidthNode& node);

// Root part of a pass start: the aspiration window of a new iteration, the input poll and the
// pass flags. False when the poll ended the search.
bool startRootPass(FullWidthNode& node);

// Sends the currmove lines for the root move just made (when the iteration is deep enough).
void reportCurrentMove(const board::MoveEntry& move, int number);

// A root move became the best: the root bonus, the exact-score flag, the pv line, and the best
// line while no iteration has completed.
void rootMoveImproved(FullWidthNode& node);

// End of a root pass: returns true when another pass follows (a full-window re-search, a
// restart or the next iteration), false when the search has finished.
bool endRootPass(FullWidthNode& node);

// The root's result code from the best line and the last score.
uint32_t rootResultCode();

// True when the game's last move captured or promoted; the set-up's placeholder move does neither.
bool lastMoveWonMaterial();

// Deepest iteration this search may run: levelMax, or less for go depth and go mate.
int8_t iterationCap();

// What the score of a pv line is: the score, or a bound on it from a pass that failed.
enum class ScoreBound : uint8_t { EXACT, LOWER, UPPER };

// The score part of a pv line: " score cp N" or " score mate N", and " lowerbound" or
// " upperbound" for a bound. No score of the search lies between the largest centipawn score
// and the longest mate its plies can hold, but a window edge may: such a bound is sent as the
// nearest score in range that bounds the same side, and such a score as centipawns.
std::string scoreText(int32_t score, ScoreBound bound = ScoreBound::EXACT);

// Hashfull figure: per mille of the stores that displaced another position, at most 999.
int32_t hashfull();

// The periodic line with the speed, the nodes and the hashfull figure.
void sendPeriodicLine();

}  // namespace search
