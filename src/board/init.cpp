/*
 * Builds the board tables and the piece state a search starts from. initBoardTables does its work
 * once and leaves an empty board. A set-up then goes through placePiece, initRootRecord and
 * syncBoard in that order, since each reads what the one before left in pieceList. Pieces are held
 * both in pieceList and on the squares of board, and the reset functions rebuild the occupancy
 * sets and pieceKey from scratch.
 */
#include "board/init.h"

#include <cstdlib>
#include <cstring>

#include "base/output.h"
#include "base/platform.h"
#include "board/game.h"
#include "board/keys.h"
#include "board/move_table.h"
#include "board/occupancy.h"
#include "board/pst.h"
#include "board/setup.h"
#include "board/squares.h"

namespace board {

const int64_t* reportedNodeCount = nullptr;

namespace {

struct LetterAttributes {
  uint8_t letter;
  int32_t value;
  int8_t kindWhite, kindBlack;
  int8_t pstColumnWhite, pstColumnBlack;
  int8_t dirCount;
};

// Values carry no sign here; setPieceAttributes applies the colour. dirCount is above 1 only for
// the sliders.
constexpr LetterAttributes LETTER_ATTRIBUTES[] = {
    {PAWN, PAWN_VALUE, KIND_WHITE_PAWN, KIND_BLACK_PAWN, 0, 1, 1},
    {KNIGHT, KNIGHT_VALUE, KIND_KNIGHT, KIND_KNIGHT, 2, 3, 1},
    {BISHOP, BISHOP_VALUE, KIND_BISHOP, KIND_BISHOP, 4, 5, 4},
    {ROOK, ROOK_VALUE, KIND_ROOK, KIND_ROOK, 6, 7, 4},
    {QUEEN, QUEEN_VALUE, KIND_QUEEN, KIND_QUEEN, 8, 9, 8},
    {KING, KING_VALUE, KIND_WHITE_KING, KIND_BLACK_KING, 10, 11, 1},
};

bool tablesBuilt = false;

}  // namespace

// A square is 10 * file + rank, so its remainder by 9 is that of file + rank, constant along a
// falling diagonal. Sums 2 to 9 give 0 to 7 and sums 10 to 16 give 8 to 14: a1 (11) gives 0, h1
// (81) gives 7, h8 (88) gives 7 + 7 = 14. Off-board squares get numbers that name no diagonal,
// such as -2 for square 0.
int8_t diagIndex(int square) {
  if (square % 10 + square / 10 < 10) return int8_t((square - 2) % 9);
  return int8_t(square % 9 + 7);
}

// The remainder by 11 follows rank - file, constant along a rising diagonal. From the main
// diagonal upwards it is that difference, 0 to 7. Below it the result is 8 to 14: b1 (21) leaves
// 10 and gives 8, h1 (81) leaves 4 and gives 14.
int8_t antiDiagIndex(int square) {
  if (square / 10 <= square % 10) return int8_t(square % 11);
  return int8_t(18 - square % 11);
}

void initBoardTables() {
  if (tablesBuilt) return;
  tablesBuilt = true;
  emptyPiece = PieceEntry{NO_SLOT, 0, 0, 0, 0, 0, 0, 0, 0, 0, EMPTY_KIND, EMPTY_KIND, 0, 0, nullptr};
  // Aligned to a huge page, so that the lists' cache lines are the table's and all its whole
  // huge pages can be huge ones; the tail beyond the last stays in small pages.
  constexpr size_t TABLE_BYTES = MOVE_TABLE_CAPACITY * sizeof(MoveRecord);
  void* block = nullptr;
  // posix_memalign reports failure through its return value and need not leave block null, so null
  // is set here for the tests below.
  if (posix_memalign(&block, base::HUGE_PAGE_BYTES, TABLE_BYTES) != 0) block = nullptr;
  moveTable = static_cast<MoveRecord*>(block);
  if (moveTable == nullptr) base::error("\nErreur I_001");
  // The advice comes before the memset, whose writes are the first to touch the new pages.
  base::adviseHugePages(moveTable, TABLE_BYTES);
  if (moveTable != nullptr) std::memset(moveTable, 0, TABLE_BYTES);
  buildTables();
  initBoard();
  if (moveTable != nullptr) buildMoveTable();
}

// Freeing is final: tablesBuilt stays set, so a later initBoardTables returns without allocating
// again.
void freeMoveTable() {
  std::free(moveTable);
  moveTable = nullptr;
}

void initBoard() {
  for (int s = 0; s < BOARD_SQUARES; ++s) {
    SquareRecord& square = board[s];
    square.square = int8_t(s);
    square.file = int8_t(s / 10);
    square.rank = int8_t(s % 10);
    square.bit = int8_t(bitIndex(s));
    square.diag = diagIndex(s);
    square.antiDiag = antiDiagIndex(s);
    square.colour = 0;
    square.side = -1;
    square.slot = NO_SLOT;
    square.value = 0;
    square.piece = &emptyPiece;
    square.occupant = isPlayable(s) ? 0 : OFF_BOARD;
  }
  resetOccupancy();
  fillSquareValues();
}

bool setPieceAttributes(PieceEntry& entry) {
  if (entry.letter == 0) return true;
  for (const LetterAttributes& attributes : LETTER_ATTRIBUTES) {
    if (attributes.letter != entry.letter) continue;
    const bool white = entry.colour > 0;
    entry.value = attributes.value * entry.colour;
    entry.kind = white ? attributes.kindWhite : attributes.kindBlack;
    entry.pstColumn = white ? attributes.pstColumnWhite : attributes.pstColumnBlack;
    entry.dirCount = attributes.dirCount;
    return true;
  }
  base::errorWithValue("\nErreur I_002 : %d", int32_t(reportedNodeCount != nullptr ? *reportedNodeCount : 0));
  return false;
}

void placePiece(int8_t square, int8_t slot, int8_t colour) {
  PieceEntry& entry = pieceList[slot];
  const SquareRecord& record = board[square];
  entry.slot = slot;
  entry.colour = colour;
  entry.side = sideOfColour(colour);
  // The colour must match the sign of the letterBoard entry, so that the product is the positive
  // letter.
  entry.letter = uint8_t(letterBoard[square] * colour);
  entry.square = square;
  entry.bit = record.bit;
  entry.file = record.file;
  entry.rank = record.rank;
  entry.diag = record.diag;
  entry.antiDiag = record.antiDiag;
  if (entry.letter == KING) kingIndex[entry.side] = slot;
}

// Writes only the squares that hold a piece, so squares left from an earlier position must have
// been cleared by initBoard. Record 0's castling rights must be set before the call, as they are
// copied here.
void syncBoard() {
  for (PieceEntry& entry : pieceList) {
    if (entry.letter == 0) continue;
    SquareRecord& record = board[entry.square];
    record.occupant = entry.letter;
    record.slot = entry.slot;
    record.colour = entry.colour;
    record.side = entry.side;
    record.value = std::abs(entry.value);
    record.piece = &entry;
  }
  resetPieceKey();
  resetOccupancy();
  const PlyRecord& root = plyRecords[0];
  startCastleRights[0] = root.castleK[BLACK];
  startCastleRights[1] = root.castleQ[BLACK];
  startCastleRights[2] = root.castleK[WHITE];
  startCastleRights[3] = root.castleQ[WHITE];
}

void resetOccupancy() {
  occupied = 0;
  for (auto& sets : pieceSets)
    for (uint64_t& set : sets) set = 0;
  for (int s = FIRST_SQUARE; s <= LAST_SQUARE; ++s) {
    if (isPlayable(s)) enterSets(int8_t(s));
  }
}

// Rebuilds the global sets in place and then restores the kept ones, so a mismatch is reported but
// not corrected. Nothing may read the sets meanwhile.
bool occupancyMatchesBoard() {
  const uint64_t kept = occupied;
  uint64_t keptSets[2][PIECE_TYPES];
  std::memcpy(keptSets, pieceSets, sizeof keptSets);
  resetOccupancy();
  const bool same = kept == occupied && std::memcmp(keptSets, pieceSets, sizeof keptSets) == 0;
  occupied = kept;
  std::memcpy(pieceSets, keptSets, sizeof keptSets);
  return same;
}

void resetPieceKey() { pieceKey = board::piecesKey(); }

void initRootRecord() {
  PlyRecord& root = plyRecords[0];
  root.E_materiel = 0;
  root.E_mob = 0;
  root.E_position = 0;
  root.E_developpement = 0;
  root.E_tower = 0;
  root.phase = 0;
  root.searchByte = 0;
  root.pawnScore = 0;
  for (int side = BLACK; side <= WHITE; ++side) {
    root.E_materiel_pieces[side] = root.E_materiel_pions[side] = 0;
    root.E_materiel_dames[side] = root.E_materiel_tours[side] = 0;
    // The activity sums start from zero too: the set-up's full refresh adds every piece once.
    root.E_force[side] = root.E_promo[side] = root.E_menace_promo[side] = 0;
    root.queenLost[side] = 0;
    root.checkCount[side] = 0;
    root.openFileMask[side] = 0;
    root.passedCount[side] = 0;
  }
  root.pawnCheckMask[0] = root.bishopCheckMask[0] = root.rookCheckMask[0] = root.queenCheckMask[0] = 0;
  for (int8_t& pin : root.pinDir) pin = 0;
  board::gamePly = 0;
  board::historyBase = 0;
  root.lastIrreversiblePly = 0;

  for (int slot = 0; slot < PIECE_SLOTS; ++slot) {
    PieceEntry& entry = pieceList[slot];
    PieceActivity& activity = activityPool[slot][0];
    // Ply 0 has no predecessor, so prev points to the record itself rather than to null.
    activity.prev = &activity;
    activity.pst = activity.mobility = activity.development = activity.tower = 0;
    activity.force = activity.promo = activity.promoThreat = 0;
    activity.builtAtPly = 0;
    activity.usableRecords = 0;
    entry.activity = &activity;
    if (entry.letter == 0) continue;
    setPieceAttributes(entry);
    const int32_t value = std::abs(entry.value);
    // This sum is signed, white minus black, while the sums by side are absolute. A black rook
    // lowers E_materiel by ROOK_VALUE and raises black's E_materiel_pieces and E_materiel_tours by
    // it. Kings enter only the signed sum, where one of each colour cancels out.
    root.E_materiel += entry.value;
    if (entry.letter == PAWN) {
      root.E_materiel_pions[entry.side] += value;
    } else if (entry.letter != KING) {
      root.E_materiel_pieces[entry.side] += value;
      if (entry.letter == QUEEN) root.E_materiel_dames[entry.side] += value;
      if (entry.letter == ROOK) root.E_materiel_tours[entry.side] += value;
    }
  }
}

// Fills the record of searchPly, which need not be the root, and leaves curPiece on the king, so a
// caller cannot count on its earlier curPiece.
void setKingCoords(int8_t side) {
  PieceEntry& king = pieceList[kingIndex[side]];
  PlyRecord& record = plyRecords[searchPly];
  record.kingSquare[side] = king.square;
  record.kingFile[side] = king.file;
  record.kingRank[side] = king.rank;
  record.kingDiag[side] = king.diag;
  record.kingAntiDiag[side] = king.antiDiag;
  curPiece = &king;
}

}  // namespace board
