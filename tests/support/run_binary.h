// Runs the engine binary with command-line arguments in a fresh temporary directory, with no
// standard input, and collects what it writes.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace testing_support {

struct BinaryRun {
  std::optional<int> status;   // exit status; none when it was killed at the timeout
  std::string output;          // standard output
};

BinaryRun runBinary(const std::vector<std::string>& arguments, double timeoutSeconds);

}  // namespace testing_support
