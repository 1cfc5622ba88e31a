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
  constexpr uintptr_t HUGE_PAGE = HUGE_PAGE_BYTES;
  if (block == nullptr) return;
  // Only whole huge pages inside the block can be advised.
  const uintptr_t start = (reinterpret_cast<uintptr_t>(block) + HUGE_PAGE - 1) & ~(HUGE_PAGE - 1);
  const uintptr_t end = (reinterpret_cast<uintptr_t>(block) + bytes) & ~(HUGE_PAGE - 1);
  if (end > start) ::madvise(reinterpret_cast<void*>(start), end - start, MADV_HUGEPAGE);
}

void touchPages(void* block, size_t bytes) {
  constexpr size_t SMALL_PAGE = 4096;   // the smallest page of the systems served; larger ones are touched as often
  volatile char* const bytesOf = static_cast<volatile char*>(block);
  if (block == nullptr) return;
  for (size_t at = 0; at < bytes; at += SMALL_PAGE) bytesOf[at] = 0;
}

void endProcess(int status) {
  std::fflush(stdout);
  if (__gcov_dump != nullptr) __gcov_dump();
  ::_exit(status);
}

}  // namespace base
