#include "shell/platform.h"

#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <thread>

// Present only in a build instrumented for profile-guided optimisation, which writes its profile
// at exit; _exit would skip that.
extern "C" void __gcov_dump() __attribute__((weak));

namespace shell {

void sleepMilliseconds(int milliseconds) {
  std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
}

void endProcess(int status) {
  std::fflush(stdout);
  if (__gcov_dump != nullptr) __gcov_dump();
  ::_exit(status);
}

}  // namespace shell
