/*
 * Puts the engine's global board into a known position, plays moves on it by their coordinate
 * text, and turns its state into text that tests can compare. The functions work on the same
 * globals: the squares, the piece list, the ply records and the last game move. The tables must be
 * built before a position is set up, and a position before a move is played. Moves are looked up
 * among the generated legal ones and then made either as game moves, which stay, or as moves of a
 * SearchLine, which are taken back in reverse order.
 */
#include "board_support.h"

#include <algorithm>
#include <cstdlib>
#include <sstream>

#include "board/game.h"
#include "board/init.h"
#include "board/legal_moves.h"
#include "board/make_move.h"
#include "board/play.h"
#include "board/refresh.h"
#include "board/setup.h"
#include "eval/pawns.h"

namespace board_test {

using namespace board;

void BoardTest::SetUpTestSuite() { initBoardTables(); }

void BoardTest::SetUp() { setUpStandard(); }

void setUpStandard() {
  installStandardPosition();
  setupPosition();
}

// A failed ASSERT returns only from this helper. The calling test runs on unless it checks
// HasFatalFailure itself.
void setUpFen(const std::string& fen) { ASSERT_TRUE(setupFromFen(fen.c_str())) << fen; }

namespace {

// The callback cannot stop the walk, so seen makes the first match win. When nothing matches,
// found keeps what the caller put in it. The copied entry still points at the generator's move
// record and does not own one.
bool findMove(const std::string& text, const MoveEntry& lastMove, MoveEntry& found) {
  bool seen = false;
  forEachLegalMove(lastMove, [&](const MoveEntry& entry) {
    if (!seen && moveText(*entry.move) == text) {
      found = entry;
      seen = true;
    }
  });
  return seen;
}

}  // namespace

std::string positionDump() {
  std::ostringstream out;
  for (const SquareRecord& q : board::board) {
    // The casts to int matter because 8-bit fields would otherwise be streamed as characters. The
    // piece pointer is printed as an index into pieceList, with -1 for the shared empty piece, so
    // that dumps can be compared without addresses.
    out << int(q.square) << ':' << int(q.occupant) << ',' << int(q.colour) << ',' << int(q.side) << ','
        << int(q.slot) << ',' << q.value << ',' << (q.piece == &emptyPiece ? -1 : q.piece - pieceList) << ' ';
  }
  out << "\nside " << int(sideToMove) << '\n';
  for (const PieceEntry& e : pieceList) {
    // The pointer becomes an offset into the pool, printed below as row and column: offset 2 *
    // ACTIVITY_PLIES + 3 reads 2/3. A null pointer counts as -1, which no real record has.
    const long activity = e.activity == nullptr ? -1 : long(e.activity - &activityPool[0][0]);
    out << int(e.slot) << ':' << int(e.letter) << ',' << int(e.colour) << ',' << int(e.side) << ',' << e.value
        << ',' << int(e.square) << ',' << int(e.file) << ',' << int(e.rank) << ',' << int(e.diag) << ','
        << int(e.antiDiag) << ',' << int(e.kind) << ',' << int(e.pstColumn) << ',' << int(e.dirCount) << ','
        << int(e.bit) << ",act " << activity / ACTIVITY_PLIES << '/' << activity % ACTIVITY_PLIES << '\n';
  }
  return out.str();
}

std::string plyRecordDump(const PlyRecord& r) {
  std::ostringstream out;
  // Widening to int64_t lets one helper print small counters and 64-bit masks alike. A mask with
  // its top bit set prints as a negative number, but different masks still give different texts.
  const auto pair = [&](const char* name, const auto& field) {
    out << name << ' ' << int64_t(field[0]) << ' ' << int64_t(field[1]) << '\n';
  };
  out << "E_materiel " << r.E_materiel << "\nE_mob " << int(r.E_mob) << "\nE_developpement "
      << int(r.E_developpement) << "\nE_tower " << int(r.E_tower) << "\nE_position " << r.E_position
      << "\nlastIrreversiblePly " << r.lastIrreversiblePly << "\npawnScore " << r.pawnScore << "\nphase "
      << int(r.phase) << '\n';
  pair("E_force", r.E_force);
  pair("E_promo", r.E_promo);
  pair("E_menace_promo", r.E_menace_promo);
  pair("checkCount", r.checkCount);
  pair("openFileMask", r.openFileMask);
  pair("passedCount", r.passedCount);
  pair("E_materiel_pieces", r.E_materiel_pieces);
  pair("E_materiel_pions", r.E_materiel_pions);
  pair("E_materiel_dames", r.E_materiel_dames);
  pair("E_materiel_tours", r.E_materiel_tours);
  pair("pawnCheckMask", r.pawnCheckMask);
  pair("bishopCheckMask", r.bishopCheckMask);
  pair("rookCheckMask", r.rookCheckMask);
  pair("queenCheckMask", r.queenCheckMask);
  pair("pawnThreatRight", r.pawnThreatRight);
  pair("pawnThreatLeft", r.pawnThreatLeft);
  pair("kingDiagExposure", r.kingDiagExposure);
  pair("kingLineExposure", r.kingLineExposure);
  pair("castleK", r.castleK);
  pair("castleQ", r.castleQ);
  pair("castleSum", r.castleSum);
  pair("queenLost", r.queenLost);
  pair("kingFile", r.kingFile);
  pair("kingRank", r.kingRank);
  pair("kingDiag", r.kingDiag);
  pair("kingAntiDiag", r.kingAntiDiag);
  pair("kingSquare", r.kingSquare);
  out << "pinDir";
  for (int8_t pin : r.pinDir) out << ' ' << int(pin);
  out << '\n';
  return out.str();
}

// Values in the piece list carry the sign of their colour, so E_materiel adds them as they are
// while the sums per side take the absolute value. Kings count in E_materiel alone; queens and
// rooks count among the pieces and again in their own sums.
std::string sumErrors(const PlyRecord& record, bool withDevelopment) {
  int32_t materiel = 0, position = 0;
  int32_t pieces[2] = {}, pawns[2] = {}, queens[2] = {}, rooks[2] = {};
  int mobility = 0, tower = 0, development = 0;
  int force[2] = {}, promo[2] = {}, promoThreat[2] = {};
  for (const PieceEntry& e : pieceList) {
    if (e.letter == 0) continue;
    const int32_t value = std::abs(e.value);
    materiel += e.value;
    if (e.letter == PAWN)
      pawns[e.side] += value;
    else if (e.letter != KING)
      pieces[e.side] += value;
    if (e.letter == QUEEN) queens[e.side] += value;
    if (e.letter == ROOK) rooks[e.side] += value;
    const PieceActivity& a = *e.activity;
    // Mobility and tower are stored without regard to colour and get their sign here, whereas pst
    // and development are added unchanged.
    mobility += a.mobility * e.colour;
    tower += a.tower * e.colour;
    position += a.pst;
    development += a.development;
    force[e.side] += a.force;
    promo[e.side] += a.promo;
    promoThreat[e.side] += a.promoThreat;
  }
  std::ostringstream out;
  const auto check = [&](const char* name, int64_t kept, int64_t fresh) {
    if (kept != fresh) out << name << " kept " << kept << " counted " << fresh << "; ";
  };
  check("E_materiel", record.E_materiel, materiel);
  check("E_position", record.E_position, position);
  // The fresh sum is built in an int and then narrowed like the kept one, so a total that
  // overflows 8 bits still agrees: 130 is compared as -126.
  check("E_mob", record.E_mob, int8_t(mobility));
  check("E_tower", record.E_tower, int8_t(tower));
  if (withDevelopment) check("E_developpement", record.E_developpement, int8_t(development));
  for (int side = BLACK; side <= WHITE; ++side) {
    check("E_materiel_pieces", record.E_materiel_pieces[side], pieces[side]);
    check("E_materiel_pions", record.E_materiel_pions[side], pawns[side]);
    check("E_materiel_dames", record.E_materiel_dames[side], queens[side]);
    check("E_materiel_tours", record.E_materiel_tours[side], rooks[side]);
    check("E_force", record.E_force[side], int8_t(force[side]));
    check("E_promo", record.E_promo[side], int8_t(promo[side]));
    check("E_menace_promo", record.E_menace_promo[side], int8_t(promoThreat[side]));
  }
  return out.str();
}

std::vector<std::string> legalMoveTexts(const MoveEntry& lastMove) {
  std::vector<std::string> texts;
  forEachLegalMove(lastMove, [&](const MoveEntry& entry) { texts.push_back(moveText(*entry.move)); });
  std::sort(texts.begin(), texts.end());
  return texts;
}

std::vector<std::string> legalMoveTexts() { return legalMoveTexts(board::lastGameMove); }

// The lookup comes first, so an unknown text returns false before any state has changed.
bool playGameMove(const std::string& text) {
  MoveEntry entry{};
  if (!findMove(text, board::lastGameMove, entry)) return false;
  const MoveRecord& move = *entry.move;
  updateCastling(entry.mover, move.from, move.to);
  ++board::gamePly;
  makeMove(entry.mover, move.from, move.to, move.special, move.promo, 1);
  eval::pawnStructure();
  // The record is copied so that lastGameMove points at storage of its own and not at the
  // generated record that findMove returned.
  board::lastGameMoveRecord = move;
  board::lastGameMove =
      MoveEntry{entry.kind, entry.mover, entry.capLetter, entry.capSlot, &board::lastGameMoveRecord};
  refreshMoves(entry);
  regenList[0][0] = 0;
  // A pawn move, a promotion or a capture cannot be undone by later moves, so the history starts
  // again here. The promotion is tested separately because the letter is read after makeMove, when
  // the mover need no longer be a pawn. Both 0 and NO_SLOT in capLetter mean that nothing was
  // taken. If a knight captures as gamePly goes from 10 to 11, historyBase becomes 11, and a quiet
  // knight move after it leaves it there.
  if (pieceList[entry.mover].letter == PAWN || move.special == PROMOTION ||
      (entry.capLetter != 0 && entry.capLetter != uint8_t(NO_SLOT))) {
    board::historyBase = board::gamePly;
  }
  plyRecords[0].lastIrreversiblePly = board::historyBase;
  // Ply 1 is the root of a search line, so it gets the finished record of the game position. The
  // copy must come after lastIrreversiblePly is set, or the root would keep the old value.
  plyRecords[1] = plyRecords[0];
  return true;
}

SearchLine::SearchLine() { enterSearchRoot(); }

// The moves were made on the global board, so they are unwound last first before searchPly returns
// to the game position at 0.
SearchLine::~SearchLine() {
  while (count > 0) takeBack();
  searchPly = 0;
}

bool SearchLine::play(const std::string& text) {
  MoveEntry entry{};
  if (!findMove(text, lastMove(), entry)) return false;
  // The entry is stored before it is played, so that takeBack later hands over the same object
  // that playAtPly was given.
  entries[count++] = entry;
  playAtPly(entries[count - 1]);
  return true;
}

// Needs at least one move played. With count at 3 it drops to 2 first, and entries[2], the latest
// move, is taken back.
void SearchLine::takeBack() { takeBackAtPly(entries[--count]); }

// The reference points into the line's own array once a move is played, so it must not be used
// after the line has ended.
const MoveEntry& SearchLine::lastMove() const {
  return count == 0 ? board::lastGameMove : entries[count - 1];
}

std::vector<std::string> SearchLine::legalMoves() const { return legalMoveTexts(lastMove()); }

}  // namespace board_test
