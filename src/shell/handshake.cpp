/*
 * Takes the engine from silent start to its announced option list. The wait polls the input reader
 * and leaves its outcome in uci::inputLine, which the handshake then tests, so the wait must run
 * first.
 */
#include "shell/handshake.h"

#include <strings.h>

#include <string>

#include "base/input_reader.h"
#include "base/output.h"
#include "base/platform.h"
#include "records/book.h"
#include "search/clock.h"
#include "search/control.h"
#include "search/root_moves.h"
#include "uci/state.h"

namespace shell {

namespace {
}  // namespace

int8_t takeLine() {
  // Never blocks; on -1 inputLine keeps its former text, so callers must look at the result.
  if (!base::inputReader->hasLine()) return -1;
  uci::inputLine = base::inputReader->getLine();   // whole: a long position line keeps all its moves
  return 0;
}

void waitForFirstLine() {
  uci::clearLine();
  search::timeNow = 0;
  search::moveStart = base::clock();
  search::timeNow = base::clock();
  while (search::timeNow - search::moveStart <= FIRST_LINE_WAIT) {
    // Any other line is consumed and dropped, and the next is tried without sleeping; the ten
    // seconds still count from moveStart.
    if (takeLine() == 0) {
      if (::strcasecmp(uci::inputLine.c_str(), "uci") == 0) return;
      if (::strcasecmp(uci::inputLine.c_str(), "quit") == 0) break;
    } else if (base::inputReader->inputEnded()) {
      break;   // nothing more can come: announce the engine now
    } else {
      base::sleepMilliseconds(base::WAIT_STEP_MS);   // the GUI's line is seen within a step, without spinning
    }
    search::timeNow = base::clock();
  }
  // Timeout and both breaks end here, so the handshake's test passes even when the GUI sent
  // nothing.
  uci::inputLine = "uci";
}

void sendHandshake() {
  if (::strcasecmp(uci::inputLine.c_str(), "uci") != 0) return;
  const char* const flushedLines[] = {
      "id name Quillon\n",
      "id author Orvelle\n",
      "option name Ponder type check default true\n",
      "option name Hash type spin default 16 min 8 max 128\n",
      "option name Ownbook type check default true\n",
  };
  for (const char* line : flushedLines) {
    base::writeOut(line);
    base::flushOut();
  }
  base::writeOut("option name Reserve_five_seconds_for_input type check default false\n");
  // The bounds come from the constants that the option's parser checks, so the announced range and
  // the accepted one stay equal.
  base::writeOut(("option name Move_overhead type spin default " + std::to_string(search::DEFAULT_MOVE_OVERHEAD_MS) +
                  " min 0 max " + std::to_string(search::MAX_MOVE_OVERHEAD_MS) + "\n").c_str());
  base::writeOut(("option name MultiPV type spin default 1 min 1 max " + std::to_string(search::MULTIPV_MAX) + "\n").c_str());
  base::writeOut("option name Clear Hash type button\n");
  base::writeOut(("option name Book_file type string default " + std::string(records::BOOK_FILE_NAME) + "\n").c_str());
  base::writeOut("uciok\n");
  // One flush sends everything written since the loop, uciok last.
  base::flushOut();
}

}  // namespace shell
