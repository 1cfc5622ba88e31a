// Process entry: start the platform layer, run the start-up sequence, then the main loop.
// "quillon bench [depth]" runs the bench instead and exits; --help and --version print their
// text and exit at once, without waiting for a GUI.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <system_error>

#include "base/input_reader.h"
#include "base/platform.h"
#include "shell/main_loop.h"
#include "shell/startup.h"
#include "uci/bench.h"

namespace {

constexpr const char* VERSION_TEXT = "Quillon " QUILLON_VERSION "\n";

// No empty line, as on the protocol's output.
constexpr const char* HELP_TEXT =
    "Usage: quillon [--help | --version | bench [DEPTH]]\n"
    "Quillon is a UCI chess engine. Started without arguments it waits for a GUI (CuteChess,\n"
    "Arena, a lichess bot, ...) that speaks UCI to it on standard input and output.\n"
    "  --help       prints this text and exits\n"
    "  --version    prints the name and version and exits\n"
    "  bench [N]    searches the bench positions to depth N (5 by default), prints the node\n"
    "               signature and exits\n"
    "UCI options: Hash, Ponder, Ownbook, Reserve_five_seconds_for_input, Move_overhead,\n"
    "MultiPV, Clear Hash, Book_file.\n"
    "It keeps its files in its working directory: the opening book quillon.txt (or the file\n"
    "Book_file names), the game record Chess.pgn and the log Error_log.txt.\n";

// Prints the text of an information flag; false when the argument is none.
bool printedFlagText(const char* argument) {
  const char* text = std::strcmp(argument, "--help") == 0      ? HELP_TEXT
                     : std::strcmp(argument, "--version") == 0 ? VERSION_TEXT
                                                               : nullptr;
  if (text == nullptr) return false;
  std::fputs(text, stdout);
  std::fflush(stdout);
  return true;
}

// The depth given after "bench", or the bench's own.
int benchDepth(int argc, char** argv) {
  const int depth = argc > 2 ? std::atoi(argv[2]) : 0;
  return depth >= 1 ? depth : uci::BENCH_DEPTH;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc > 1 && printedFlagText(argv[1])) return 0;
  try {
    base::startInputReader();
  } catch (const std::system_error&) {
    // Without its reader thread the engine cannot hear the GUI.
    std::fputs("Fatal Error: MFC initialization failed\n", stdout);
    std::fflush(stdout);
    return 1;
  }
  if (argc > 1 && std::strcmp(argv[1], "bench") == 0) {
    shell::initialiseForBench();
    uci::runBench(uci::benchLimits(benchDepth(argc, argv)));
    base::endProcess(0);
  }
  shell::initialise();
  shell::mainLoop();
}
