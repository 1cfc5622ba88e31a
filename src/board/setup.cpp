/*
 * Turns a board of piece letters, a side to move and castling rights into a full game state, taken
 * from the standard array or from a FEN. Both routes leave their input in letterBoard, startSide
 * and record 0, and setUp then places the pieces, fills the root record, rebuilds the tables and
 * refreshes the moves. What the letters cannot express (game ply, clock, en passant square)
 * travels beside them in a GameContinuation. A FEN is parsed into a local FenPosition first, so
 * the shared state changes only after the whole text has passed. The readers report a problem as
 * text, and an empty string means success.
 */
#include "board/setup.h"
#include "board/sums.h"

#include <algorithm>
#include <cstring>
#include <initializer_list>
#include <string>

#include "base/output.h"
#include "board/fen.h"
#include "board/game.h"
#include "board/init.h"
#include "board/move_table.h"
#include "board/pst.h"
#include "board/refresh.h"
#include "board/squares.h"
#include "board/state.h"

namespace board {

int8_t startSide = WHITE;
int8_t startCastleRights[4];
int16_t setupPly = 0;
int16_t setupHalfmove = 0;
SetupHooks setupHooks{};

namespace {

// Also the most pieces a FEN may give one side, so placePieces has a slot for each.
constexpr int SIDE_SLOTS = PIECE_SLOTS / 2;
// Keeps the game ply within int16_t: full move 9999 with black to move gives 2 * 9998 + 1 = 19997.
constexpr int16_t MAX_COUNTER = 9999;  // larger move counters are refused
constexpr int COUNTER_DIGITS = 4;
// Indexed by file - 1 and shared by both sides; black's letters are the negated values.
constexpr uint8_t BACK_RANK[FILES] = {ROOK, KNIGHT, BISHOP, QUEEN, KING, BISHOP, KNIGHT, ROOK};

// How the position to set up continues a game: its real ply, its fifty-move clock and the
// square a pawn has just passed over with a double step (0 none).
struct GameContinuation {
  int16_t ply;
  int16_t halfmove;
  int8_t enPassantSquare;
};

// Wipes what a previous game left behind. The last game move becomes an empty record with
// end-of-list squares and no slots; installDoubleStep may fill that same record later, so this has
// to run before it.
void resetGameState() {
  if (setupHooks.searchNewGame != nullptr) setupHooks.searchNewGame();
  board::expectedMaterial = 0;
  board::historyBase = 0;
  plyRecords[0].lastIrreversiblePly = plyRecords[1].lastIrreversiblePly = 0;
  board::lastGameMoveRecord = MoveRecord{};
  MoveRecord& last = board::lastGameMoveRecord;
  last.from = last.to = LIST_END_SQUARE;
  last.special = SPECIAL_NONE;
  last.promo = uint8_t(NO_SLOT);
  last.mover = NO_SLOT;
  last.capLetter = 0;
  last.capSlot = NO_SLOT;
  board::lastGameMove = MoveEntry{KIND_PLAYED, NO_SLOT, 0, NO_SLOT, &board::lastGameMoveRecord};
}

// Places the kings and corner rooks into their fixed slots, then every other piece into the
// next free slot of its colour in ascending square order.
void placePieces() {
  struct FixedSlot {
    int8_t square;
    int8_t letter;  // as in letterBoard
    int8_t slot;
  };
  // A king or rook that is not on its listed square fails the match and is placed by the scan
  // further down, like any other piece.
  constexpr FixedSlot FIXED[] = {{E1, KING, WHITE_KING_SLOT},        {E8, -KING, BLACK_KING_SLOT},
                                 {A1, ROOK, WHITE_QUEEN_ROOK_SLOT},  {H1, ROOK, WHITE_KING_ROOK_SLOT},
                                 {A8, -ROOK, BLACK_QUEEN_ROOK_SLOT}, {H8, -ROOK, BLACK_KING_ROOK_SLOT}};
  // A letter of 0 marks a free slot. Letters left from an earlier position would make the search
  // for a free slot skip places that are really open.
  for (PieceEntry& entry : pieceList) entry.letter = 0;
  int8_t work[sizeof letterBoard];
  // Pieces are crossed off in a copy, so the scan does not place a fixed piece twice and
  // letterBoard keeps the whole position.
  std::memcpy(work, letterBoard, sizeof work);
  for (const FixedSlot& fixed : FIXED) {
    if (work[fixed.square] != fixed.letter) continue;
    placePiece(fixed.square, fixed.slot, fixed.letter > 0 ? 1 : -1);
    work[fixed.square] = 0;
  }
  int next[2] = {BLACK_FIRST_SLOT, WHITE_FIRST_SLOT};
  for (int square = FIRST_SQUARE; square <= LAST_SQUARE; ++square) {
    if (!isPlayable(square) || work[square] == 0) continue;
    // The sign of the letter gives the side. The next line steps over slots already taken by the
    // fixed pieces; each side has its own cursor.
    const int side = work[square] > 0 ? WHITE : BLACK;
    while (pieceList[next[side]].letter != 0) ++next[side];
    placePiece(int8_t(square), int8_t(next[side]), colourOfSide(side));
    ++next[side];
  }
}

// The repetition history starts with the set-up position, after `unknown` plies whose moves are
// not known: those entries carry no sign, so no position before the set-up counts as seen.
void initHistory(int16_t unknown) {
  const board::RepetitionEntry blank{LIST_END_SQUARE, LIST_END_SQUARE, 0, 0, 0};
  // A clock of 37 gives blank entries 0 to 36 and puts the set-up position at index 37, where the
  // cursor then points.
  for (int i = 0; i < unknown; ++i) board::gameHistory[i] = blank;
  board::RepetitionEntry& start = board::gameHistory[unknown];
  start = blank;
  start.sign = int8_t(-colourOfSide(sideToMove));  // the side that moved last
  // The entry after the start is blanked too, so nothing from an earlier game follows the cursor
  // directly.
  board::gameHistory[unknown + 1] = blank;
  board::historyCursor = &start;
}

// The last game move becomes the double step that passed over the square, as if it had just
// been played, so that the legality test accepts the en passant capture.
void installDoubleStep(int8_t passedSquare) {
  const int8_t colour = colourOfSide(sideToMove);  // of the side that may capture
  // One rank is a step of 1 and colour is that of the capturing side. With white to move and e6
  // passed over, the pawn arrived on e5 (e6 - 1) and came from e7 (e6 + 1).
  const int8_t to = int8_t(passedSquare - colour);
  const int8_t from = int8_t(passedSquare + colour);
  // Reads the slot of the pawn from the board, so the pieces must already be placed and synced.
  const SquareRecord& arrival = board[to];
  MoveRecord& record = board::lastGameMoveRecord;
  record = MoveRecord{};
  setRecordSquares(record, from, to);
  record.special = SPECIAL_NONE;
  record.letter = PAWN;
  record.mover = arrival.slot;
  record.capSlot = NO_SLOT;
  record.usable = 1;
  board::lastGameMove = MoveEntry{KIND_PLAYED, arrival.slot, 0, NO_SLOT, &record};
  epBit[0] = 0;
  // A step of 10 is one file, so these are the squares left and right of the pawn that moved. The
  // en passant bit is set only if a pawn of the capturing side stands there; otherwise it stays 0,
  // although the double step is still recorded.
  for (int beside : {to - 10, to + 10}) {
    if (board[beside].occupant == PAWN && board[beside].colour == colour)
      epBit[0] = uint8_t(board[passedSquare].bit);
  }
}

// Rebuilds the piece-square tables for the new position's castling state and phase.
void installTables() {
  // Reads the castling sums of the root, so setUp must have filled them before this call.
  PlyRecord& root = plyRecords[0];
  tablesCastleSum[BLACK] = root.castleSum[BLACK];
  tablesCastleSum[WHITE] = root.castleSum[WHITE];
  endgameTables = 0;
  buildTables();
  fillSquareValues();
  fillMoveGains();
}

// Expects letterBoard, startSide and the castling rights of record 0 to be filled in. The steps
// depend on one another: pieces before the root record, the root record before the tables, and all
// of these before the moves are refreshed.
int setUp(const GameContinuation& game) {
  // 1. The game state of the new position.
  resetGameState();
  // 2. Tables and an empty board.
  buildTables();
  initBoard();
  // 3.-5.
  placePieces();
  // 6. The root record: side to move, sums, phase, castling, fifty-move base, en passant.
  searchPly = 0;
  // Set early because installDoubleStep and initHistory both derive their colours from sideToMove.
  sideToMove = startSide;
  initRootRecord();
  syncBoard();
  setKingCoords(BLACK);
  setKingCoords(WHITE);
  PlyRecord& root = plyRecords[0];
  board::updatePhase(root);
  for (int side = BLACK; side <= WHITE; ++side)
    root.castleSum[side] = int8_t(root.castleK[side] + root.castleQ[side]);
  // Caps only the clock used for the history, while setupHalfmove keeps the given value. A FEN
  // clock of 250 gives 100 here, so historyBase is -100 and 100 blank entries precede the start; a
  // clock of 37 gives -37 and 37 entries.
  const int16_t clock = game.halfmove < FIFTY_MOVE_PLIES ? game.halfmove : FIFTY_MOVE_PLIES;
  setupPly = game.ply;
  setupHalfmove = game.halfmove;
  board::historyBase = int16_t(-clock);
  root.lastIrreversiblePly = board::historyBase;
  epBit[0] = 0;
  // Comes after syncBoard, since it looks up pawns on the board, and after epBit[0] is cleared,
  // since 0 means no square was passed over.
  if (game.enPassantSquare != 0) installDoubleStep(game.enPassantSquare);
  installTables();
  // 7. History, pawn structure, moves, book moves, and the ply-1 copy.
  initHistory(clock);
  if (setupHooks.pawnStructure != nullptr) setupHooks.pawnStructure();
  // Cleared before the full refresh so that no entries of the previous position remain; the root's
  // first entry is reset once more afterwards.
  std::memset(regenList, 0, sizeof regenList);
  refreshAll();
  regenList[0][0] = 0;
  if (setupHooks.bookNewGame != nullptr) setupHooks.bookNewGame();
  // Done last, so that the copy is taken from a finished root record.
  copyPlyRecord(0);
  return 1;
}

// --- FEN reading ---

struct FenPosition {
  // The same size and layout as letterBoard, which lets setupFromFen copy it over in one block.
  int8_t letters[sizeof letterBoard];
  int8_t side;
  int8_t castleK[2];
  int8_t castleQ[2];
  // 0 when the FEN names no square, the same convention as in GameContinuation.
  int8_t enPassantSquare;
  int16_t halfmove;
  int16_t fullmove;
};

// White letters give positive values and black ones negative; 0 means the character is no piece.
int8_t internalLetter(char c) {
  switch (c) {
    case 'P':
      return PAWN;
    case 'N':
      return KNIGHT;
    case 'B':
      return BISHOP;
    case 'R':
      return ROOK;
    case 'Q':
      return QUEEN;
    case 'K':
      return KING;
    case 'p':
      return -PAWN;
    case 'n':
      return -KNIGHT;
    case 'b':
      return -BISHOP;
    case 'r':
      return -ROOK;
    case 'q':
      return -QUEEN;
    case 'k':
      return -KING;
    default:
      return 0;
  }
}

// Fills out.letters from rank 8 down to rank 1 and checks the counts of ranks, files, kings and
// pieces. Returns an empty string when the field is valid.
std::string readPlacement(const std::string& field, FenPosition& out) {
  std::memset(out.letters, 0, sizeof out.letters);
  // Eight ranks need seven slashes. The messages split their literals after \xE9 or \xE8 because a
  // hex escape would swallow a following letter such as e or c as another digit.
  if (std::count(field.begin(), field.end(), '/') != RANKS - 1)
    return "nombre de rang\xE9"
           "es incorrect";
  int rank = RANKS;
  int file = 1;
  int kings[2] = {0, 0};
  int pieces[2] = {0, 0};
  for (size_t i = 0; i <= field.size(); ++i) {
    // An extra slash is supplied at the end of the text, so the last rank is closed and checked by
    // the same branch as the others.
    const char c = i < field.size() ? field[i] : '/';
    if (c == '/') {
      if (rank < 1)
        return "nombre de rang\xE9"
               "es incorrect";
      // file is the next free file, so a full rank ends at 9. For "3p4" it goes from 1 to 4, then
      // 5 after the pawn, then 9.
      if (file != FILES + 1)
        return "la rang\xE9"
               "e " +
               std::to_string(rank) + " n'a pas 8 cases";
      --rank;
      file = 1;
      continue;
    }
    if (rank < 1)
      return "nombre de rang\xE9"
             "es incorrect";
    if (c >= '1' && c <= '8') {
      file += c - '0';
      if (file > FILES + 1)
        return "la rang\xE9"
               "e " +
               std::to_string(rank) + " n'a pas 8 cases";
      continue;
    }
    const int8_t letter = internalLetter(c);
    if (letter == 0) return std::string("lettre inconnue '") + c + "'";
    if (file > FILES)
      return "la rang\xE9"
             "e " +
             std::to_string(rank) + " n'a pas 8 cases";
    const int side = letter > 0 ? WHITE : BLACK;
    const uint8_t piece = uint8_t(letter > 0 ? letter : -letter);
    if (piece == PAWN && (rank == 1 || rank == RANKS))
      return "pion sur la premi\xE8re ou la derni\xE8re rang\xE9"
             "e";
    if (piece == KING) ++kings[side];
    ++pieces[side];
    out.letters[squareAt(file, rank)] = letter;
    ++file;
  }
  // Closing rank 1 leaves the counter at 0.
  if (rank != 0)
    return "nombre de rang\xE9"
           "es incorrect";
  if (kings[WHITE] != 1) return "il faut un roi blanc et un seul";
  if (kings[BLACK] != 1) return "il faut un roi noir et un seul";
  if (pieces[WHITE] > SIDE_SLOTS)
    return "plus de 16 pi\xE8"
           "ces blanches";
  if (pieces[BLACK] > SIDE_SLOTS)
    return "plus de 16 pi\xE8"
           "ces noires";
  return "";
}

// Rights of the field, each kept only when its king and rook stand on their start squares.
std::string readCastling(const std::string& field, FenPosition& out) {
  // Cleared first, so "-" and each right that is dropped end as not allowed. Needs out.letters to
  // be filled already.
  out.castleK[BLACK] = out.castleK[WHITE] = out.castleQ[BLACK] = out.castleQ[WHITE] = 0;
  if (field == "-") return "";
  if (field.empty() || field.size() > 4) return "roques invalides";
  std::string seen;
  for (char c : field) {
    // An unknown letter or a repeated one, as in "KK", refuses the FEN. A right without its king
    // or rook in place is merely dropped below, and the FEN still passes.
    if (std::string("KQkq").find(c) == std::string::npos || seen.find(c) != std::string::npos) {
      return "roques invalides";
    }
    seen += c;
  }
  const int8_t* l = out.letters;
  const bool whiteKing = l[E1] == KING;
  const bool blackKing = l[E8] == -KING;
  if (seen.find('K') != std::string::npos && whiteKing && l[H1] == ROOK)
    out.castleK[WHITE] = CASTLE_K_ALLOWED;
  if (seen.find('Q') != std::string::npos && whiteKing && l[A1] == ROOK)
    out.castleQ[WHITE] = CASTLE_Q_ALLOWED;
  if (seen.find('k') != std::string::npos && blackKing && l[H8] == -ROOK)
    out.castleK[BLACK] = CASTLE_K_ALLOWED;
  if (seen.find('q') != std::string::npos && blackKing && l[A8] == -ROOK)
    out.castleQ[BLACK] = CASTLE_Q_ALLOWED;
  return "";
}

// The square passed over must lie behind a pawn of the side not to move that can just have
// made its double step.
std::string readEnPassant(const std::string& field, FenPosition& out) {
  out.enPassantSquare = 0;
  if (field == "-") return "";
  const char* invalid = "prise en passant invalide";
  if (field.size() != 2 || field[0] < 'a' || field[0] > 'h') return invalid;
  const int8_t colour = colourOfSide(out.side);  // of the side that would capture
  const int rank = field[1] - '0';
  // White captures onto rank 6 and black onto rank 3.
  if (rank != (colour > 0 ? 6 : 3)) return invalid;
  const int8_t square = squareAt(field[0] - 'a' + 1, rank);
  // For "e3" with black to move, colour is -1: e3 and e2 must be empty and e4 must hold a white
  // pawn. No capturing pawn is required here.
  if (out.letters[square] != 0 || out.letters[square + colour] != 0 ||
      out.letters[square - colour] != -colour * PAWN) {
    return invalid;
  }
  out.enPassantSquare = square;
  return "";
}

// Accepts one to four digits and nothing else, so neither a sign nor an overflow can occur. value
// may already be written when false is returned.
bool readCounter(const std::string& field, int16_t& value) {
  if (field.empty() || field.size() > COUNTER_DIGITS) return false;
  int n = 0;
  for (char c : field) {
    if (c < '0' || c > '9') return false;
    n = 10 * n + (c - '0');
  }
  value = int16_t(n);
  return value <= MAX_COUNTER;
}

// Whether a piece of the colour attacks the square on the FEN's board.
bool attackedBy(const int8_t* letters, int square, int8_t colour) {
  const auto at = [&](int s) -> int8_t { return isPlayable(s) ? letters[s] : 0; };
  const auto is = [&](int s, uint8_t piece) { return at(s) == colour * piece; };
  // Looks back from the target to where a pawn would stand. For white these are one rank lower on
  // the files to the left (-11) and right (+9); the colour factor mirrors both for black.
  if (is(square - 11 * colour, PAWN) || is(square + 9 * colour, PAWN)) return true;
  for (int8_t offset : knightOffsets) {
    if (is(square + offset, KNIGHT)) return true;
  }
  for (int8_t d : kingDirs) {
    if (is(square + d, KING)) return true;
    // Walks each king direction to the first piece or the edge. Only a queen or the slider fitting
    // that direction counts, and any other piece blocks the ray.
    const uint8_t slider = isDiagonalStep(d) ? BISHOP : ROOK;
    int s = square + d;
    while (isPlayable(s) && letters[s] == 0) s += d;
    if (isPlayable(s) && (letters[s] == colour * slider || letters[s] == colour * QUEEN)) return true;
  }
  return false;
}

// Splits the text at blanks into at most six fields. The first four are required; the two counters
// may be missing and default to 0 and 1. The reading order matters, because castling needs the
// pieces and en passant needs the pieces and the side to move.
std::string parseFen(const char* text, FenPosition& out) {
  std::string fields[6];
  int count = 0;
  for (const char* p = text; *p != 0;) {
    while (*p == ' ' || *p == '\t') ++p;
    if (*p == 0) break;
    if (count == 6) return "nombre de champs incorrect";
    const char* start = p;
    while (*p != 0 && *p != ' ' && *p != '\t') ++p;
    fields[count++].assign(start, p);
  }
  if (count < 4) return "nombre de champs incorrect";
  std::string problem = readPlacement(fields[0], out);
  if (!problem.empty()) return problem;
  if (fields[1] != "w" && fields[1] != "b") return "trait ni w ni b";
  out.side = fields[1] == "w" ? WHITE : BLACK;
  problem = readCastling(fields[2], out);
  if (!problem.empty()) return problem;
  problem = readEnPassant(fields[3], out);
  if (!problem.empty()) return problem;
  out.halfmove = 0;
  out.fullmove = 1;
  if (count > 4 && !readCounter(fields[4], out.halfmove)) return "compteur de demi-coups invalide";
  if (count > 5 && !readCounter(fields[5], out.fullmove)) return "num\xE9ro de coup invalide";
  if (out.fullmove == 0) out.fullmove = 1;                 // some writers start counting at 0
  const int8_t waiting = int8_t(-colourOfSide(out.side));  // colour of the side not to move
  int kingSquare = 0;
  for (int s = FIRST_SQUARE; s <= LAST_SQUARE; ++s) {
    // Always finds a square, as readPlacement accepts exactly one king of each colour.
    if (isPlayable(s) && out.letters[s] == waiting * KING) kingSquare = s;
  }
  // If the side to move could already take the enemy king, the position cannot have come from a
  // legal move.
  if (attackedBy(out.letters, kingSquare, int8_t(-waiting)))
    return "le camp qui n'a pas le trait est en \xE9"
           "chec";
  return "";
}

}  // namespace

// Only prepares the input; setupPosition has to run afterwards to build the game state from it.
void installStandardPosition() {
  std::memset(letterBoard, 0, sizeof letterBoard);
  for (int file = 1; file <= FILES; ++file) {
    letterBoard[squareAt(file, 1)] = int8_t(BACK_RANK[file - 1]);
    letterBoard[squareAt(file, 2)] = PAWN;
    letterBoard[squareAt(file, RANKS - 1)] = -PAWN;
    letterBoard[squareAt(file, RANKS)] = int8_t(-BACK_RANK[file - 1]);
  }
  PlyRecord& root = plyRecords[0];
  root.castleK[BLACK] = root.castleK[WHITE] = CASTLE_K_ALLOWED;
  root.castleQ[BLACK] = root.castleQ[WHITE] = CASTLE_Q_ALLOWED;
  startSide = WHITE;
  board::standardStart = 1;
  board::startFen.clear();
}

// Starts at ply 0 with a clock of 0 and no en passant square, whatever letterBoard holds.
int setupPosition() { return setUp(GameContinuation{0, 0, 0}); }

bool setupFromFen(const char* fen) {
  FenPosition position;
  // Parsing writes only to the local position, so a refused FEN returns before any shared state is
  // touched.
  const std::string problem = parseFen(fen, position);
  if (!problem.empty()) {
    base::error(("\nFEN refus\xE9"
                  "e : " +
                  problem)
                     .c_str());
    return false;
  }
  std::memcpy(letterBoard, position.letters, sizeof letterBoard);
  startSide = position.side;
  PlyRecord& root = plyRecords[0];
  for (int side = BLACK; side <= WHITE; ++side) {
    root.castleK[side] = position.castleK[side];
    root.castleQ[side] = position.castleQ[side];
  }
  board::standardStart = 0;
  // Full move 12 with black to move gives 2 * 11 + 1 = 23.
  const int16_t ply = int16_t(2 * (position.fullmove - 1) + (position.side == BLACK ? 1 : 0));
  setUp(GameContinuation{ply, position.halfmove, position.enPassantSquare});
  // Taken from the position once it is set up, not from the caller's text, so it has to follow
  // setUp.
  board::startFen = positionFen();
  return true;
}

}  // namespace board
