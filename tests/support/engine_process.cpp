/*
 * Starts the engine binary as a child process on pipes and reads its output against deadlines.
 * startEngine makes the pipes and forks; EngineProcess keeps the parent's ends, and its reads go
 * from readUntil to readLine to readSome, which appends raw chunks to one buffer that readLine
 * cuts into lines. Deadlines are points on the steady clock from secondsNow, so nested waits share
 * one limit. An EngineProcess without a given directory owns a temporary one, removed after its
 * destructor has ended the process.
 */
#include "support/engine_process.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <thread>

namespace testing_support {

TempDir::TempDir() {
  // mkdtemp replaces the X's in place, so the string must be writable and afterwards holds the
  // real path.
  std::string pattern = (std::filesystem::temp_directory_path() / "quillon-test-XXXXXX").string();
  if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
  dirPath = pattern;
}

TempDir::~TempDir() {
  std::error_code ignored;
  std::filesystem::remove_all(dirPath, ignored);
}

void TempDir::write(const std::string& name, const std::string& content) const {
  std::ofstream out(file(name), std::ios::binary);
  out << content;
}

std::string TempDir::read(const std::string& name) const {
  std::ifstream in(file(name), std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

EngineProcess::EngineProcess(const std::string& workingDir) {
  if (workingDir.empty()) {
    ownDir.emplace();
    workDir = ownDir->path();
  } else {
    workDir = workingDir;
  }
  const StartedEngine started = startEngine(workDir, {}, true);
  pid = started.pid;
  toEngine = started.toEngine;
  fromEngine = started.fromEngine;
  ::signal(SIGPIPE, SIG_IGN);
}

EngineProcess::~EngineProcess() {
  closeInput();
  // After waitExit has reaped the child, its pid may belong to another process, so it must not be
  // signalled again.
  if (!exited && pid > 0) {
    ::kill(pid, SIGKILL);
    ::waitpid(pid, nullptr, 0);
  }
  if (fromEngine >= 0) ::close(fromEngine);
}

void EngineProcess::send(const std::string& text) {
  size_t done = 0;
  while (done < text.size()) {
    const ssize_t written = ::write(toEngine, text.data() + done, text.size() - done);
    // With SIGPIPE ignored, writing to an engine that has ended returns -1 here instead of killing
    // the test; the rest of the text is dropped.
    if (written <= 0) return;
    done += size_t(written);
  }
}

void EngineProcess::closeInput() {
  if (toEngine >= 0) ::close(toEngine);
  toEngine = -1;
}

std::optional<std::string> EngineProcess::readLine(double timeoutSeconds) {
  const double deadline = secondsNow() + timeoutSeconds;
  for (;;) {
    // The buffer is looked at before the clock, so a line already read is returned even after the
    // deadline. What follows the line feed stays for the next call.
    const size_t lineFeed = buffered.find('\n');
    if (lineFeed != std::string::npos) {
      std::string line = buffered.substr(0, lineFeed);
      buffered.erase(0, lineFeed + 1);
      // Every session checks this: clients take an empty line for the end of an answer.
      if (line.empty()) ADD_FAILURE() << "the engine wrote an empty line";
      return line;
    }
    if (!readSome(fromEngine, deadline, buffered)) return std::nullopt;
  }
}

std::vector<std::string> EngineProcess::readUntil(const std::string& last, double timeoutSeconds) {
  const double deadline = secondsNow() + timeoutSeconds;
  std::vector<std::string> lines;
  // Each line gets only the time left: after 3 of 5 seconds, readLine may wait 2 more.
  while (auto line = readLine(deadline - secondsNow())) {
    lines.push_back(*line);
    if (*line == last) return lines;
  }
  return {};
}

std::optional<int> EngineProcess::waitExit(double timeoutSeconds) {
  const double deadline = secondsNow() + timeoutSeconds;
  while (secondsNow() < deadline) {
    int status = 0;
    if (::waitpid(pid, &status, WNOHANG) == pid) {
      exited = true;
      // A death by signal becomes 128 plus its number, so SIGKILL, 9, gives 137.
      return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return std::nullopt;
}

std::vector<std::string> handshakeLines() {
  return {"id name Quillon",
          "id author Orvelle",
          "option name Ponder type check default true",
          "option name Hash type spin default 16 min 8 max 128",
          "option name Ownbook type check default true",
          "option name Reserve_five_seconds_for_input type check default false",
          "option name Move_overhead type spin default 30 min 0 max 5000",
          "option name MultiPV type spin default 1 min 1 max 10",
          "option name Clear Hash type button",
          "option name Book_file type string default quillon.txt",
          "uciok"};
}

std::vector<std::string> linesUntilReady(EngineProcess& engine, double timeoutSeconds) {
  std::vector<std::string> lines;
  for (const std::string& line : engine.readUntil("readyok", timeoutSeconds)) {
    if (!line.empty()) lines.push_back(line);
  }
  return lines;
}

double secondsNow() {
  using namespace std::chrono;
  return duration<double>(steady_clock::now().time_since_epoch()).count();
}

StartedEngine startEngine(const std::string& dir, const std::vector<std::string>& arguments, bool withInput) {
  std::vector<char*> argv{const_cast<char*>(QUILLON_BINARY)};
  for (const std::string& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
  argv.push_back(nullptr);
  int input[2] = {-1, -1};
  int output[2];
  if (::pipe(output) != 0 || (withInput && ::pipe(input) != 0)) throw std::runtime_error("pipe failed");
  const pid_t pid = ::fork();
  if (pid < 0) throw std::runtime_error("fork failed");
  if (pid == 0) {
    ::dup2(withInput ? input[0] : ::open("/dev/null", O_RDONLY), STDIN_FILENO);
    ::dup2(output[1], STDOUT_FILENO);
    // The child must drop the original ends: holding input[1], the write end of its own input, it
    // would never see end of input.
    for (const int end : {input[0], input[1], output[0], output[1]}) {
      if (end >= 0) ::close(end);
    }
    if (::chdir(dir.c_str()) != 0) ::_exit(126);
    ::execv(QUILLON_BINARY, argv.data());
    ::_exit(127);
  }
  ::close(output[1]);
  // The parent drops the child's ends too: with output[1] still open here, reading output[0] would
  // never reach the end.
  if (withInput) ::close(input[0]);
  return StartedEngine{pid, input[1], output[0]};
}

bool readSome(int from, double deadline, std::string& text) {
  for (;;) {
    const double left = deadline - secondsNow();
    if (left <= 0) return false;
    pollfd waiting{from, POLLIN, 0};
    // Adding 1 keeps the last fraction of a millisecond from becoming a zero timeout that spins:
    // 0.0004 s left waits 1 ms. A timeout or failed poll goes back to the deadline check.
    if (::poll(&waiting, 1, int(left * 1000) + 1) <= 0) continue;
    char chunk[4096];
    const ssize_t got = ::read(from, chunk, sizeof chunk);
    if (got <= 0) return false;
    text.append(chunk, size_t(got));
    return true;
  }
}

}  // namespace testing_support
