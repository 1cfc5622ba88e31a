#include "base/platform.h"

#include <sys/mman.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <thread>

// Present only in a build instrumented for profile-guided optimisation, which writes its profile
// at exit; _exit would skip that.
extern "C" void __gcov_dump() __attribute__((weak));

namespace base {

void sleepMilliseconds(int milliseconds) {
  std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
}

void adviseHugePages(void* block, size_t bytes) {
  constexpr uintptr_t HUGE_PAGE = uintptr_t(2) << 20;
  if (block == nullptr) return;
  // Only whole huge pages inside the block can be advised.
  const uintptr_t start = (reinterpret_cast<uintptr_t>(block) + HUGE_PAGE - 1) & ~(HUGE_PAGE - 1);
  const uintptr_t end = (reinterpret_cast<uintptr_t>(block) + bytes) & ~(HUGE_PAGE - 1);
  if (end > start) ::madvise(reinterpret_cast<void*>(start), end - start, MADV_HUGEPAGE);
}

void endProcess(int status) {
  std::fflush(stdout);
  if (__gcov_dump != nullptr) __gcov_dump();
  ::_exit(status);
}

}  // namespace base
