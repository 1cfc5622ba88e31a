// Stand-in dispatcher until the full command parser lands: answers isready and obeys quit.
#include <strings.h>

#include "shell/input_reader.h"
#include "shell/output.h"
#include "shell/platform.h"
#include "uci/state.h"

namespace uci {

std::string inputLine;

void clearLine() { inputLine.clear(); }

void quit() { shell::endProcess(0); }

void dispatchLine(int8_t) {
  if (::strcasecmp(inputLine.c_str(), "isready") == 0) {
    shell::writeOut("readyok\n");
    shell::flushOut();
  } else if (::strcasecmp(inputLine.c_str(), "quit") == 0) {
    quit();
  }
  clearLine();
}

void poll(int8_t context) {
  if (shell::inputReader->hasLine()) {
    inputLine = shell::inputReader->getLine();
    dispatchLine(context);
  } else if (context == 0 && shell::inputReader->inputEnded()) {
    quit();   // the GUI has gone: end as if it had sent quit
  }
}

}  // namespace uci
