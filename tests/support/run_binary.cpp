/*
 * Runs the engine binary once to its end or the timeout, gathers its output and reaps the process.
 */
#include "support/run_binary.h"

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include "support/engine_process.h"

namespace testing_support {

BinaryRun runBinary(const std::vector<std::string>& arguments, double timeoutSeconds, bool silentInput) {
  TempDir dir;
  const StartedEngine started = startEngine(dir.path(), arguments, silentInput);
  BinaryRun run;
  const double deadline = secondsNow() + timeoutSeconds;
  // Everything it writes, until it ends or the time is up.
  while (readSome(started.fromEngine, deadline, run.output)) continue;
  ::close(started.fromEngine);
  // Closed only after the reading is over, so a silent input does not end while output is awaited.
  if (started.toEngine >= 0) ::close(started.toEngine);
  int status = 0;
  // readSome returns false both at end of output and at the deadline; the clock tells which.
  if (secondsNow() >= deadline) {
    ::kill(started.pid, SIGKILL);
    ::waitpid(started.pid, &status, 0);
    return run;
  }
  ::waitpid(started.pid, &status, 0);
  if (WIFEXITED(status)) run.status = WEXITSTATUS(status);
  if (run.output.rfind("\n", 0) == 0 || run.output.find("\n\n") != std::string::npos) {
    ADD_FAILURE() << "the engine wrote an empty line";
  }
  return run;
}

}  // namespace testing_support
