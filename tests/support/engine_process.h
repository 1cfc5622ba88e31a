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

 private:
  std::optional<TempDir> ownDir;
  std::string workDir;
  pid_t pid = -1;
  int toEngine = -1;
  int fromEngine = -1;
  std::string buffered;
  bool exited = false;
};

// The six lines of the UCI handshake, in order, ending with "uciok".
std::vector<std::string> handshakeLines();

}  // namespace testing_support
