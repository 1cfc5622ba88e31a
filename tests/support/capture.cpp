/*
 * Points descriptor 1 at a temporary file while a callback runs, or moves the process into a
 * temporary directory for an object's lifetime.
 */
#include "support/capture.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <stdexcept>

namespace testing_support {

std::string captureStdout(const std::function<void()>& call) {
  TempDir temp;
  const std::string path = temp.file("stdout");
  std::fflush(stdout);
  const int saved = ::dup(STDOUT_FILENO);
  const int target = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  ::dup2(target, STDOUT_FILENO);
  ::close(target);
  call();
  // Without this flush the call's buffered text would reach the restored stdout instead of the
  // file.
  std::fflush(stdout);
  ::dup2(saved, STDOUT_FILENO);
  ::close(saved);
  return temp.read("stdout");
}

InTempDir::InTempDir() : previous(std::filesystem::current_path().string()) {
  std::filesystem::current_path(temp.path());
}

InTempDir::~InTempDir() { std::filesystem::current_path(previous); }

}  // namespace testing_support
