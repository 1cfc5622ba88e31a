// Runs the real engine binary in a fresh temporary directory, talking to it through pipes as a
// GUI would. Every wait has a timeout so that a hang fails the test instead of stalling it.
#pragma once

#include <sys/types.h>

#include <optional>
#include <string>
#include <vector>

namespace testing_support {

// A temporary directory, removed with its contents when the object goes.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  const std::string& path() const { return dirPath; }
  std::string file(const std::string& name) const { return dirPath + "/" + name; }
  void write(const std::string& name, const std::string& content) const;
  std::string read(const std::string& name) const;

 private:
  std::string dirPath;
};

class EngineProcess {
 public:
  // Starts the engine in its own temporary directory (or in the given one).
  explicit EngineProcess(const std::string& workingDir = "");
  ~EngineProcess();
  EngineProcess(const EngineProcess&) = delete;
  EngineProcess& operator=(const EngineProcess&) = delete;

  void send(const std::string& text);          // written as given
  void sendLine(const std::string& line) { send(line + "\n"); }
  void closeInput();

  // Next output line without its line feed, or nothing after the timeout or at end of output.
  std::optional<std::string> readLine(double timeoutSeconds = 5.0);
  // Lines up to and including the first that equals `last`; empty when it does not come.
  std::vector<std::string> readUntil(const std::string& last, double timeoutSeconds = 5.0);
  // Exit status once the process has ended, or nothing after the timeout (it is then killed).
  std::optional<int> waitExit(double timeoutSeconds = 5.0);

  const std::string& dir() const { return workDir; }
  pid_t processId() const { return pid; }

 private:
  std::optional<TempDir> ownDir;
  std::string workDir;
  pid_t pid = -1;
  int toEngine = -1;
  int fromEngine = -1;
  std::string buffered;
  bool exited = false;
};

// What the first isready reads in a working directory without a book, before its readyok.
constexpr const char* NO_BOOK_LINE = "info string Erreur P_456 : Disque - Pas de biblioth\xE8que d'ouverture !";

// The lines of the UCI handshake, in order, ending with "uciok".
std::vector<std::string> handshakeLines();

// The lines up to "readyok" (included), without the empty ones; empty when it does not come.
std::vector<std::string> linesUntilReady(EngineProcess& engine, double timeoutSeconds = 5.0);

// Seconds on the steady clock, for the helpers' deadlines.
double secondsNow();

// A started engine binary: its process and the ends of its pipes that the caller keeps.
struct StartedEngine {
  pid_t pid = -1;
  int toEngine = -1;     // its standard input; -1 when it reads /dev/null
  int fromEngine = -1;   // its standard output
};

// Starts the engine binary with the arguments in the directory, its output on a pipe and its
// input on a pipe, or on /dev/null without `withInput`.
StartedEngine startEngine(const std::string& dir, const std::vector<std::string>& arguments, bool withInput);

// Waits until the deadline for output and appends what one read gives; false at the end of the
// output or once the deadline has passed.
bool readSome(int from, double deadline, std::string& text);

}  // namespace testing_support
