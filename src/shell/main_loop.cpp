#include "shell/main_loop.h"

#include <cstdlib>

#include "base/output.h"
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
#include "search/clock.h"
#include "search/control.h"
#include "search/driver.h"
#include "search/repetition.h"
#include "uci/opponent.h"
#include "uci/settings.h"
#include "uci/state.h"

namespace shell {

namespace {

constexpr int32_t CLEAR_RESULT = 30000;   // three pawns: a result the book learns from
constexpr uint8_t KIND_NO_REPLY = 125;     // ponderMove kind when the move expects no reply

bool noMoveToPlay(int8_t result) { return result >= search::RESULT_WHITE_HAS_MATED && result <= search::RESULT_STALEMATE; }

// Step 3: the ponder search answered the move the opponent played; its result is the turn's.
int8_t takePonderResult() {
  search::chargeOpponentMove(int8_t(1 - board::sideToMove));
  search::bestMove = uci::ponderResult.bestMove;
  search::ponderMove = uci::ponderResult.ponderMove;
  search::lastScore = uci::ponderResult.lastScore;
  search::prevIterScore = uci::ponderResult.prevIterScore;
  uci::ponderResultValid = 0;
  return search::RESULT_MOVE;
}

// Step 4: the engine's turn when it plays the side to move, else the opponent's.
int8_t takeTurn() {
  const bool engineToMove = (board::gameMode == board::MODE_ENGINE_WHITE && board::sideToMove == board::WHITE) ||
                            (board::gameMode == board::MODE_ENGINE_BLACK && board::sideToMove == board::BLACK);
  if (!engineToMove) return uci::opponentTurn();
  const int8_t result = search::engineTurn();
  if (search::untilStop(search::limits) && !search::stopReceived) uci::waitForStop();
  return result;
}

// Step 5: a game that has ended is written whole to the game file with its result mark.
void markGameEnd(int8_t result) {
  if (board::gameRecord != nullptr) {
    board::gameRecord[board::gamePly].mark = result == search::RESULT_WHITE_HAS_MATED ? board::MARK_WHITE_MATES
                               : result == search::RESULT_BLACK_HAS_MATED ? board::MARK_BLACK_MATES
                                                                  : board::MARK_STALEMATE;
  }
  records::pgnFile = records::writeGameFile(records::pgnFile, records::pgnFileName, board::gameRecord, board::gamePly);
}

// The code of a position without a legal move: mated in check, else stalemate.
int8_t noMoveResult() {
  if (board::inCheck[0] == board::NOT_IN_CHECK) return search::RESULT_STALEMATE;
  return board::sideToMove == board::WHITE ? search::RESULT_BLACK_HAS_MATED : search::RESULT_WHITE_HAS_MATED;
}

// The game file follows the game after each of the engine's moves, on the opponent's time: a
// GUI sends its moves with the next position and then go, and no move ever follows one that
// ends the game, which is written with its result at once.
void recordEngineMove() {
  if (board::gameRecord == nullptr || board::gamePly > board::gameRecordCapacity + 1) return;  // the ply found no room
  bool any = false;
  board::forEachLegalMove(board::lastGameMove, [&](const board::MoveEntry&) { any = true; });
  if (!any) {
    markGameEnd(noMoveResult());
    return;
  }
  records::pgnFile = records::writeGameFile(records::pgnFile, records::pgnFileName, board::gameRecord, board::gamePly);
}

// Step 6: the move to play, as a legal move of the game position. A search that left no legal
// move must not corrupt the board: the first legal move stands in, and a position without one
// gets its no-move code.
bool takeMove(int8_t& result, board::MoveEntry& move) {
  if (board::findGameMove(search::bestMove, move)) return true;
  bool any = false;
  board::forEachLegalMove(board::lastGameMove, [&](const board::MoveEntry& entry) {
    if (!any) move = entry;
    any = true;
  });
  if (!any) {
    result = noMoveResult();
    return false;
  }
  base::error(("\nCoup de la recherche illegal : " + board::moveText(search::bestMove)).c_str());
  return true;
}

// Step 7: the opponent's moves handed back by its turn are not reported. The parity is that of
// the real game ply, so that a game set up with black to move counts as the standard one does.
bool isEngineMove() {
  const int p = board::setupPly + board::gamePly;
  const int x = board::newPosition;
  const bool odd = (p - x) % 2 != 0;
  if (board::gameMode == board::MODE_ENGINE_WHITE) return !odd;
  if (board::gameMode == board::MODE_ENGINE_BLACK) return odd;
  return true;
}

void writeProtocolLine(const std::string& line) {
  base::writeOut(line.c_str());
  base::flushOut();
}

// The GUI has its bestmove for this turn: the turn's status lines from now on go to the log
// only. Client libraries take the last line they received for the answer they wait for, and a
// line after the bestmove would hide it.
bool answerSent = false;

void reportMove(const board::MoveEntry& move, int8_t result) {
  if (uci::soundOption) base::bell();
  writeProtocolLine(uci::bestmoveText(move, search::ponderMove, result));
  answerSent = true;
}

// A mated or stalemated engine says so, then answers with the null move.
void reportNoMove(int8_t result) {
  if (uci::soundOption) base::bell();
  base::info(result == search::RESULT_STALEMATE ? "depth 0 score cp 0" : "depth 0 score mate 0");
  writeProtocolLine("bestmove 0000\n");
  answerSent = true;
}

// A status line of the turn: an info line before the bestmove, a log entry after it.
void status(const char* text) {
  if (answerSent) {
    base::logOnly(text);
  } else {
    base::info(text);
  }
}

// Step 8: once the game has left the book with a clear score, the book learns from the moves
// it gave.
void learnFromResult() {
  if (std::abs(search::referenceScore) <= CLEAR_RESULT || records::ownBookActive || records::bookUpdated ||
      !records::bookMovePlayed) {
    return;
  }
  status("\nMise \xe0 jour biblioth\xe8que d'ouverture en cours ...\n");
  const int8_t failed = records::updateBookWeights(search::referenceScore > CLEAR_RESULT ? 1 : -1);
  records::bookUpdated = 1;
  status(failed == 0 ? "\nMise \xe0 jour termin\xe9" "e\n" : "\nEchec mise \xe0 jour\n");
}

// Step 10.4: the move enters the repetition history, which holds the plies since the last
// irreversible move while they fit.
void noteHistory(const board::MoveRecord& record) {
  const int index = board::gamePly - board::historyBase;
  if (index >= 0 && index < board::GAME_HISTORY_SIZE) {
    const board::SquareRecord& arrival = board::board[record.to];
    board::RepetitionEntry& written = board::gameHistory[index];
    written.from = record.from;
    written.to = record.to;
    written.letter = arrival.occupant;
    written.sign = arrival.colour;
    board::historyCursor = &written;
    if (index + 1 < board::GAME_HISTORY_SIZE) board::gameHistory[index + 1].to = board::HISTORY_END;
  }
  board::copyPlyRecord(0);
  search::repetition(board::historyBase);
}

// Step 10.6: the record's entry of the ply, and its move text for the book.
void noteRecord(const board::MoveEntry& move) {
  const board::MoveRecord& record = *move.move;
  board::GameMoveRecord& entry = board::gameRecord[board::gamePly];
  entry.ply = board::gamePly;
  const int realPly = board::setupPly + board::gamePly;
  entry.moveNumber = int16_t((realPly + 1) / 2);
  entry.colour = realPly % 2 == 1 ? 1 : 2;
  entry.from = record.from;
  entry.to = record.to;
  entry.promo = record.special == board::PROMOTION ? record.promo : 0;
  entry.special = record.special;
  entry.mover = move.mover;
  entry.capLetter = move.capLetter;
  entry.capSlot = move.capSlot;
  entry.mark = board::MARK_NONE;
  entry.checkInfo = board::inCheck[0];
  records::recordMoveText();
}

// What the search of the move just played expects: the material at the end of its line, for
// the position the opponent's reply will give. A book move expects nothing.
void rememberExpectation(bool searched) {
  board::lineEndPly = searched ? board::gamePly : int16_t(-1);
  board::lineEndMaterial = search::prevIterScore;
  board::materialAfterEngineMove = board::plyRecords[0].E_materiel;
}

// Steps 11-13: the scores and material the next turn starts from, and the book's moves. The
// expected gain is the material expected minus the material now: after the engine's move that
// of its own search; for the engine's next move, that of its last search when the opponent's
// move follows it, else the material before that move, so that a plain recapture is seen.
void prepareNextTurn(bool engineMoved) {
  search::referenceScore = search::lastScore;
  board::expectedMaterial = search::prevIterScore;
  if (engineMoved) rememberExpectation(search::ponderMove.kind != KIND_NO_REPLY);
  records::prepareBookMoves();
  const int32_t material = board::plyRecords[0].E_materiel;
  search::setPlyMaterial(0, material * (2 * board::sideToMove - 1));
  if (search::ponderMove.kind == KIND_NO_REPLY) search::prevIterScore = material;
  const int32_t expected = engineMoved ? board::expectedMaterial : board::expectedMaterialNow();
  eval::expectedMaterialGain = expected - material;
}

}  // namespace

void playGameMove(const board::MoveEntry& move) {
  const board::MoveRecord& record = *move.move;
  // 10.1. The move on the board.
  board::updateCastling(move.mover, record.from, record.to);
  ++board::gamePly;
  board::materialBeforeLastMove = board::plyRecords[0].E_materiel;
  board::makeMove(move.mover, record.from, record.to, record.special, record.promo, 1);
  eval::pawnStructure();
  board::lastGameMoveRecord = record;
  board::lastGameMove = board::MoveEntry{board::lastGameMove.kind, move.mover, move.capLetter, move.capSlot, &board::lastGameMoveRecord};
  // The whole position is refreshed, as the position command does: the refresh of the pieces
  // the move touched leaves some king exposures and check masks of ply 0 unlike a fresh set-up.
  board::refreshAll();
  board::regenList[0][0] = 0;
  // 10.2. The last irreversible move.
  if (board::isIrreversible(board::pieceList[move.mover].letter, record.special, move.capLetter)) {
    board::historyBase = board::gamePly;
  }
  board::plyRecords[0].lastIrreversiblePly = board::historyBase;
  // 10.3. Tables.
  board::updateTables();
  status("\nAjustement parametres globaux apr\xe8s coup");
  // 10.4. Repetition history.
  noteHistory(record);
  // 10.5. Room in the game record; a record that cannot grow keeps the plies it holds.
  const bool room = board::gameRecord != nullptr && (board::gamePly <= board::gameRecordCapacity || board::makeRoomForNextPly());
  // 10.6. The game record's entry.
  if (room) noteRecord(move);
}

void mainLoop() {
  // 1. Nodes are counted from the first turn.
  search::nodes = search::nodesAtStart = 0;
  for (;;) {
    // 2. Each turn starts at the game position with no answer sent.
    board::searchPly = 0;
    answerSent = false;
    // 3-4. The turn: the ponder search's result, the engine's turn or the opponent's.
    int8_t result = uci::ponderResultValid ? takePonderResult() : takeTurn();
    // 6. The opponent's turn hands back a new position, not a move.
    board::MoveEntry move{};
    const bool toPlay = !board::newPosition && !noMoveToPlay(result) && takeMove(result, move);
    // 5. A game without a move to play has ended; the engine waits for the GUI's next command.
    if (noMoveToPlay(result)) {
      markGameEnd(result);
      board::gameMode = board::MODE_COMMANDS;
    }
    // 7. The engine's answer.
    const bool engineMove = toPlay && isEngineMove();
    if (isEngineMove()) {
      if (toPlay) reportMove(move, result);
      if (noMoveToPlay(result)) reportNoMove(result);
    }
    // 8. The book learns from a clear result.
    learnFromResult();
    // 9-10. A new position takes its tables; a move is played and recorded.
    if (board::newPosition) {
      board::updateTables();
      base::info("\nAjustement parametres globaux");
      board::newPosition = 0;
    } else if (toPlay) {
      playGameMove(move);
      recordEngineMove();
    }
    // 11-13. What the next turn starts from.
    prepareNextTurn(engineMove);
  }
}

}  // namespace shell
