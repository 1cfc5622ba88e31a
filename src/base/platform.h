// The few operating-system services the engine needs beyond the standard library.
#pragma once

#include <sys/stat.h>

#include <cstddef>

namespace base {

// Permissions of every file the engine creates: read and write for its owner only.
constexpr mode_t OWNER_READ_WRITE = S_IRUSR | S_IWUSR;

void sleepMilliseconds(int milliseconds);

// The size of the system's huge pages, to which the large tables are aligned.
constexpr size_t HUGE_PAGE_BYTES = size_t(2) << 20;

// Asks the system to back the large block with huge pages where it can (fewer address
// translation misses on the tables the search reads at random); a hint only.
void adviseHugePages(void* block, size_t bytes);

// Touches every page of the block, so that the system backs it with memory now: the first
// touch of a fresh page costs a fault and the zeroing of the page (of a huge page, 2 MB), which
// a search that touches the block at random would otherwise pay, page by page, on its clock.
void touchPages(void* block, size_t bytes);

// Flushes standard output and ends the process at once; the input reader thread, blocked in
// its read, ends with it.
[[noreturn]] void endProcess(int status);

}  // namespace base
