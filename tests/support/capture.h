// Test helpers: run code in a temporary working directory, and capture what it writes to
// standard output.
#pragma once

#include <functional>
#include <string>

#include "support/engine_process.h"

namespace testing_support {

// Standard output written by the call, byte for byte.
std::string captureStdout(const std::function<void()>& call);

// Changes into a fresh temporary directory for the object's lifetime.
class InTempDir {
 public:
  InTempDir();
  ~InTempDir();
  const TempDir& dir() const { return temp; }

 private:
  TempDir temp;
  std::string previous;
};

}  // namespace testing_support
