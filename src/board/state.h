// Records of the position and every board global.
// One position exists at a time; the search walks it forward and back with make and unmake.
#pragma once

#include <cassert>
#include <cstdint>

namespace board {

// Square numbers are 10 * file + rank (a1 = 11, h8 = 88) on a 100-square board with a border.
constexpr int BOARD_SQUARES = 100;
constexpr int8_t FIRST_SQUARE = 11;
constexpr int8_t LAST_SQUARE = 88;
constexpr uint8_t OFF_BOARD = 178;      // occupant of a border square
constexpr int8_t NO_SLOT = 99;          // slot of an empty square, captured slot of a quiet move
constexpr int8_t LIST_END_SQUARE = 99;  // from and to of a list terminator

constexpr int PIECE_SLOTS = 32;
constexpr int WHITE_FIRST_SLOT = 0;
constexpr int BLACK_FIRST_SLOT = 16;

// Side index: 1 white, 0 black. Colour: +1 white, -1 black.
constexpr int8_t WHITE = 1;
constexpr int8_t BLACK = 0;

// Piece letters (French, as used inside the engine).
constexpr uint8_t PAWN = 'P';
constexpr uint8_t KNIGHT = 'C';
constexpr uint8_t BISHOP = 'F';
constexpr uint8_t ROOK = 'T';
constexpr uint8_t QUEEN = 'D';
constexpr uint8_t KING = 'R';

constexpr int32_t PAWN_VALUE = 10000;
constexpr int32_t KNIGHT_VALUE = 32000;
constexpr int32_t BISHOP_VALUE = 33000;
constexpr int32_t ROOK_VALUE = 50000;
constexpr int32_t QUEEN_VALUE = 95000;
constexpr int32_t KING_VALUE = 500000;

// Move-table kinds: pawns and kings have colour-specific lists.
constexpr int8_t KIND_WHITE_PAWN = 0;
constexpr int8_t KIND_BLACK_PAWN = 1;
constexpr int8_t KIND_KNIGHT = 2;
constexpr int8_t KIND_BISHOP = 3;
constexpr int8_t KIND_ROOK = 4;
constexpr int8_t KIND_QUEEN = 5;
constexpr int8_t KIND_WHITE_KING = 6;
constexpr int8_t KIND_BLACK_KING = 7;
constexpr int MOVE_KINDS = 8;
constexpr int DIRECTION_SLOTS = 8;
constexpr int8_t EMPTY_KIND = 99;

// MoveRecord special codes.
constexpr int8_t SPECIAL_NONE = 0;
constexpr int8_t CASTLE_WHITE_KING = 1;   // e1-g1
constexpr int8_t CASTLE_WHITE_QUEEN = 2;  // e1-c1
constexpr int8_t CASTLE_BLACK_KING = 3;   // e8-g8
constexpr int8_t CASTLE_BLACK_QUEEN = 4;  // e8-c8
constexpr int8_t EN_PASSANT = 5;
constexpr int8_t PROMOTION = 6;

// MoveEntry kinds: 'M' and 'X' are null moves; unmaking sets 'B'; 100 and above end a list.
constexpr uint8_t KIND_NULL_MOVE = 'M';
constexpr uint8_t KIND_NULL_THREAT = 'X';
constexpr uint8_t KIND_PLAYED = 'B';
constexpr uint8_t KIND_LIST_END = 100;

// Castling states held in castleK / castleQ.
constexpr int8_t CASTLE_K_ALLOWED = 1;
constexpr int8_t CASTLE_Q_ALLOWED = 2;
constexpr int8_t CASTLED_KING_SIDE = 4;
constexpr int8_t CASTLED_QUEEN_SIDE = 5;

constexpr int MAX_SEARCH_PLY = 40;
constexpr int PLY_RECORDS = 41;  // game position (0) and search plies 1..40
constexpr int ACTIVITY_PLIES = 42;
constexpr int REGEN_ROW = 33;  // count, then up to 32 slots
constexpr int32_t MOVE_TABLE_CAPACITY = 283400;
constexpr int LIST_BLOCK_RECORDS = 64;  // records of a list block from its direction 0, at most

// inCheck values besides the checker's letter.
constexpr uint8_t NOT_IN_CHECK = 0;
constexpr uint8_t DOUBLE_CHECK = 2;

struct PieceEntry;
struct PieceActivity;
struct MoveRecord;

// One square of the board; the first six fields follow the occupant, the rest are fixed after
// start-up. Those six come first, so that make and unmake save and restore them in two words.
struct SquareRecord {
  uint8_t occupant;  // letter, 0 empty, OFF_BOARD for a border square
  int8_t colour;     // 0 when empty
  int8_t side;       // -1 when empty
  int8_t slot;       // NO_SLOT when empty
  int32_t value;     // absolute material value of the occupant
  PieceEntry* piece;  // emptyPiece for an empty square
  int8_t square;
  int8_t file;
  int8_t rank;
  int8_t diag;
  int8_t antiDiag;
  int8_t bit;
  int8_t pst[12];  // piece-square value per pstColumn, already signed by colour
};

// One slot of the piece list; a captured piece keeps its fields with letter 0.
struct PieceEntry {
  int8_t slot;
  uint8_t letter;
  int8_t colour;
  int8_t side;
  int32_t value;  // times colour
  int8_t square;
  int8_t file;
  int8_t rank;
  int8_t diag;
  int8_t antiDiag;
  int8_t kind;
  int8_t pstColumn;
  int8_t dirCount;
  int8_t bit;
  PieceActivity* activity;
};

// A precomputed move; the generator rewrites usable, mover, order, capLetter, capSlot and gain.
// The record is kept to 16 bytes, four to a cache line, since the generator and the searches walk
// the lists of every ply: the coordinates of `to` are read from its square record and the
// piece-square gains, which only the full-width ordering reads, are read from the tables they
// come from (pstGainOf). The fields the generator writes for a quiet move come first, so that it
// writes them at once.
struct MoveRecord {
  int32_t gain;
  int8_t order;
  uint8_t capLetter;
  int8_t capSlot;
  uint8_t usable;
  int8_t mover;  // slot that last generated the record, NO_SLOT when built
  int8_t from;   // LIST_END_SQUARE in a terminator
  int8_t to;
  int8_t toBit;
  int8_t special;
  uint8_t letter;
  uint8_t promo;
};
static_assert(sizeof(MoveRecord) == 16);

// A reference to a move, as held in lists and lines.
struct MoveEntry {
  uint8_t kind;
  int8_t mover;
  uint8_t capLetter;
  int8_t capSlot;
  MoveRecord* move;
};

// Evaluation bytes of one piece at the ply where its moves were last generated. One cache line:
// the examination rewrites it whole.
struct alignas(64) PieceActivity {
  int8_t pst;
  int8_t mobility;
  int8_t development;
  int8_t tower;
  int8_t force;
  int8_t promo;
  int8_t promoThreat;
  int8_t forkSquare[2];          // UNUSED_ENTRY when unused
  int8_t attacked[8];            // slots of the enemy pieces attacked, UNUSED_ENTRY after the last
  int8_t builtAtPly;
  // Bit i: the record lists + i is one the move walks visit (see walkUsableRecords), so that they
  // read no record but those.
  uint64_t usableRecords;
  uint64_t moveMask;
  uint64_t forkMask;
  MoveRecord* lists;       // listBlock(square, builtAtPly, kind): the first record of direction 0
  PieceActivity* prev;     // the ply-0 record points to itself
};
static_assert(sizeof(PieceActivity) == 64);

// Per-ply record of incrementally kept sums, masks, castling state and king data.
constexpr int CASTLE_STATES = 6;   // values of a side's castleSum
constexpr int8_t UNUSED_ENTRY = -1;    // an unused entry of a piece activity's forkSquare and attacked

// Per-side arrays: element 0 black, 1 white, except the check and pawn-threat masks
// (element 0 belongs to white there, so element 1 - side belongs to side).
// Record p+1 is a whole copy of record p taken just before a move is made at ply p, by
// copyPlyRecord.
struct PlyRecord {
  int32_t E_materiel;
  int8_t E_mob;
  int8_t E_force[2];
  int8_t E_promo[2];
  int8_t E_menace_promo[2];
  int8_t E_developpement;
  int8_t E_tower;
  int32_t E_position;
  int8_t checkCount[2];
  int8_t searchByte;
  int16_t lastIrreversiblePly;
  uint8_t openFileMask[2];
  int8_t passedCount[2];
  int32_t pawnScore;
  int32_t E_materiel_pieces[2];
  int32_t E_materiel_pions[2];
  int32_t E_materiel_dames[2];
  int32_t E_materiel_tours[2];
  uint64_t pawnCheckMask[2];
  uint64_t bishopCheckMask[2];
  uint64_t rookCheckMask[2];
  uint64_t queenCheckMask[2];
  uint64_t pawnThreatRight[2];
  uint64_t pawnThreatLeft[2];
  int8_t pinDir[PIECE_SLOTS];
  int8_t kingDiagExposure[2];
  int8_t kingLineExposure[2];
  int8_t castleK[2];
  int8_t castleQ[2];
  int8_t castleSum[2];          // castleK + castleQ, 0..CASTLE_STATES - 1
  int8_t phase;
  int8_t queenLost[2];
  int8_t kingFile[2];
  int8_t kingRank[2];
  int8_t kingDiag[2];
  int8_t kingAntiDiag[2];
  int8_t kingSquare[2];
};

// --- The position ---
extern SquareRecord board[BOARD_SQUARES];
extern PieceEntry pieceList[PIECE_SLOTS];
extern PieceEntry emptyPiece;  // sentinel: slot 99, letter 0, kind 99, pstColumn 99
extern int8_t kingIndex[2];    // king slot per side
extern int8_t sideToMove;      // side index of the side to move
extern int8_t searchPly;       // 0 is the game position
constexpr int8_t ROOT_PLY = 1; // the ply of the root position's moves
extern PlyRecord plyRecords[PLY_RECORDS];
// Copies record ply into ply + 1, the copy every move made at ply starts from.
inline void copyPlyRecord(int ply) { plyRecords[ply + 1] = plyRecords[ply]; }
extern int8_t letterBoard[89];  // set-up board: letter for white, negated letter for black
// XOR of the position key's piece keys (board::pieceKeys) over the living pieces: kept by make
// and unmake so that the key of a node needs no walk over the piece list.
extern uint64_t pieceKey;

// --- Cursors through which routines pass their current objects ---
extern PlyRecord* curPlyRec;
extern PieceEntry* curPiece;
extern MoveRecord* curMove;

// --- Move table and per-ply stores ---
extern MoveRecord* moveTable;  // MOVE_TABLE_CAPACITY records, null when not allocated
extern int32_t moveTableCount;
// The piece-square values the move gains read, per side index, letter column and square: the
// tables as the last fill of the gains found them (fillMoveGains), which every set-up makes.
constexpr int GAIN_COLUMNS = 6;
extern int8_t moveGainValues[2][GAIN_COLUMNS][BOARD_SQUARES];
extern uint8_t moveGainColumn[256];  // column of each letter; any other letter reads the last
// The piece-square value of the record's `to` minus that of its `from` for a piece of its letter
// and that side. One small table serves every copy of a move, so that no gain per record need be
// kept nor refilled.
inline int16_t pstGainOf(const MoveRecord& record, int side) {
  const int8_t* values = moveGainValues[side][moveGainColumn[record.letter]];
  return int16_t(values[record.to] - values[record.from]);
}
// The table is square-major: a square's lists for ply 0, then the same lists for ply 1, and so
// on, each ply listPlyStride[square] records after the one before, so that a piece's lists at
// neighbouring plies lie together and a list's address needs no memory but small tables. A list
// block (one square, ply and kind) starts with a terminator, then its directions follow one
// another, each closed by a terminator.
extern int32_t listBlockStart[89][MOVE_KINDS];  // index of the block's direction 0 at ply 0
extern int32_t listPlyStride[89];
extern uint8_t listRayStart[89][MOVE_KINDS][DIRECTION_SLOTS];  // direction's first record, from direction 0
extern uint8_t listOpenRays[89][MOVE_KINDS];  // bit d: direction d holds a record before its terminator
inline MoveRecord* listBlock(int square, int ply, int kind) {
  return moveTable + listBlockStart[square][kind] + ply * listPlyStride[square];
}
extern PieceActivity activityPool[PIECE_SLOTS][ACTIVITY_PLIES];
// Set while perft counts moves: the examinations then mark the move records, their usable sets
// and the knights' checks only, and leave the evaluation's bytes of the activity records and
// the ply records' sums (which nothing in a count reads) as they were.
extern bool countingMoves;
extern uint8_t regenList[ACTIVITY_PLIES][REGEN_ROW];  // per ply: count, then slots re-examined
// The fields of a square that follow its occupant, as make saves them for unmake.
struct SquareOccupant {
  uint8_t occupant;
  int8_t colour;
  int8_t side;
  int8_t slot;
  int32_t value;
  PieceEntry* piece;
};
extern SquareOccupant undoSquares[PLY_RECORDS][4];
extern PieceEntry undoPieces[PLY_RECORDS][2];
extern uint64_t undoPieceKey[PLY_RECORDS];
extern uint8_t epBit[PLY_RECORDS];
extern uint8_t inCheck[PLY_RECORDS];  // 0, the checker's letter, or DOUBLE_CHECK
extern uint64_t evasionMask[PLY_RECORDS];
extern int8_t discoverPiece[PLY_RECORDS];
extern int8_t discoverDir[PLY_RECORDS];

// --- Direction tables ---
extern const int8_t kingDirs[8];       // 1, -1, 11, -11, 10, -10, 9, -9
extern const int8_t knightOffsets[8];  // 12, 21, 19, 8, -12, -21, -19, -8

}  // namespace board
