#include "base/input_reader.h"

#include <unistd.h>

#include <cerrno>

#include "base/output.h"
#include "base/platform.h"

namespace base {

InputReader* inputReader = nullptr;

namespace {
constexpr size_t READ_CHUNK = 256;
constexpr const char* WHITE_SPACE = " \t\r\n\v\f";
}  // namespace

void startInputReader() {
  static InputReader standardInput(STDIN_FILENO);
  inputReader = &standardInput;
}

InputReader::InputReader(int inputDescriptor) : descriptor(inputDescriptor) {
  readerThread = std::thread(&InputReader::threadBody, this);
}

InputReader::~InputReader() {
  // Only test readers are destroyed; the engine's own ends with the process.
  stopping.store(1, std::memory_order_release);
  if (readerThread.joinable()) readerThread.join();
}

void InputReader::threadBody() {
  for (;;) {
    while (lineReady.load(std::memory_order_acquire) == 1) {
      if (stopping.load(std::memory_order_acquire)) return;
      base::sleepMilliseconds(1);
    }
    const bool open = readLines();
    if (!lineQueue.empty()) lineReady.store(1, std::memory_order_release);
    if (!open) {
      endOfInput.store(1, std::memory_order_release);
      return;
    }
  }
}

// Zero bytes would end the line as a C string further on: they are dropped, the rest kept.
void InputReader::appendWithoutZeroBytes(const char* chunk, size_t length) {
  for (size_t at = 0; at < length; ++at) {
    if (chunk[at] != '\0') pendingText.push_back(chunk[at]);
  }
}

// Reads until pendingText holds a line feed, then queues every complete line. At the end of
// input a last unterminated line is queued as if its line feed had come.
bool InputReader::readLines() {
  bool open = true;
  while (pendingText.find('\n') == std::string::npos) {
    char chunk[READ_CHUNK];
    const ssize_t got = ::read(descriptor, chunk, READ_CHUNK);
    if (got > 0) {
      appendWithoutZeroBytes(chunk, size_t(got));
      continue;
    }
    if (got < 0 && (errno == EINTR || errno == EAGAIN)) {
      if (stopping.load(std::memory_order_acquire)) return false;
      base::sleepMilliseconds(1);
      continue;
    }
    open = false;   // end of file, or a descriptor that cannot be read any more
    if (!pendingText.empty()) pendingText.push_back('\n');
    break;
  }
  size_t lineFeed;
  const double now = base::clock();
  while ((lineFeed = pendingText.find('\n')) != std::string::npos) {
    lineQueue.push_back(pendingText.substr(0, lineFeed + 1));
    arrivalQueue.push_back(now);
    pendingText.erase(0, lineFeed + 1);
  }
  return open;
}

std::string InputReader::getLine() {
  while (!hasLine()) base::sleepMilliseconds(1);
  std::string line = std::move(lineQueue.front());
  lineQueue.pop_front();
  lastArrival = arrivalQueue.front();
  arrivalQueue.pop_front();
  const size_t first = line.find_first_not_of(WHITE_SPACE);
  if (first == std::string::npos) line.clear();
  else line = line.substr(first, line.find_last_not_of(WHITE_SPACE) - first + 1);
  lineReady.store(lineQueue.empty() ? 0 : 1, std::memory_order_release);
  return line;
}

}  // namespace base
