#include "support/engine_process.h"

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

namespace {
double now() {
  using namespace std::chrono;
  return duration<double>(steady_clock::now().time_since_epoch()).count();
}
}  // namespace

TempDir::TempDir() {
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
  int input[2];
  int output[2];
  if (::pipe(input) != 0 || ::pipe(output) != 0) throw std::runtime_error("pipe failed");
  pid = ::fork();
  if (pid < 0) throw std::runtime_error("fork failed");
  if (pid == 0) {
    ::dup2(input[0], STDIN_FILENO);
    ::dup2(output[1], STDOUT_FILENO);
    ::close(input[0]);
    ::close(input[1]);
    ::close(output[0]);
    ::close(output[1]);
    if (::chdir(workDir.c_str()) != 0) ::_exit(126);
    ::execl(QUILLON_BINARY, QUILLON_BINARY, static_cast<char*>(nullptr));
    ::_exit(127);
  }
  ::close(input[0]);
  ::close(output[1]);
  toEngine = input[1];
  fromEngine = output[0];
  ::signal(SIGPIPE, SIG_IGN);
}

EngineProcess::~EngineProcess() {
  closeInput();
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
    if (written <= 0) return;
    done += size_t(written);
  }
}

void EngineProcess::closeInput() {
  if (toEngine >= 0) ::close(toEngine);
  toEngine = -1;
}

std::optional<std::string> EngineProcess::readLine(double timeoutSeconds) {
  const double deadline = now() + timeoutSeconds;
  for (;;) {
    const size_t lineFeed = buffered.find('\n');
    if (lineFeed != std::string::npos) {
      std::string line = buffered.substr(0, lineFeed);
      buffered.erase(0, lineFeed + 1);
      return line;
    }
    const double left = deadline - now();
    if (left <= 0) return std::nullopt;
    pollfd waiting{fromEngine, POLLIN, 0};
    if (::poll(&waiting, 1, int(left * 1000) + 1) <= 0) continue;
    char chunk[4096];
    const ssize_t got = ::read(fromEngine, chunk, sizeof chunk);
    if (got <= 0) return std::nullopt;
    buffered.append(chunk, size_t(got));
  }
}

std::vector<std::string> EngineProcess::readUntil(const std::string& last, double timeoutSeconds) {
  const double deadline = now() + timeoutSeconds;
  std::vector<std::string> lines;
  while (auto line = readLine(deadline - now())) {
    lines.push_back(*line);
    if (*line == last) return lines;
  }
  return {};
}

std::optional<int> EngineProcess::waitExit(double timeoutSeconds) {
  const double deadline = now() + timeoutSeconds;
  while (now() < deadline) {
    int status = 0;
    if (::waitpid(pid, &status, WNOHANG) == pid) {
      exited = true;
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
          "uciok"};
}

}  // namespace testing_support
