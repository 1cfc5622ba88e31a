// The search's private state: the selective-line flags, the per-ply search arrays shared by the
// full-width and interior searches, the candidate and ordering tables, the tactical tests'
// results and the root iteration state. Only src/search (and its tests) include this; what the
// other folders see of the search is in search/control.h.
#pragma once

#include <cstdint>

#include "board/occupancy.h"
#include "board/state.h"
#include "search/control.h"

namespace search {

using board::ROOT_PLY;
constexpr int64_t POLL_INTERVAL = int64_t(1) << 16;   // the search polls the input every so many nodes
constexpr int8_t NO_SELECTIVE_PLY = -1;   // selectiveStartPly outside an interior subtree (255)
constexpr int32_t NO_SCORE = -999999;
constexpr int32_t MATE_SCORE = 999001;     // a side mated at ply p scores p - MATE_SCORE
constexpr int32_t MATE_THRESHOLD = 900000; // a magnitude above this is a mate score

// Per-ply arrays run over plies 0..40; a line holds up to 43 moves and its end code.
constexpr int SEARCH_PLIES = board::PLY_RECORDS;
constexpr int MAX_CANDIDATES = 126;       // moves a candidate table holds
constexpr int CANDIDATE_SLOTS = 128;      // with the terminator and a scratch entry
constexpr int KILLER_SLOTS = 5;
constexpr int ORDER_LIST_SLOTS = 4;
constexpr int16_t ORDER_LIST_END = -1000;


// Line-end codes: a kind byte of 100 or more ends a line and says why.
constexpr uint8_t END_STAND_PAT = 'e';        // End
constexpr uint8_t END_STAND_PAT_NULL = 'f';   // End2
constexpr uint8_t END_FIFTY_MOVES = 'g';      // 50 coups
constexpr uint8_t END_REPETITION = 'h';       // Repetition
constexpr uint8_t END_MATE = 'i';             // Mat
constexpr uint8_t END_STALEMATE = 'j';        // Pat
constexpr uint8_t END_THREAT = 'k';           // Passe_actif
constexpr uint8_t END_NO_BETTER = 'l';        // End3(AS)
constexpr uint8_t END_NULL_PROBE = 'n';       // E_passe
constexpr uint8_t END_LEVEL_MAX = 'o';        // Levelmax
constexpr uint8_t END_IN_TABLE = 'p';         // the rest of the line lies in the table
constexpr uint8_t END_DRAW = 'r';             // Nulle
constexpr uint8_t END_NO_SUITE = 's';         // Absence suite search)
constexpr uint8_t END_DESCENT = 'x';          // Montee search
constexpr uint8_t END_NO_LINE = 'y';          // Montee extend
constexpr uint8_t END_HASH = 'z';             // Hash

// One generated move of a full-width node and what its search and ordering learnt of it. The
// pointers and scores come first and the bytes after them, so that the entry packs into 48 bytes.
struct CandidateEntry {
  board::MoveRecord* record;   // null ends the table
  board::MoveRecord* childBest;
  int32_t score;
  int32_t prevScore;
  int32_t probeScore;
  uint8_t tried;               // 0 not yet searched, 1 searched, 2 dropped or skipped
  int8_t legal;                // 0 not tested, 1 legal, -1 illegal
  uint8_t improved;
  uint8_t ordered;
  uint8_t scoreValid;
  uint8_t scoreBound;
  int8_t order;
  int8_t givesCheckCache;      // -1 not known
  int8_t exchange;             // -2 not computed
  int8_t maskTested;           // -1 not tested
  uint8_t safe;
  uint8_t unsafe;
  int8_t probeResult;
  int8_t probeBound;
  int8_t probeDepth;
  int8_t index;
};
static_assert(sizeof(CandidateEntry) == 48);

// One move of an interior node's candidate table and what the node learnt of it. The interior
// search keeps its own table of these small entries, four to a cache line, since it builds one
// at almost every node it searches.
struct InteriorEntry {
  board::MoveRecord* record;
  int8_t order;
  uint8_t tried;               // 0 not yet searched, 1 searched, 2 dropped
  int8_t legal;                // 0 not tested, 1 legal, -1 illegal
  int8_t exchange;             // -2 not computed
};
static_assert(sizeof(InteriorEntry) == 16);

struct KillerSlot {
  uint8_t slot;
  board::MoveRecord* move;
  int32_t count;
};

struct OrderListEntry {
  uint8_t candidate;
  int16_t value;
};

struct Window {
  int32_t alpha;
  int32_t beta;
};


// --- Selective-line flags of the interior search, reset at every set-up ---
extern int8_t selectiveStartPly;
extern int8_t nullSign;
extern int8_t nullPly;
extern uint8_t checkLineActive;
extern int8_t checkLineSign;
extern int8_t checkLinePly;
extern uint8_t threatLineActive;
extern int8_t threatLinePly;
extern int8_t threatLineSign;
extern uint8_t fullReplyActive;
extern int8_t fullReplyPly;


// --- Per-ply search arrays, indexed by the search ply ---
extern int8_t plySign[SEARCH_PLIES];            // +1 white to move at the ply, -1 black
extern int8_t plyStage[SEARCH_PLIES];
extern Window plyWindow[SEARCH_PLIES];          // written by the parent, mover's view
extern int32_t plyEval[SEARCH_PLIES];           // static evaluation x plySign
extern int32_t plyMaterial[SEARCH_PLIES];       // E_materiel x plySign
extern int32_t plyBest[SEARCH_PLIES];           // best score so far, NO_SCORE before the first
extern int32_t plyBestMaterial[SEARCH_PLIES];
extern board::MoveEntry playedMove[SEARCH_PLIES + 1];   // the move leading into the ply
extern board::MoveEntry pvLines[SEARCH_PLIES + 1][LINE_LENGTH];
extern CandidateEntry candidates[SEARCH_PLIES][CANDIDATE_SLOTS];       // full-width nodes
extern InteriorEntry interiorCandidates[SEARCH_PLIES][CANDIDATE_SLOTS];  // interior nodes
extern uint64_t pawnForkSquares[SEARCH_PLIES][2];
// Interior nodes out of check, per piece type: the destinations where a plain move or a castling
// might pass the quiet tests, a check square, a pawn fork square, a knight's square that attacks
// two enemy pieces a fork counts, the king's square of a castling whose rook gives check. Built
// when the main stage starts, and for checks alone when the checks-only stage starts; kept out of
// the node's local state, which is cleared at every node.
extern uint64_t quietReach[SEARCH_PLIES][board::PIECE_TYPES];
extern int8_t depthTarget[SEARCH_PLIES];
// Full-width search only.
extern int8_t depthLimit[SEARCH_PLIES];
extern int8_t moveDepth[SEARCH_PLIES];
extern int8_t candidateCount[SEARCH_PLIES];
extern board::MoveRecord* previousBest[SEARCH_PLIES + 1];
extern uint8_t quickMove[SEARCH_PLIES];
extern uint64_t threatTargets[SEARCH_PLIES];
extern uint64_t pawnAttackSquares[SEARCH_PLIES][2];
// Move ordering tables per ply.
extern KillerSlot killers[SEARCH_PLIES][KILLER_SLOTS];
extern uint8_t threatPawnMoves[SEARCH_PLIES][ORDER_LIST_SLOTS];
extern OrderListEntry historyMoves[SEARCH_PLIES][ORDER_LIST_SLOTS];
extern OrderListEntry gainMoves[SEARCH_PLIES][ORDER_LIST_SLOTS];
extern int16_t historyCounts[2][89][89];

// --- Root iterations (the full-width search at ply 1) ---
extern int8_t iterationDepth;         // depth of the current iteration, depthTarget[1]
extern uint8_t iterationDone;         // an iteration ended with an exact root score this search
extern uint8_t rootExact;             // a root move scored inside the root window this pass
extern uint8_t aspirationFailed;      // the last pass ended outside its window
extern uint8_t windowReSearch;        // this pass is the full-window re-search after such a pass
extern uint8_t noNewIteration;        // the budget is too far used for another iteration
extern uint8_t firstIterationOverrun; // half over budget before any iteration completed
extern uint8_t overrunRestarted;      // restarted at depth 3 after that overrun
extern int8_t rootMovesDone;          // root moves whose subtree returned this pass
extern int8_t selDepth;               // deepest ply an interior node reached this iteration (seldepth)
extern uint8_t hardStop;              // the GUI's stop or the clock guard ended the search

// --- Results of the tactical tests ---
extern int32_t exchangeValue;
extern int8_t threatPawns;
extern int8_t threatPieces;
extern int32_t threatLargest;
extern int8_t threatSquare;
extern int8_t threatSlot;



// The zeroed move record (captured slot 99) that every per-ply move slot points at until a real
// move is written there.
extern board::MoveRecord emptyMoveRecord;


}  // namespace search
