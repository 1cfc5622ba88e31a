// Runs the engine binary with command-line arguments in a fresh temporary directory and collects
// what it writes. Its standard input is /dev/null, or with `silentInput` a pipe that stays open
// and silent, as from a GUI that has not spoken yet.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace testing_support {

struct BinaryRun {
  std::optional<int> status;   // exit status; none when it was killed at the timeout
  std::string output;          // standard output
};

BinaryRun runBinary(const std::vector<std::string>& arguments, double timeoutSeconds, bool silentInput = false);

}  // namespace testing_support
