// The state of one full-width node while it searches: its window, what it has found, and how
// far its move ordering has got. The full-width search keeps one per node on its stack and
// hands it to the move ordering and to the root's bookkeeping.
#pragma once

#include <cstdint>

#include "board/state.h"

namespace search {

// Ordering stages of a full-width node, in the order they run; REPEATED walks a complete
// candidate table in the order of the previous pass.
enum class Stage : int8_t {
  REPEATED = 0,
  HINT = 1,
  CAPTURES = 2,
  THREATS = 3,
  PAWN_THREATS = 6,
  HISTORY = 7,
  GAIN = 8,
  CHECKS = 9,
  QUIET = 10,
  ALL = 12,
  DONE = 13,
};

constexpr int8_t NO_ENTRY = -1;
constexpr int8_t NOT_REDUCED = 0;

struct FullWidthNode {
  // Fixed at entry.
  int8_t ply = 0;
  int32_t alpha = 0;
  int32_t beta = 0;
  int32_t entryAlpha = 0;          // alpha before the scout window narrowed it
  uint8_t scout = 0;               // searched with a null window first
  bool inCheck = false;
  bool oddPly = false;             // a ply of the side to move at the root
  int8_t recaptureSquare = 0;      // destination of the entering move
  board::MoveRecord* hint = nullptr;
  bool opponentActive = false;
  int8_t reducedDepth = NOT_REDUCED;

  // Per node.
  bool searchedAgain = false;      // the scout result was searched again with the full window
  int8_t legalSeen = 0;            // the legality filter has passed a move
  bool threatEvalDone = false;
  int8_t threatSquare = 0;         // the most valuable own piece the threat evaluation found lost
  int8_t threatSlot = 0;

  // Per pass.
  bool hasBest = false;
  bool moveSearched = false;
  bool frontierSkip = false;       // a move was skipped at the frontier
  int8_t currmoveCount = 0;        // root moves handed to the search this pass
  bool newIteration = false;       // the root's next pass starts an iteration (aspiration window)
  int8_t bestEntry = NO_ENTRY;     // candidate that is the node's best this pass
  int8_t previousBestEntry = NO_ENTRY;

  // Move ordering.
  Stage stage = Stage::HINT;
  bool stageStarted = false;
  bool tableComplete = false;
  bool hintFound = false;          // candidate 0 is the hint
  bool goodCapture = false;
  int cursor = 0;                  // next candidate a stage walk looks at
  int8_t repeatedGroup = 0;        // REPEATED: best entry, then ordered or improved, then the rest
  bool masksBuilt = false;
  uint64_t pawnAttacks = 0;        // squares the opponent's pawns move to
  uint64_t minorAttacks = 0;       // and its knights and bishops
  uint64_t rookAttacks = 0;        // and its rooks
  uint64_t allAttacks = 0;         // every opponent piece
  uint64_t forkTargets = 0;        // squares of own pieces the opponent forks
  bool threatTaken = false;        // threatSquares of the ply hold the threat's lines
  int8_t pawnListCount = 0;
  int8_t historyListCount = 0;
  int8_t gainListCount = 0;
};

}  // namespace search
