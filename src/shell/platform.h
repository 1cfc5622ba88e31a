// The few operating-system services the engine needs beyond the standard library.
#pragma once

namespace shell {

void sleepMilliseconds(int milliseconds);

// Flushes standard output and ends the process at once; the input reader thread, blocked in
// its read, ends with it.
[[noreturn]] void endProcess(int status);

}  // namespace shell
