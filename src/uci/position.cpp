// The position command: the game rebuilt from its start position and its moves.
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <string>

#include "base/output.h"
#include "board/fen.h"
#include "board/game.h"
#include "board/legal_moves.h"
#include "board/make_move.h"
#include "board/play.h"
#include "board/pst.h"
#include "board/refresh.h"
#include "board/setup.h"
#include "board/squares.h"
#include "eval/evaluate.h"
#include "eval/pawns.h"
#include "records/book.h"
#include "records/game_file.h"
#include "search/control.h"
#include "uci/arguments.h"
#include "uci/state.h"

namespace uci {

namespace {

constexpr int16_t BOOK_LAST_PLY = 50;   // from this game ply on the book is not consulted
using board::C1;
using board::C8;
using board::E1;
using board::E8;
using board::G1;
using board::G8;
constexpr int WHITE_EN_PASSANT_RANK = 6;   // the rank a pawn of each colour takes en passant on
constexpr int BLACK_EN_PASSANT_RANK = 3;

// A move token read as coordinates: two squares and the internal promotion letter (0 none).
struct CoordinateMove {
  int8_t from;
  int8_t to;
  uint8_t promo;
};

// The internal promotion letter of a coordinate letter (q, r, b, n), 0 for any other.
uint8_t promotionLetter(char c) {
  switch (std::tolower(static_cast<unsigned char>(c))) {
    case 'q': return board::QUEEN;
    case 'r': return board::ROOK;
    case 'b': return board::BISHOP;
    case 'n': return board::KNIGHT;
    default: return 0;
  }
}

// The square of a file letter and a rank digit, 0 when they name none.
int8_t readSquare(char fileLetter, char rankDigit) {
  const int file = std::tolower(static_cast<unsigned char>(fileLetter)) - 'a' + 1;
  const int rank = rankDigit - '0';
  if (file < 1 || file > board::FILES || rank < 1 || rank > board::RANKS) return 0;
  return board::squareAt(file, rank);
}

// Reads a token of four characters, or five with a promotion letter; false when malformed.
bool readCoordinateMove(const std::string& token, CoordinateMove& move) {
  if (token.size() != 4 && token.size() != 5) return false;
  move.from = readSquare(token[0], token[1]);
  move.to = readSquare(token[2], token[3]);
  move.promo = token.size() == 5 ? promotionLetter(token[4]) : 0;
  return move.from != 0 && move.to != 0 && (token.size() == 4 || move.promo != 0);
}

void reportBadMove(const std::string& token, int place) {
  const std::string message = "\nCoup illegal ou mal forme : " + base::quotedText(token) + " (coup " + std::to_string(place) + ")";
  base::error(message.c_str());
}

// Steps 2 to 6 of a move: the record entry of the move, read from the board before it is made.
void describeMove(board::GameMoveRecord& entry, const CoordinateMove& move) {
  const board::SquareRecord& origin = board::board[move.from];
  const board::SquareRecord& target = board::board[move.to];
  entry.from = move.from;
  entry.to = move.to;
  entry.special = board::SPECIAL_NONE;
  entry.promo = 0;
  entry.capLetter = 0;
  entry.capSlot = board::NO_SLOT;
  entry.mark = board::MARK_NONE;
  entry.mover = origin.slot;
  // Castling is given as the king's move.
  if (origin.occupant == board::KING) {
    if (move.from == E1 && move.to == G1) entry.special = board::CASTLE_WHITE_KING;
    if (move.from == E1 && move.to == C1) entry.special = board::CASTLE_WHITE_QUEEN;
    if (move.from == E8 && move.to == G8) entry.special = board::CASTLE_BLACK_KING;
    if (move.from == E8 && move.to == C8) entry.special = board::CASTLE_BLACK_QUEEN;
  }
  if (target.occupant != 0) {
    entry.capLetter = target.occupant;
    entry.capSlot = target.slot;
  }
  // En passant: a pawn moving to an empty square of its en passant rank with an enemy pawn
  // just behind that square.
  if (origin.occupant == board::PAWN && target.occupant == 0) {
    const int epRank = origin.colour > 0 ? WHITE_EN_PASSANT_RANK : BLACK_EN_PASSANT_RANK;
    const board::SquareRecord& behind = board::board[move.to - origin.colour];
    if (board::rankOf(move.to) == epRank && behind.occupant == board::PAWN && behind.colour == -origin.colour) {
      entry.special = board::EN_PASSANT;
      entry.capLetter = board::PAWN;
      entry.capSlot = behind.slot;
    }
  }
  if (move.promo != 0) {
    entry.special = board::PROMOTION;
    entry.promo = move.promo;
  }
}

// Step 10: the move becomes the last move of the game, its record copied whole.
void noteLastGameMove(const board::GameMoveRecord& entry, const board::MoveRecord& legal) {
  board::MoveRecord& record = board::lastGameMoveRecord;
  record = legal;
  record.from = entry.from;
  record.to = entry.to;
  record.special = entry.special;
  record.promo = entry.promo;
  record.mover = entry.mover;
  record.capLetter = entry.capLetter;
  record.capSlot = entry.capSlot;
  board::lastGameMove = board::MoveEntry{board::KIND_PLAYED, entry.mover, entry.capLetter, entry.capSlot, &record};
}

// Step 11: the fifty-move base and the repetition history, which holds the plies since that
// base while they fit; later ones are not kept.
void noteHistory(const board::GameMoveRecord& entry) {
  const board::SquareRecord& arrival = board::board[entry.to];
  if (board::isIrreversible(board::pieceList[entry.mover].letter, entry.special, entry.capLetter)) {
    board::historyBase = board::gamePly;
  }
  board::plyRecords[0].lastIrreversiblePly = board::historyBase;
  const int index = board::gamePly - board::historyBase;
  if (index < 0 || index >= board::GAME_HISTORY_SIZE) return;
  board::RepetitionEntry& written = board::gameHistory[index];
  written.from = entry.from;
  written.to = entry.to;
  written.letter = arrival.occupant;
  written.sign = arrival.colour;
  board::historyCursor = &written;
  if (index + 1 < board::GAME_HISTORY_SIZE) {
    board::gameHistory[index + 1].from = board::HISTORY_END;
    board::gameHistory[index + 1].to = board::HISTORY_END;
  }
}

// Plays one token of the move list; false (reported) when it is no legal move in coordinates
// or the game record cannot hold it.
bool playMoveToken(const std::string& token, int place) {
  CoordinateMove move{};
  board::MoveEntry legal{};
  if (!readCoordinateMove(token, move) || !board::findGameMove(move.from, move.to, move.promo, legal)) {
    reportBadMove(token, place);
    return false;
  }
  if (!board::makeRoomForNextPly()) return false;
  ++board::gamePly;
  board::GameMoveRecord& entry = board::gameRecord[board::gamePly];
  describeMove(entry, move);
  board::updateCastling(entry.mover, entry.from, entry.to);
  board::materialBeforeLastMove = board::plyRecords[0].E_materiel;
  board::makeMove(entry.mover, entry.from, entry.to, entry.special, entry.promo, 1);
  // The position reached is made whole, as the main loop does, so that the next token is
  // checked against its moves and the check state below is its own.
  eval::pawnStructure();
  board::refreshAll();
  board::regenList[0][0] = 0;
  const int realPly = board::setupPly + board::gamePly;
  entry.ply = board::gamePly;
  entry.moveNumber = int16_t((realPly + 1) / 2);
  entry.colour = realPly % 2 == 1 ? 1 : 2;
  entry.checkInfo = board::inCheck[0];
  records::recordMoveText();
  noteLastGameMove(entry, *legal.move);
  noteHistory(entry);
  return true;
}

// Step 2: the start position of the command; false (reported) when its FEN is refused.
bool setUpStart(int& firstMove) {
  int at = 0;
  while (at < tokenCount && !sameWord(tokens[size_t(at)], "startpos") && !sameWord(tokens[size_t(at)], "fen")) ++at;
  if (at == tokenCount) return false;
  if (sameWord(tokens[size_t(at)], "startpos")) {
    board::installStandardPosition();
    board::setupPosition();
    firstMove = at + 1;
    return true;
  }
  std::string fen;
  for (++at; at < tokenCount && !sameWord(tokens[size_t(at)], "moves"); ++at) {
    if (!fen.empty()) fen += ' ';
    fen += tokens[size_t(at)];
  }
  firstMove = at;
  return board::setupFromFen(fen.c_str());
}

}  // namespace

void applyPosition() {
  positionPending = 0;
  // 1. Taken before the set-up, kept only once it succeeds: a refused FEN changes nothing.
  const int16_t gamePlyBefore = board::gamePly;
  const uint8_t bookBefore = records::ownBookActive;
  const uint8_t standardBefore = board::standardStart;
  // 2. The start position of the command.
  int firstMove = 0;
  if (!setUpStart(firstMove)) return;
  previousGamePly = gamePlyBefore;
  ownBookSaved = bookBefore;
  board::gamePly = 0;
  // 3. The moves, each checked and played as a game move.
  for (int at = firstMove, place = 1; at < tokenCount; ++at) {
    const std::string& token = tokens[size_t(at)];
    if (sameWord(token, "moves") || sameWord(token, "startpos")) continue;
    if (!playMoveToken(token, place++)) break;
  }
  board::PlyRecord& root = board::plyRecords[0];
  // 4. Piece-square tables for the castling state, early in a game.
  if (board::gamePly <= 2) {
    board::tablesCastleSum[0] = root.castleSum[0];
    board::tablesCastleSum[1] = root.castleSum[1];
    board::endgameTables = 0;
    board::buildTables();
    board::fillSquareValues();
    board::fillMoveGains();
  }
  // 5. The position refreshed, the book moves, the tables and the pawn structure.
  board::refreshAll();
  board::regenList[0][0] = 0;
  records::prepareBookMoves();
  board::updateTables();
  eval::pawnStructure();
  board::copyPlyRecord(0);
  // 6. The scores and material the search starts from.
  search::referenceScore = search::lastScore = eval::evaluate(0);
  const int32_t sign = 2 * board::sideToMove - 1;
  search::setPlyMaterial(0, root.E_materiel * sign);
  search::setPlyMaterial(1, root.E_materiel * sign);
  eval::expectedMaterialGain = 0;
  // 7. The book is left at ply 50, and never consulted after a set-up of another position. A
  // longer game goes on with the book as it was, but only from the same kind of start: the plies
  // of a FEN game say nothing about a standard one.
  if (board::gamePly > previousGamePly && board::standardStart == standardBefore) {
    records::ownBookActive = ownBookSaved;
  }
  if (board::gamePly >= BOOK_LAST_PLY || !board::standardStart) records::ownBookActive = 0;
  if (records::bookPly > board::gamePly) records::bookPly = board::gamePly;
  // 8. The game file, when a go is waiting.
  if (goReceived) {
    records::pgnFile = records::writeGameFile(records::pgnFile, records::pgnFileName, board::gameRecord, board::gamePly);
  }
  // 9. The main loop sees a new position.
  board::newPosition = 1;
}

}  // namespace uci
