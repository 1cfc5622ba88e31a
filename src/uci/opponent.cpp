#include "uci/opponent.h"

#include <cstdio>

#include "search/bench.h"
#include "search/state.h"
#include "shell/game.h"
#include "shell/input_reader.h"
#include "shell/platform.h"
#include "uci/state.h"

namespace uci {

char statusText[STATUS_TEXT_SIZE] = "Waiting ....";
board::MoveEntry predictedMove;
board::MoveEntry hitMove;
uint8_t ponderHitSeen = 0;
uint8_t ponderResultReady = 0;
uint8_t ponderResultValid = 0;
PonderResult ponderResult;
uint8_t ponderAnswerDue = 0;

namespace {

constexpr int WAIT_STEP_MS = 1;   // sleep between polls when no line came

// A request that ends the wait, or a console bench to run in it.
bool requestTaken() { return goReceived || goPonderReceived || ponderHitSeen || benchDepth != 0; }

// Takes every line that waits, up to the first request: the lines after a go belong to the
// search it starts, which must see a "stop" among them.
void takeWaitingLines() {
  do {
    poll(POLL_WAITING);
  } while (shell::inputReader->hasLine() && !requestTaken());
}

// go ponder: the engine waits for the GUI to confirm the move it pondered on ("ponderhit") or
// to drop it ("stop", answered by the parser).
void takePonderRequest() {
  goPonderReceived = 0;
  ponderHitSeen = 0;
  ponderAnswerDue = 1;
  setStatus(STATUS_PONDER_WAIT);
}

// ponderhit: the position sent with go ponder stands, and the engine moves in it as on go. A
// ponderhit with no go ponder waiting confirms nothing.
bool takePonderHit() {
  ponderHitSeen = 0;
  const bool confirmed = ponderAnswerDue;
  ponderAnswerDue = 0;
  return confirmed;
}

void runRequestedBench() {
  const int depth = benchDepth;
  benchDepth = 0;
  search::runBench(depth);
  setStatus(STATUS_WAITING);
}

}  // namespace

void setStatus(const char* text) { std::snprintf(statusText, sizeof statusText, "%s", text); }

int8_t opponentTurn() {
  // 1.
  setStatus(STATUS_WAITING);
  takeWaitingLines();
  // 2-5. Wait for go, or for the ponderhit of a go ponder.
  for (;;) {
    if (goReceived) break;
    if (goPonderReceived) takePonderRequest();
    if (ponderHitSeen && takePonderHit()) break;
    if (benchDepth != 0) runRequestedBench();
    if (!shell::inputReader->hasLine()) shell::sleepMilliseconds(WAIT_STEP_MS);
    takeWaitingLines();
  }
  goReceived = 0;
  ponderAnswerDue = 0;
  shell::gameMode = board::sideToMove == board::WHITE ? shell::MODE_ENGINE_WHITE : shell::MODE_ENGINE_BLACK;
  // What the turn hands back is no move; marked as a new position, the main loop skips it even
  // when no position command came before the go.
  shell::newPosition = 1;
  // 7.
  search::prevIterScore = board::plyRecords[0].E_materiel;
  search::lastScore = search::referenceScore;
  return 0;
}

}  // namespace uci
