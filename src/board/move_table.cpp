/*
 * Lays out, for each playable square, ply and piece kind, a block of records for the moves that
 * piece could make on an empty board, so that a move list can be looked up instead of built.
 * buildMoveTable points curPiece at a scratch entry and walks the blocks in order, and the helpers
 * append at curMove through addMoveRecord, which keeps a terminator behind the last record.
 * Sliders get one terminated list per ray, found through listRayStart and listOpenRays. The square
 * records in board must be filled first, because ray ends and target bits are read from them.
 */
#include "board/move_table.h"

#include <cassert>

#include "board/pst.h"
#include "board/squares.h"
#include "board/state.h"

namespace board {

namespace {

// Indexed by kind, so the order must follow the KIND_ constants. Pawns and kings have a kind per
// colour because their records differ by colour.
constexpr uint8_t KIND_LETTERS[MOVE_KINDS] = {PAWN, PAWN, KNIGHT, BISHOP, ROOK, QUEEN, KING, KING};
// A step of 1 changes the rank and 10 the file, so 12 is one file and two ranks up, and 8 is one
// file up and two ranks down.
constexpr int8_t KNIGHT_STEPS[8] = {12, 21, 19, 8, -12, -21, -19, -8};
constexpr int8_t KING_STEPS[8] = {1, 11, 10, 9, -1, -11, -10, -9};
constexpr int8_t BISHOP_RAYS[4] = {11, 9, -9, -11};
constexpr int8_t ROOK_RAYS[4] = {1, -1, 10, -10};
constexpr int QUEEN_ROOK_SLOTS = 4;  // the queen's rook rays follow its four bishop rays
constexpr uint8_t PROMOTION_LETTERS[4] = {QUEEN, ROOK, BISHOP, KNIGHT};
constexpr uint8_t CAPTURE_MARK = 'X';  // a non-promoting pawn capture record, before generation

PieceEntry scratch;  // the piece whose moves are being built; curPiece is left on it
// Used as a divisor in buildMoveTable, so a record must not outgrow 64 bytes; a 16-byte record
// would give 4.
constexpr int RECORDS_PER_LINE = 64 / sizeof(MoveRecord);

void makeTerminator(MoveRecord& record) {
  record.from = LIST_END_SQUARE;
  record.to = LIST_END_SQUARE;
  record.mover = NO_SLOT;
  record.usable = 0;
}

// The count starts at 1 with curMove on the first record, so it is curMove's index plus one. The
// assertion therefore covers the record curMove now points to, which callers write next.
void advance() {
  ++curMove;
  ++moveTableCount;
  assert(moveTableCount <= MOVE_TABLE_CAPACITY);
}

bool lastRank(int square) { return rankOf(square) == 1 || rankOf(square) == RANKS; }
// Needs no colour, since no pawn record leads to the pawn's own second rank.
bool seventhRank(int square) { return rankOf(square) == 2 || rankOf(square) == RANKS - 1; }

void addStep(int8_t step) {
  const int to = curPiece->square + step;
  if (isPlayable(to)) addMoveRecord(curPiece->letter, int8_t(to), 0, SPECIAL_NONE, false);
}

MoveRecord* blockHead = nullptr;  // direction 0 of the block being built

// Stores the ray's start relative to blockHead and sets its open bit once it holds a record. A
// rook on file 1, rank 1 has seven moves up, none down, seven across and none back, so its rays
// start at 0, 8, 9 and 17 and its open bits are 0 and 2.
void addRay(int8_t step, int slot) {
  // A ray that leaves the board at once adds no record, so its terminator has to be written here.
  makeTerminator(*curMove);
  const auto start = curMove - blockHead;
  assert(start <= UINT8_MAX);
  listRayStart[curPiece->square][curPiece->kind][slot] = uint8_t(start);
  uint8_t& open = listOpenRays[curPiece->square][curPiece->kind];
  open = uint8_t(open & ~(1u << slot));
  for (int to = curPiece->square + step; board[to].occupant != OFF_BOARD; to += step) {
    addMoveRecord(curPiece->letter, int8_t(to), 0, SPECIAL_NONE, false);
    open = uint8_t(open | 1u << slot);
  }
  advance();  // past the ray's terminator
}

void addKingMoves() {
  for (int8_t step : KING_STEPS) addStep(step);
  const int8_t square = curPiece->square;
  if (curPiece->kind == KIND_WHITE_KING && square == E1) {
    addMoveRecord(KING, G1, 0, CASTLE_WHITE_KING, false);
    addMoveRecord(KING, C1, 0, CASTLE_WHITE_QUEEN, false);
  } else if (curPiece->kind == KIND_BLACK_KING && square == E8) {
    addMoveRecord(KING, G8, 0, CASTLE_BLACK_KING, false);
    addMoveRecord(KING, C8, 0, CASTLE_BLACK_QUEEN, false);
  }
}

// A target on the en passant rank gets two records, the ordinary capture and the en passant one. A
// white pawn on rank 5 with files on both sides thus has five records: one push and two for each
// side.
void addPawnCaptures(int8_t to) {
  const int8_t colour = curPiece->colour;
  if (lastRank(to)) {
    for (uint8_t promo : PROMOTION_LETTERS) addMoveRecord(PAWN, to, promo, PROMOTION, true);
    return;
  }
  addMoveRecord(PAWN, to, 0, SPECIAL_NONE, true);
  const int enPassantRank = colour > 0 ? 6 : 3;
  if (rankOf(to) == enPassantRank) addMoveRecord(PAWN, to, 0, EN_PASSANT, true);
}

void addPawnMoves() {
  const int8_t square = curPiece->square;
  const int8_t colour = curPiece->colour;
  // Keeps push on the board; a pawn's block on rank 1 or 8 stays empty.
  if (lastRank(square)) return;
  const int8_t push = int8_t(square + colour);
  if (lastRank(push)) {
    for (uint8_t promo : PROMOTION_LETTERS) addMoveRecord(PAWN, push, promo, PROMOTION, false);
  } else {
    addMoveRecord(PAWN, push, 0, SPECIAL_NONE, false);
  }
  // A push that lands on rank 3 for White, or 6 for Black, began on the pawn's starting rank, so
  // the double step is added too.
  if ((colour > 0 && rankOf(push) == 3) || (colour < 0 && rankOf(push) == 6)) {
    addMoveRecord(PAWN, int8_t(square + 2 * colour), 0, SPECIAL_NONE, false);
  }
  if (fileOf(square) > 1) addPawnCaptures(int8_t(push - 10));
  if (fileOf(square) < FILES) addPawnCaptures(int8_t(push + 10));
}

void addKindMoves(int8_t kind) {
  switch (kind) {
    case KIND_WHITE_PAWN:
    case KIND_BLACK_PAWN:
      addPawnMoves();
      break;
    case KIND_KNIGHT:
      for (int8_t step : KNIGHT_STEPS) addStep(step);
      break;
    case KIND_BISHOP:
      for (int slot = 0; slot < 4; ++slot) addRay(BISHOP_RAYS[slot], slot);
      break;
    case KIND_ROOK:
      for (int slot = 0; slot < 4; ++slot) addRay(ROOK_RAYS[slot], slot);
      break;
    case KIND_QUEEN:
      for (int slot = 0; slot < 4; ++slot) addRay(BISHOP_RAYS[slot], slot);
      for (int slot = 0; slot < 4; ++slot) addRay(ROOK_RAYS[slot], QUEEN_ROOK_SLOTS + slot);
      break;
    default:
      addKingMoves();
      break;
  }
}

}  // namespace

void setRecordSquares(MoveRecord& record, int8_t from, int8_t to) {
  const SquareRecord& target = board[to];
  record.from = from;
  record.to = to;
  record.toBit = target.bit;
}

// Fills the record at curMove, then closes the list behind it; the next append overwrites that
// terminator. The order is settled in layers, later ones winning: a capture onto rank 7 goes from
// ORDER_SEVENTH to ORDER_TAKES_BIG, and an en passant record first gets CAPTURE_MARK, which the
// switch replaces with PAWN.
void addMoveRecord(uint8_t letter, int8_t to, uint8_t promo, int8_t special, bool captureOnly) {
  MoveRecord& record = *curMove;
  const int8_t from = curPiece->square;
  setRecordSquares(record, from, to);
  record.letter = letter;
  record.special = special;
  record.promo = promo;
  record.capSlot = NO_SLOT;
  record.mover = NO_SLOT;
  record.capLetter = 0;
  record.gain = 0;
  record.usable = 1;
  record.order = ORDER_QUIET;
  if (letter == PAWN) {
    if (lastRank(to))
      record.order = ORDER_PROMOTION;
    else if (seventhRank(to))
      record.order = ORDER_SEVENTH;
    if (captureOnly && !lastRank(to)) {
      record.order = ORDER_TAKES_BIG;
      record.capLetter = CAPTURE_MARK;
    }
  } else if (letter == KING) {
    record.order = isCastling(special) ? ORDER_CASTLING : ORDER_QUIET;
  }
  switch (special) {
    case EN_PASSANT:
      record.order = ORDER_EN_PASSANT;
      record.capLetter = PAWN;
      break;
    case PROMOTION:
      record.order = ORDER_PROMOTION;
      break;
    default:
      break;
  }
  advance();
  makeTerminator(*curMove);
}

void buildMoveTable() {
  forgetMoveGains();
  scratch = PieceEntry{};
  curPiece = &scratch;
  curMove = moveTable;
  moveTableCount = 1;
  const int8_t savedPly = searchPly;
  for (int square = FIRST_SQUARE; square <= LAST_SQUARE; ++square) {
    if (!isPlayable(square)) continue;
    for (int ply = 0; ply < PLY_RECORDS; ++ply) {
      searchPly = int8_t(ply);
      for (int8_t kind = 0; kind < MOVE_KINDS; ++kind) {
        scratch.square = int8_t(square);
        scratch.kind = kind;
        scratch.letter = KIND_LETTERS[kind];
        // Only the pawn helpers read the colour and king moves go by kind, so the other kinds can
        // keep whatever colour was set last.
        if (kind == KIND_WHITE_PAWN || kind == KIND_WHITE_KING) scratch.colour = 1;
        if (kind == KIND_BLACK_PAWN || kind == KIND_BLACK_KING) scratch.colour = -1;
        // This is the record on which the previous block ended, so neighbouring blocks share one
        // terminator.
        makeTerminator(*curMove);
        advance();
        // Terminators up to a cache line, where the block starts: its first records, which every
        // examination reads, then share as few lines as they can.
        while ((curMove - moveTable) % RECORDS_PER_LINE != 0) {
          makeTerminator(*curMove);
          advance();
        }
        makeTerminator(*curMove);
        blockHead = curMove;
        // Every ply repeats ply 0's lists of the square, one stride further.
        if (ply == 0) listBlockStart[square][kind] = int32_t(curMove - moveTable);
        // Block heads lie on multiples of RECORDS_PER_LINE, so the padding repeats identically at
        // each ply and one stride per square is enough.
        if (ply == 1 && kind == 0) listPlyStride[square] = int32_t(curMove - moveTable) - listBlockStart[square][0];
        assert(curMove == listBlock(square, ply, kind));
        addKindMoves(kind);
        makeTerminator(*curMove);
        // The longest block is a queen's in the centre: 27 moves and eight ray terminators leave
        // curMove 35 past blockHead.
        assert(curMove - blockHead < LIST_BLOCK_RECORDS);  // every record has its bit in usableRecords
      }
    }
  }
  searchPly = savedPly;
}

}  // namespace board
