#include "shell/platform.h"

#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <thread>

namespace shell {

void sleepMilliseconds(int milliseconds) {
  std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
}

void endProcess(int status) {
  std::fflush(stdout);
  ::_exit(status);
}

}  // namespace shell
