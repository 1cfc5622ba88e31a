// Perft over the positions of bench/perft.epd, each to its deepest listed depth whose count
// stays below a node limit; prints nodes, time and speed per position and in total, and exits
// non-zero on any count that differs from the list. With --stockfish PATH the same searches
// are also run by that engine's "go perft" in the same run, and the time ratio is printed.
//
//   perft [--file F] [--max-nodes N] [--stockfish PATH]
#include "board/perft.h"

#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "board/init.h"
#include "board/setup.h"

namespace {

// Depths whose listed count reaches this are skipped; --max-nodes replaces it.
constexpr uint64_t DEFAULT_NODE_LIMIT = 20000000;

// One kept line of the list. The zero depth means that no usable count has been found yet, and
// readPosition compares against it, so each line needs a fresh object.
struct Position {
  std::string fen;
  int depth = 0;
  uint64_t expected = 0;
};

using Clock = std::chrono::steady_clock;

double secondsSince(Clock::time_point start) {
  return std::chrono::duration<double>(Clock::now() - start).count();
}

// "FEN ;D1 n ;D2 n ..." -> the deepest depth whose count is below the limit.
bool readPosition(const std::string& line, uint64_t limit, Position& position) {
  // With "FEN ;D1 20 ;D2 400 ;D3 8902" and a limit of 1000, D1 and then D2 are taken and D3 is
  // passed over, leaving depth 2 and 400 expected. A count equal to the limit is passed over too.
  const size_t first = line.find(';');
  if (line.empty() || line[0] == '#' || first == std::string::npos) return false;
  position.fen = line.substr(0, first);
  while (!position.fen.empty() && position.fen.back() == ' ') position.fen.pop_back();
  // The text starts at the first semicolon, so the first field is empty; it fails the sscanf test
  // below and is skipped like any malformed field.
  std::istringstream counts(line.substr(first));
  std::string field;
  while (std::getline(counts, field, ';')) {
    int depth = 0;
    unsigned long long nodes = 0;
    if (std::sscanf(field.c_str(), " D%d %llu", &depth, &nodes) != 2) continue;
    if (nodes < limit && depth > position.depth) {
      position.depth = depth;
      position.expected = nodes;
    }
  }
  // False also when every listed count is too large; main then drops the line without counting a
  // mismatch.
  return position.depth > 0;
}

// Reads the resident size from the VmRSS line of /proc; atol starts after the six characters of
// the label and stops at the unit. Gives -1 when no such line can be read.
long residentKilobytes() {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.rfind("VmRSS:", 0) == 0) return std::atol(line.c_str() + 6);
  }
  return -1;
}

// Another engine driven over its standard input and output.
class OtherEngine {
 public:
  explicit OtherEngine(const std::string& path) {
    int toChild[2], fromChild[2];
    if (pipe(toChild) != 0 || pipe(fromChild) != 0) return;
    // From here the child reads commands on toChild and answers on fromChild, which become its
    // standard input and output.
    child = fork();
    if (child == 0) {
      dup2(toChild[0], 0);
      dup2(fromChild[1], 1);
      close(toChild[1]);
      close(fromChild[0]);
      execl(path.c_str(), path.c_str(), static_cast<char*>(nullptr));
      // Reached only when execl fails. Unlike exit, _exit does not flush the stdio buffers copied
      // from the parent, so pending output is not printed twice.
      _exit(127);
    }
    // The parent drops the child's ends. Were its copy of the write end kept, waitFor would never
    // see the end of the output after the engine quits.
    close(toChild[0]);
    close(fromChild[1]);
    input = fdopen(toChild[1], "w");
    output = fdopen(fromChild[0], "r");
    send("uci\n");
    ready = waitFor("uciok").has_value;
  }
  ~OtherEngine() {
    if (input != nullptr) {
      send("quit\n");
      fclose(input);
    }
    if (output != nullptr) fclose(output);
    // The test matters: waitpid with -1 would wait for any child process.
    if (child > 0) waitpid(child, nullptr, 0);
  }
  bool isReady() const { return ready; }

  // Runs "go perft" and returns its node count, or 0 when the engine gave none.
  uint64_t perft(const std::string& fen, int depth) {
    send("position fen " + fen + "\ngo perft " + std::to_string(depth) + "\n");
    const Line line = waitFor("Nodes searched");
    if (!line.has_value) return 0;
    // The number follows the colon; strtoull skips the blank before it.
    return std::strtoull(line.text.c_str() + line.text.find(':') + 1, nullptr, 10);
  }

