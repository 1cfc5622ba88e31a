#include "uci/opponent.h"

#include <cstdio>

#include "base/input_reader.h"
#include "base/output.h"
#include "base/platform.h"
#include "board/game.h"
#include "board/legal_moves.h"
#include "board/play.h"
#include "eval/evaluate.h"
#include "hash/hash.h"
#include "search/clock.h"
#include "search/control.h"
#include "search/driver.h"
#include "search/limits.h"
#include "uci/bench.h"
#include "uci/settings.h"
#include "uci/state.h"

namespace uci {

board::MoveEntry predictedMove;
board::MoveEntry hitMove;
uint8_t ponderHitSeen = 0;
uint8_t ponderResultReady = 0;
uint8_t ponderResultValid = 0;
PonderResult ponderResult;
uint8_t ponderAnswerDue = 0;
std::string ponderAnswer = "bestmove 0000\n";

namespace {

constexpr const char* NULL_ANSWER = "bestmove 0000\n";

// A request that ends the wait, or a console bench to run in it.
bool requestTaken() { return goReceived || goPonderReceived || ponderHitSeen || benchDepth != 0; }

// Takes every line that waits, up to the first request: the lines after a go belong to the
// search it starts, which must see a "stop" among them.
void takeWaitingLines() {
  do {
    poll(POLL_WAITING);
  } while (base::inputReader->hasLine() && !requestTaken());
}

// The engine plays the side to move.
void takeSideToMove() {
  board::gameMode = board::sideToMove == board::WHITE ? board::MODE_ENGINE_WHITE : board::MODE_ENGINE_BLACK;
}

// The answer of a dropped go ponder that no search move backs: a legal move of the position all
// the same (the GUI discards it, but must not get the null move where there is a move), the
// null move where there is none.
std::string answerWithoutSearchMove() {
  std::string first = NULL_ANSWER;
  std::string listed;   // the first legal move that go searchmoves names
  board::forEachLegalMove(board::lastGameMove, [&](const board::MoveEntry& entry) {
    const std::string text = board::moveText(entry);
    if (first == NULL_ANSWER) first = "bestmove " + text + "\n";
    for (int i = 0; i < search::limits.searchmovesCount && listed.empty(); ++i) {
      if (text == search::limits.searchmoves[i]) listed = "bestmove " + text + "\n";
    }
  });
  return listed.empty() ? first : listed;
}

// Step 7 of ponder: the search's move found again among the legal moves of the game position
// becomes the answer of a dropped go ponder and, when the search ended normally, the result.
void keepPonderResult() {
  board::MoveEntry found{};
  const bool legal = search::bestMove.kind <= search::KIND_INTERIOR && board::findGameMove(search::bestMove, found);
  ponderAnswer = legal ? bestmoveText(found, search::ponderMove, search::searchResult) : answerWithoutSearchMove();
  if (search::ponderStop || !legal) return;
  ponderResult = PonderResult{search::prevIterScore, search::lastScore, search::ponderMove, found, hash::positionKey(search::nullMode)};
  ponderResultReady = 1;
}

// go ponder: the engine searches the position sent with it until the GUI confirms the move
// pondered on ("ponderhit") or drops it ("stop"). Without a ply played there is no move to
// ponder on, and the engine only waits. Taken whatever the Ponder option says: a GUI sends go
// ponder only when it means the engine to ponder, and must not get a move before its verdict.
void takePonderRequest() {
  goPonderReceived = 0;
  board::newPosition = 0;   // set again by a position that drops the go ponder
  ponderHitSeen = 0;
  ponderAnswerDue = 1;
  ponderResultValid = 0;
  ponderAnswer = answerWithoutSearchMove();
  if (board::gamePly > 0) {
    takeSideToMove();
    ponder();
    // A stop during the ponder search has waited for the search's move.
    if (search::stopReceived && !ponderHitSeen) answerPonderRequest();
  }
  if (ponderAnswerDue) search::setStatus(search::STATUS_PONDER_WAIT);
}

// ponderhit: the position sent with go ponder stands, and the engine moves in it. The stored
// result answers at once when the ponder search ended normally in this very position. A
// ponderhit with no go ponder waiting confirms nothing.
bool takePonderHit() {
  ponderHitSeen = 0;
  if (!ponderAnswerDue) return false;
  // 6. The stored result holds when the ponder search ended in this very position.
  ponderResultValid = ponderResultReady && ponderResult.positionKey == hash::positionKey(search::nullMode);
  ponderAnswerDue = 0;
  ponderResultReady = 0;
  // Under go ponder infinite the stored move, like a search's, waits for the GUI's stop.
  if (ponderResultValid && search::untilStop(search::limits) && !search::stopReceived) waitForStop();
  return true;
}

void runRequestedBench() {
  const int depth = benchDepth;
  benchDepth = 0;
  runBench(benchLimits(depth));
  // The bench has searched other positions: no stored result answers this one any more.
  ponderResultReady = 0;
  search::setStatus(ponderAnswerDue ? search::STATUS_PONDER_WAIT : search::STATUS_WAITING);
}

}  // namespace


std::string bestmoveText(const board::MoveEntry& move, const board::MoveEntry& reply, int8_t result) {
  std::string text = "bestmove " + board::moveText(move);
  const bool replyKnown = reply.kind < board::KIND_LIST_END && board::moveText(reply) != "0000";
  if (ponderOption && !search::givesMate(result) && replyKnown) text += " ponder " + board::moveText(reply);
  return text + "\n";
}

void answerPonderRequest() {
  if (!ponderAnswerDue) return;
  ponderAnswerDue = 0;
  ponderResultReady = 0;
  search::setStatus(search::STATUS_WAITING);
  base::writeOut(ponderAnswer.c_str());
  base::flushOut();
}

void waitForStop() {
  while (!search::stopReceived && !positionPending && !goReceived && !goPonderReceived &&
         !base::inputReader->inputEnded()) {
    poll(POLL_SEARCHING);
    if (!base::inputReader->hasLine()) base::sleepMilliseconds(1);
  }
}

int8_t opponentTurn() {
  // 1. Waiting, with the lines already there taken.
  search::setStatus(search::STATUS_WAITING);
  takeWaitingLines();
  for (;;) {
    // A go or go ponder while a go ponder waits for its verdict: the GUI has dropped that one
    // without a stop, and it gets its answer first.
    // So has a new position: a ponderhit after it would confirm a move of another position.
    if ((goReceived || goPonderReceived || board::newPosition || positionPending) && ponderAnswerDue) {
      answerPonderRequest();
    }
    // 4. A go ends the wait.
    if (goReceived) break;
    // 3. A go ponder starts a ponder search.
    if (goPonderReceived) {
      takePonderRequest();
      continue;
    }
    // 5-6. A ponderhit, or a bench asked for at the console.
    if (ponderHitSeen && takePonderHit()) break;
    if (benchDepth != 0) runRequestedBench();
    if (!base::inputReader->hasLine()) base::sleepMilliseconds(base::WAIT_STEP_MS);
    takeWaitingLines();
  }
  goReceived = 0;
  takeSideToMove();
  // What the turn hands back is no move: the position the GUI sent is on the board. Marked as a
  // new position, the main loop skips it even when no position command came before the go.
  board::newPosition = 1;
  // 7. The scores the engine's turn starts from.
  search::prevIterScore = board::plyRecords[0].E_materiel;
  search::lastScore = search::referenceScore;
  return 0;
}

void ponder() {
  const int8_t s = board::sideToMove;
  // 1. The move expected is the last game move.
  predictedMove = board::lastGameMove;
  // 2. The material the ponder search starts from.
  const int32_t material = board::plyRecords[0].E_materiel;
  search::setPlyMaterial(1, (2 * s - 1) * material);
  eval::expectedMaterialGain = board::expectedMaterialNow() - material;
  // 3. The result of an earlier ponder search answers nothing here.
  ponderHitSeen = 0;
  ponderResultReady = 0;
  search::pondering = 1;
  search::ponderStop = search::ponderhit = 0;
  // 4. The search.
  think();
  // 5. Pondering over.
  search::pondering = 0;
  // 6. A confirmed move is charged from the go ponder on.
  if (ponderHitSeen) search::chargeAfterPonderhit(s, base::clock() - search::moveStart);
  // 7. The result kept for the ponderhit or the answer.
  keepPonderResult();
  // 8. The predicted move is not taken back: the position is the one the GUI sent, which a
  // ponderhit confirms as it stands and any other position command replaces whole.
  // 9. The ponder flags cleared.
  search::ponderStop = search::ponderhit = 0;
}

int8_t think() {
  const int8_t s = board::sideToMove;
  // 1-2. The budget the engine's turn would allot to this move, counted from the go ponder:
  // after ponderhit the search runs on to it, and a long ponder has already spent it.
  search::allotTime[s] = search::allotment(search::limits, s, board::gamePly);
  search::nodeBudget = search::budgetFor(search::limits, s, search::allotTime[s]);
  search::nodeLimit = search::nodeLimitFor(search::limits, search::nodeBudget, search::nodes);
  search::nodeCap = search::nodeCapFor(search::limits, search::nodes);
  // 3. The clock guard starts with ponderhit, when the engine's own clock starts.
  search::moveStart = search::timeStart = base::clock();
  search::hardDeadline = 0;
  // 4. Book or search.
  return search::searchDriver();
}

}  // namespace uci
