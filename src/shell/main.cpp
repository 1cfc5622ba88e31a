// Process entry: start the platform layer, run the start-up sequence, then the main loop.
#include <cstdio>
#include <system_error>

#include "shell/input_reader.h"
#include "shell/startup.h"

int main() {
  try {
    shell::startInputReader();
  } catch (const std::system_error&) {
    // Without its reader thread the engine cannot hear the GUI.
    std::fputs("Fatal Error: MFC initialization failed\n", stdout);
    std::fflush(stdout);
    return 1;
  }
  shell::initialise();
  shell::mainLoop();
}
