// Process entry: start the platform layer, run the start-up sequence, then the main loop.
// "quillon bench [depth]" runs the bench instead and exits.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <system_error>

#include "base/platform.h"
#include "search/bench.h"
#include "shell/input_reader.h"
#include "shell/main_loop.h"
#include "shell/startup.h"

namespace {

// The depth given after "bench", or the bench's own.
int benchDepth(int argc, char** argv) {
  const int depth = argc > 2 ? std::atoi(argv[2]) : 0;
  return depth >= 1 ? depth : search::BENCH_DEPTH;
}

}  // namespace

int main(int argc, char** argv) {
  try {
    shell::startInputReader();
  } catch (const std::system_error&) {
    // Without its reader thread the engine cannot hear the GUI.
    std::fputs("Fatal Error: MFC initialization failed\n", stdout);
    std::fflush(stdout);
    return 1;
  }
  if (argc > 1 && std::strcmp(argv[1], "bench") == 0) {
    shell::initialiseForBench();
    search::runBench(benchDepth(argc, argv));
    base::endProcess(0);
  }
  shell::initialise();
  shell::mainLoop();
}
