#include "support/run_binary.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <stdexcept>

#include "support/engine_process.h"

namespace testing_support {

namespace {
double now() {
  using namespace std::chrono;
  return duration<double>(steady_clock::now().time_since_epoch()).count();
}
}  // namespace

BinaryRun runBinary(const std::vector<std::string>& arguments, double timeoutSeconds) {
  TempDir dir;
  int output[2];
  if (::pipe(output) != 0) throw std::runtime_error("pipe failed");
  const pid_t pid = ::fork();
  if (pid < 0) throw std::runtime_error("fork failed");
  if (pid == 0) {
    const int none = ::open("/dev/null", O_RDONLY);
    ::dup2(none, STDIN_FILENO);
    ::dup2(output[1], STDOUT_FILENO);
    ::close(output[0]);
    ::close(output[1]);
    if (::chdir(dir.path().c_str()) != 0) ::_exit(126);
    std::vector<char*> argv{const_cast<char*>(QUILLON_BINARY)};
    for (const std::string& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    ::execv(QUILLON_BINARY, argv.data());
    ::_exit(127);
  }
  ::close(output[1]);
  BinaryRun run;
  const double deadline = now() + timeoutSeconds;
  for (;;) {
    const double left = deadline - now();
    if (left <= 0) break;
    pollfd waiting{output[0], POLLIN, 0};
    if (::poll(&waiting, 1, int(left * 1000) + 1) <= 0) continue;
    char chunk[4096];
    const ssize_t got = ::read(output[0], chunk, sizeof chunk);
    if (got <= 0) break;
    run.output.append(chunk, size_t(got));
  }
  ::close(output[0]);
  int status = 0;
  if (now() >= deadline) {
    ::kill(pid, SIGKILL);
    ::waitpid(pid, &status, 0);
    return run;
  }
  ::waitpid(pid, &status, 0);
  if (WIFEXITED(status)) run.status = WEXITSTATUS(status);
  return run;
}

}  // namespace testing_support
