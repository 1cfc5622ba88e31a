#include "shell/startup.h"

#include <strings.h>

#include "shell/handshake.h"
#include "shell/input_reader.h"
#include "shell/output.h"
#include "shell/platform.h"
#include "uci/state.h"

namespace shell {

namespace {

// Takes the next line; ends the engine when input has ended with nothing left to take.
void takeLineOrQuit() {
  if (takeLine() == -1 && inputReader->inputEnded()) uci::quit();
}

// Dispatches every line before "isready", then "isready" itself.
void dispatchUntilReady() {
  sleepMilliseconds(1);
  takeLineOrQuit();
  while (::strcasecmp(uci::inputLine.c_str(), "isready") != 0) {
    uci::dispatchLine(0);
    sleepMilliseconds(1);
    takeLineOrQuit();
  }
  uci::dispatchLine(0);
}

}  // namespace

void initialise() {
  openLog();
  waitForFirstLine();
  sendHandshake();
  dispatchUntilReady();
}

void mainLoop() {
  for (;;) {
    uci::poll(0);
    sleepMilliseconds(1);
  }
}

}  // namespace shell
