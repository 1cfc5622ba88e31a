// The interior search's node: its local state, its stages, and the routines that the move
// stages (interior_stages.cpp) and the node's own steps (interior.cpp) share.
#pragma once

#include <cstdint>

#include "board/occupancy.h"
#include "board/state.h"
#include "search/state.h"

namespace search::interior {

// Stages of a node, as held in plyStage.
constexpr int8_t STAGE_ENTRY = 0;           // stand pat and the null move
constexpr int8_t STAGE_CAPTURES = 1;
constexpr int8_t STAGE_MAIN = 4;
constexpr int8_t STAGE_CHECKS_ONLY = 9;
constexpr int8_t STAGE_THREAT_REPLIES = 11;
constexpr int8_t STAGE_EVERYTHING = 12;
// What the stage controller may answer instead of a stage.
constexpr int8_t STAGE_FINISH = -1;
constexpr int8_t STAGE_RETURN = -2;

constexpr int8_t ORDER_NOT_WORTH = 12;      // candidate order: not worth searching later
constexpr int8_t EXCHANGE_UNKNOWN = -2;
constexpr int8_t EXCHANGE_LOSES = -1;
constexpr int8_t EXCHANGE_WINS = 1;
constexpr uint8_t TRIED_NOT_YET = 0;
constexpr uint8_t TRIED_SEARCHED = 1;
constexpr uint8_t TRIED_DROPPED = 2;
constexpr int8_t LEGAL_UNKNOWN = 0;
constexpr int8_t LEGAL_YES = 1;
constexpr int8_t LEGAL_NO = -1;

// A move whose optimistic value is this far below the best so far is not worth searching.
constexpr int32_t FUTILITY_MARGIN = 2000;
// Up to this ply captures are searched without the optimistic test.
constexpr int8_t FULL_CAPTURE_PLY = 5;
// What a pawn on its last ranks may still gain: a queen for the pawn.
constexpr int32_t PROMOTION_GAIN = 85000;
// The most a fork can win.
constexpr int32_t FORK_GAIN = board::QUEEN_VALUE;

enum class Next { Continue, Return };

// Local state of one interior node, cleared on entry.
struct InteriorNode {
  int8_t ply;
  int8_t sign;          // plySign[ply]
  int8_t firstSlot;     // own pieces are firstSlot .. firstSlot + 15
  bool inCheck;
  bool ownForce;        // the side to move attacks more valuable pieces (E_force > 0)
  int32_t alpha;
  int32_t beta;
  int32_t eval;         // plyEval[ply]
  board::MoveRecord* storedMove;   // the table's move for this position, from the parent's probe
  bool ownsSelectiveStart;         // the node opened the selective subtree itself
  // Stage permissions, computed once at entry.
  int8_t captureLimit;
  int8_t forkLimit;
  int8_t checkLineLimit;
  int32_t checkBudget;
  bool checksAllowed;
  bool knightForksAllowed;
  bool pawnForksAllowed;
  // Flags of the node's progress.
  bool hasResult;
  bool moveImproved;
  bool stoodPat;
  bool nullTried;
  bool nullFailedLow;
  bool threat;            // the null move showed a threat that no move has parried yet
  bool threatParried;
  int8_t threatTarget;    // square of the own piece the threat takes, 0 none
  bool lesserAttacker;    // the threat is a cheaper piece taking a dearer one
  bool futilityRaise;     // a dropped move might have beaten the best score
  int8_t legalSeen;       // set to 1 by the legality filter once a legal move is met
  bool tableMode;         // later stages walk the candidate table instead of the piece list
  bool tableComplete;     // the candidate table holds every move of the position
  int16_t count;          // entries in the candidate table
};

// Walks the stage's moves through its filter and searches those that pass; Return when the
// node must return.
Next runStage(InteriorNode& node, int8_t stage);

// True when the side to move has a legal move: one already seen, or one found by running the
// legality filter over the candidate table (and the piece list beyond a full table).
bool anyLegalMove(InteriorNode& node);

// Searches one move that a stage filter let through (legality filter, make, draws, table,
// static child at levelMax, or the child's search, then the node's bookkeeping).
Next searchMove(InteriorNode& node, InteriorEntry& entry);

// The legality filter on a candidate: 1 when legal; fills entry.legal and node.legalSeen.
int8_t filterLegality(InteriorNode& node, InteriorEntry& entry);

}  // namespace search::interior
