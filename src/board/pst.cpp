/*
 * Builds piece-square tables from constant rows written by file and relative rank, and passes
 * their values on in two forms. Pawn rows are chosen by castling state in record 0; the other
 * pieces have fixed rows. The tables are the source: fillSquareValues writes them into the square
 * records negated for Black, while fillMoveGains writes them unnegated for both sides. A changed
 * table therefore needs both fills and then a refresh of the game position, in that order, or
 * evaluation data would mix old and new values. updateTables runs this sequence for a castling
 * change and for the single switch to endgame pawns.
 */
#include "board/pst.h"
#include "board/sums.h"

#include <cstring>

#include "board/game.h"
#include "board/refresh.h"
#include "board/setup.h"
#include "board/squares.h"
#include "board/state.h"

namespace board {

int8_t pstRook[PST_TABLE_SIZE];
int8_t pstBishop[PST_TABLE_SIZE];
int8_t pstKnight[PST_TABLE_SIZE];
int8_t pstPawn[2][PST_TABLE_SIZE];
int8_t tablesCastleSum[2];
int8_t endgameTables = 0;

namespace {

using Row = int8_t[RANKS];  // one file, relative ranks 1..8

// All rows in these tables stay within -100 to 120, so a value negated for Black still fits an
// int8_t.
constexpr Row ROOK_ROWS[FILES] = {
    {0, 0, 10, 20, 20, 20, 30, 20},   // a
    {0, 0, 10, 20, 20, 20, 30, 20},   // b
    {40, 0, 30, 30, 40, 50, 60, 70},  // c
    {50, 0, 30, 30, 40, 50, 60, 70},  // d
    {70, 0, 30, 30, 40, 50, 60, 70},  // e
    {0, 0, 30, 30, 40, 50, 60, 70},   // f
    {0, 0, 30, 30, 40, 50, 60, 70},   // g
    {20, 0, 30, 30, 40, 50, 60, 70},  // h
};

constexpr Row BISHOP_ROWS[FILES] = {
    {0, 0, 0, 10, 0, 0, 0, 0},         // a
    {0, 20, 20, 0, 40, 40, 0, 0},      // b
    {-50, 20, 10, 40, 10, 10, 20, 0},  // c
    {-10, -5, 10, 10, 10, 10, 0, 0},   // d
    {0, 40, 0, 40, 20, 30, 0, 0},      // e
    {-70, 0, 20, 20, 20, 20, 50, 0},   // f
    {0, 20, 0, 0, 40, 0, 20, 0},       // g
    {0, 0, 0, 0, 0, 0, 0, 20},         // h
};

constexpr Row KNIGHT_ROWS[FILES] = {
    {-100, -80, -60, -60, -60, -60, -60, -100},  // a
    {-70, -50, -30, 20, 20, 20, -20, -40},       // b
    {-20, 1, 40, 30, 40, 40, 70, 50},            // c
    {-20, 20, 20, 60, 60, 40, 30, 20},           // d
    {-20, 20, 30, 50, 70, 50, 30, 20},           // e
    {-20, 20, 40, 30, 50, 60, 60, 20},           // f
    {-20, 0, 20, 20, 20, 20, 10, 0},             // g
    {-100, -80, -60, -60, -60, -60, -60, -100},  // h
};

// Pawn rows by file group and by where the kings have castled.
constexpr Row PAWN_QUEEN_SHELTER_AB = {0, 1, -10, -50, -40, 30, 100, 120};
constexpr Row PAWN_QUEEN_SHELTER_C = {0, 1, 0, -50, -40, 30, 100, 120};
constexpr Row PAWN_STORM_AB = {0, -50, 20, 50, 70, 90, 100, 120};
constexpr Row PAWN_STORM_C = {0, -50, -10, 0, 20, 50, 100, 120};
constexpr Row PAWN_OPEN_A = {0, 1, 2, 2, 4, 35, 100, 120};
constexpr Row PAWN_OPEN_B = {0, 1, 2, 3, 4, 35, 100, 120};
constexpr Row PAWN_OPEN_C = {0, -30, -10, 50, 52, 55, 100, 120};
constexpr Row PAWN_CENTRE = {0, -50, 20, 50, 52, 55, 100, 120};
constexpr Row PAWN_KING_SHELTER_F = {0, 1, 1, 2, 50, 80, 100, 120};
constexpr Row PAWN_KING_SHELTER_GH = {0, 1, -10, -50, -40, 30, 100, 120};
constexpr Row PAWN_STORM_F = {0, -20, -10, 0, 20, 50, 100, 120};
constexpr Row PAWN_STORM_GH = {0, -50, 20, 50, 70, 90, 100, 120};
constexpr Row PAWN_OPEN_FGH = {0, 1, 0, 10, 20, 40, 60, 120};
constexpr Row PAWN_ENDGAME = {0, 1, 20, 40, 60, 80, 100, 120};

constexpr int GAME_PLY_ENDGAME = 79;  // beyond this real game ply the endgame pawns apply
constexpr int PST_COLUMNS = 12;
// Each letter owns two neighbouring pst columns, White's even and Black's odd: column 6 divided by
// 2 gives index 3, a white rook, and column 7 a black one.
constexpr uint8_t COLUMN_LETTERS[PST_COLUMNS / 2] = {PAWN, KNIGHT, BISHOP, ROOK, QUEEN, KING};

bool gainsFilled = false;  // moveGainValues hold the tables of the last fill
static_assert(GAIN_COLUMNS == PST_COLUMNS / 2);

// Files and ranks count from 1, so e4 gives 10 * 4 + 3 = 43, and the highest index used is 77 for
// h8.
constexpr int tableIndex(int file, int relativeRank) { return 10 * (file - 1) + (relativeRank - 1); }

void copyRow(int8_t* table, int file, const Row& row) {
  for (int rank = 1; rank <= RANKS; ++rank) table[tableIndex(file, rank)] = row[rank - 1];
}

void copyRows(int8_t* table, const Row (&rows)[FILES]) {
  for (int file = 1; file <= FILES; ++file) copyRow(table, file, rows[file - 1]);
}

// One side's pawn table from the castling state of both sides in record 0.
void buildPawnTable(int side) {
  // Record 0 is the game position, so castling inside the search tree does not alter the choice of
  // rows.
  const PlyRecord& root = plyRecords[0];
  const int8_t own = root.castleSum[side];
  const int8_t opp = root.castleSum[1 - side];
  int8_t* table = pstPawn[side];
  if (own == CASTLED_QUEEN_SIDE) {
    copyRow(table, 1, PAWN_QUEEN_SHELTER_AB);
    copyRow(table, 2, PAWN_QUEEN_SHELTER_AB);
    copyRow(table, 3, PAWN_QUEEN_SHELTER_C);
  } else if (own == CASTLED_KING_SIDE && opp == CASTLED_QUEEN_SIDE) {
    copyRow(table, 1, PAWN_STORM_AB);
    copyRow(table, 2, PAWN_STORM_AB);
    copyRow(table, 3, PAWN_STORM_C);
  } else {
    copyRow(table, 1, PAWN_OPEN_A);
    copyRow(table, 2, PAWN_OPEN_B);
    copyRow(table, 3, PAWN_OPEN_C);
  }
  copyRow(table, FILE_D, PAWN_CENTRE);
  copyRow(table, FILE_E, PAWN_CENTRE);
  // The shelter applies before castling too, while the king side right remains: pushing a pawn
  // from g2 to g4 then takes its value from 1 to -50.
  if (own == CASTLED_KING_SIDE || root.castleK[side] == CASTLE_K_ALLOWED) {
    copyRow(table, FILE_F, PAWN_KING_SHELTER_F);
    copyRow(table, FILE_F + 1, PAWN_KING_SHELTER_GH);
    copyRow(table, FILE_H, PAWN_KING_SHELTER_GH);
  } else if (own == CASTLED_QUEEN_SIDE && opp == CASTLED_KING_SIDE) {
    copyRow(table, FILE_F, PAWN_STORM_F);
    copyRow(table, FILE_F + 1, PAWN_STORM_GH);
    copyRow(table, FILE_H, PAWN_STORM_GH);
  } else {
    for (int file = FILE_F; file <= FILE_H; ++file) copyRow(table, file, PAWN_OPEN_FGH);
  }
}

// A full refresh of the game position, as a table rebuild needs.
void refreshGamePosition() {
  // refreshAll works on the record at searchPly, so the ply is set to 0 for the call and put back
  // afterwards. At ply 0 examineOn skips no piece as already examined, so each one is examined
  // again with the new values.
  const int8_t ply = searchPly;
  searchPly = 0;
  refreshAll();
  regenList[0][0] = 0;
  searchPly = ply;
}

}  // namespace

int8_t pstValue(uint8_t letter, int8_t colour, int8_t square) {
  if (plyRecords[0].phase >= 1 && letter != KNIGHT && letter != PAWN) return 0;
  // Black's ranks are mirrored so both colours share one orientation: a black pawn on e5 has
  // relative rank 9 - 5 = 4 and reads index 43, as a white one on e4 does.
  const int relativeRank = colour > 0 ? rankOf(square) : RANKS + 1 - rankOf(square);
  const int index = tableIndex(fileOf(square), relativeRank);
  switch (letter) {
    case KNIGHT:
      return pstKnight[index];
    case BISHOP:
      return pstBishop[index];
    case ROOK:
      return pstRook[index];
    case PAWN:
      return pstPawn[sideOfColour(colour)][index];
    default:
      return 0;
  }
}

// Only the tables change here; the copies in the square records and move gains stay as they were
// until the fills run. The pawn rows written are the opening ones, whatever endgameTables says.
void buildTables() {
  copyRows(pstRook, ROOK_ROWS);
  copyRows(pstBishop, BISHOP_ROWS);
  copyRows(pstKnight, KNIGHT_ROWS);
  buildPawnTable(BLACK);
  buildPawnTable(WHITE);
}

void installEndgamePawns() {
  for (int side = BLACK; side <= WHITE; ++side) {
    for (int file = FILE_A; file <= FILE_H; ++file) copyRow(pstPawn[side], file, PAWN_ENDGAME);
  }
}

void fillSquareValues() {
  for (int square = FIRST_SQUARE; square <= LAST_SQUARE; ++square) {
    if (!isPlayable(square)) continue;
    for (int column = 0; column < PST_COLUMNS; ++column) {
      // The sign makes Black's entries count against White: a rook on its own d1 or d8 is worth
      // 50, stored as 50 for White and -50 for Black.
      const int8_t colour = column % 2 == 0 ? 1 : -1;
      board[square].pst[column] =
          int8_t(pstValue(COLUMN_LETTERS[column / 2], colour, int8_t(square)) * colour);
    }
  }
}

// Without this, a fill after a move table rebuild could find equal values and return early,
// leaving the gains unwritten.
void forgetMoveGains() { gainsFilled = false; }

void fillMoveGains() {
  // gainsFilled is left alone here, so a fill made before the move table exists does not count as
  // done.
  if (moveTable == nullptr) return;
  // Every record of the 41 copies reads one of these values.
  int8_t value[2][GAIN_COLUMNS][BOARD_SQUARES] = {};
  for (int square = FIRST_SQUARE; square <= LAST_SQUARE; ++square) {
    if (!isPlayable(square)) continue;
    for (int letter = 0; letter < GAIN_COLUMNS; ++letter) {
      value[WHITE][letter][square] = pstValue(COLUMN_LETTERS[letter], 1, int8_t(square));
      value[BLACK][letter][square] = pstValue(COLUMN_LETTERS[letter], -1, int8_t(square));
    }
  }
  // Every set-up fills the gains again; the tables seldom change in between.
  if (gainsFilled && std::memcmp(value, moveGainValues, sizeof value) == 0) return;
  std::memcpy(moveGainValues, value, sizeof value);
  gainsFilled = true;
  // Letters outside the list map to the last column, the king's, whose values are 0 on every
  // square. The loop below then gives the six real letters their own columns.
  std::memset(moveGainColumn, GAIN_COLUMNS - 1, sizeof moveGainColumn);
  for (int letter = 0; letter < GAIN_COLUMNS; ++letter) moveGainColumn[COLUMN_LETTERS[letter]] = uint8_t(letter);
}

void updateTables() {
  PlyRecord& root = plyRecords[0];
  // Read before step 1 can refresh record 0, so the test in step 2 uses the phase as it stood on
  // entry.
  const int8_t phaseBefore = root.phase;
  // 1. A king has castled (or the rights changed): the pawn shelters change.
  const bool castlingChanged =
      root.castleSum[BLACK] != tablesCastleSum[BLACK] || root.castleSum[WHITE] != tablesCastleSum[WHITE];
  // Once the endgame pawns are installed this step must stay off, since buildTables would
  // overwrite them with opening rows.
  if (castlingChanged && endgameTables == 0) {
    buildTables();
    fillSquareValues();
    fillMoveGains();
    refreshGamePosition();
    // Remembering the state the tables were built for keeps later calls from rebuilding until a
    // castleSum changes again.
    tablesCastleSum[BLACK] = root.castleSum[BLACK];
    tablesCastleSum[WHITE] = root.castleSum[WHITE];
    // Record 1 is where the search root stands, so it is given the same refreshed positional sum
    // as record 0.
    plyRecords[1].E_position = root.E_position;
  }
  // 2. The game has left the opening: the endgame pawn tables replace the others for good.
  const int realGamePly = setupPly + board::gamePly;
  // Either condition is enough: a set-up at ply 60 switches by count when gamePly reaches 20,
  // since 80 exceeds 79 while 79 does not. The flag limits the switch to one run, which may follow
  // step 1 in the same call.
  if ((phaseBefore > 0 || realGamePly > GAME_PLY_ENDGAME) && endgameTables == 0) {
    endgameTables = 1;
    installEndgamePawns();
    fillSquareValues();
    fillMoveGains();
    refreshGamePosition();
    plyRecords[1].E_position = root.E_position;
  }
  // 3. Record 0's sums recomputed from the activity records.
  board::checkEvalTerms(0, true, board::ALL_PLIES);
}

}  // namespace board