 private:
  struct Line {
    bool has_value;
    std::string text;
  };
  void send(const std::string& text) {
    std::fputs(text.c_str(), input);
    // Without the flush the command could stay in the buffer while waitFor blocks for its answer.
    std::fflush(input);
  }
  // Blocks until a line begins with the given text, discarding the lines before it, such as the
  // counts per root move; has_value is false once the output ends.
  Line waitFor(const char* start) {
    char buffer[4096];
    while (std::fgets(buffer, sizeof buffer, output) != nullptr) {
      if (std::strncmp(buffer, start, std::strlen(start)) == 0) return {true, buffer};
    }
    return {false, ""};
  }
  pid_t child = -1;
  FILE* input = nullptr;
  FILE* output = nullptr;
  bool ready = false;
};

}  // namespace

int main(int argc, char** argv) {
  std::string file = QUILLON_SOURCE_DIR "/bench/perft.epd";
  std::string stockfish;
  uint64_t limit = DEFAULT_NODE_LIMIT;
  // Options come in pairs, so a last option without a value is ignored, as is an unknown pair.
  for (int i = 1; i + 1 < argc; i += 2) {
    const std::string option = argv[i];
    if (option == "--file")
      file = argv[i + 1];
    else if (option == "--max-nodes")
      limit = std::strtoull(argv[i + 1], nullptr, 10);
    else if (option == "--stockfish")
      stockfish = argv[i + 1];
  }
  std::ifstream list(file);
  if (!list) {
    std::cerr << "perft: cannot read " << file << "\n";
    return 2;
  }
  std::vector<Position> positions;
  for (std::string line; std::getline(list, line);) {
    Position position;
    if (readPosition(line, limit, position)) positions.push_back(position);
  }

  board::initBoardTables();
  board::installStandardPosition();
  board::setupPosition();
  std::printf("resident memory after the board tables: %ld kB\n", residentKilobytes());

  OtherEngine* other = nullptr;
  if (!stockfish.empty()) {
    other = new OtherEngine(stockfish);
    if (!other->isReady()) {
      std::cerr << "perft: " << stockfish << " does not answer uci\n";
      return 2;
    }
  }

  uint64_t totalNodes = 0;
  double totalSeconds = 0.0, otherSeconds = 0.0;
  int mismatches = 0;
  for (size_t i = 0; i < positions.size(); ++i) {
    const Position& p = positions[i];
    // A position that cannot be set up counts as a mismatch and makes the exit status non-zero.
    if (!board::setupFromFen(p.fen.c_str())) {
      ++mismatches;
      continue;
    }
    // The clock starts after the setup, so only the search is timed.
    const Clock::time_point start = Clock::now();
    const uint64_t nodes = board::perft(p.depth);
    const double seconds = secondsSince(start);
    totalNodes += nodes;
    totalSeconds += seconds;
    const bool right = nodes == p.expected;
    if (!right) ++mismatches;
    std::printf("%3zu  D%d %11llu %8.3f s %6.2f Mnps", i + 1, p.depth, (unsigned long long)nodes, seconds,
                seconds > 0 ? double(nodes) / seconds / 1e6 : 0.0);
    if (other != nullptr) {
      const Clock::time_point otherStart = Clock::now();
      // This time includes sending the position and reading the reply. A differing count, or 0 for
      // no answer, is only printed and leaves the exit status alone.
      const uint64_t otherNodes = other->perft(p.fen, p.depth);
      const double spent = secondsSince(otherStart);
      otherSeconds += spent;
      std::printf("  stockfish %8.3f s%s", spent, otherNodes == p.expected ? "" : " (count differs)");
    }
    std::printf("  %s\n", p.fen.c_str());
    if (!right) std::printf("     MISMATCH: expected %llu\n", (unsigned long long)p.expected);
  }
  std::printf("total %llu nodes in %.3f s: %.2f Mnps", (unsigned long long)totalNodes, totalSeconds,
              totalSeconds > 0 ? double(totalNodes) / totalSeconds / 1e6 : 0.0);
  // The speed divides this program's node total by the other engine's time. A ratio above 1 means
  // this program was slower: 6 s against 2 s prints 3.0.
  if (other != nullptr && otherSeconds > 0) {
    std::printf("; stockfish %.3f s, %.2f Mnps, time ratio %.1f", otherSeconds,
                double(totalNodes) / otherSeconds / 1e6, totalSeconds / otherSeconds);
  }
  std::printf("\n%s\n",
              mismatches == 0 ? "all counts match" : (std::to_string(mismatches) + " mismatches").c_str());
  // Sends quit and waits for the engine to end; does nothing when none was started.
  delete other;
  return mismatches == 0 ? 0 : 1;
}
