#include "base/input_reader.h"

#include <poll.h>
#include <unistd.h>

#include <cerrno>

#include "base/output.h"
#include "base/platform.h"

namespace base {

InputReader* inputReader = nullptr;

namespace {
constexpr size_t READ_CHUNK = 256;
constexpr size_t DRAIN_LIMIT = size_t(1) << 20;   // input taken in one hand-over at most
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
// Returns whether the chunk held a line feed.
bool InputReader::appendWithoutZeroBytes(const char* chunk, size_t length) {
  bool lineFeed = false;
  for (size_t at = 0; at < length; ++at) {
    if (chunk[at] != '\0') pendingText.push_back(chunk[at]);
    lineFeed = lineFeed || chunk[at] == '\n';
  }
  return lineFeed;
}

// Whether input is waiting to be read (or its end to be seen) without blocking.
bool InputReader::inputWaiting() const {
  pollfd watched{descriptor, POLLIN, 0};
  return ::poll(&watched, 1, 0) > 0;
}

// Reads until pendingText holds a line feed, and then on while more input has already
// arrived, so that a burst of lines is handed over at once; then queues every complete line.
// At the end of input a last unterminated line is queued as if its line feed had come.
bool InputReader::readLines() {
  bool open = true;
  bool complete = pendingText.find('\n') != std::string::npos;
  while (!complete || (pendingText.size() < DRAIN_LIMIT && inputWaiting())) {
    char chunk[READ_CHUNK];
    const ssize_t got = ::read(descriptor, chunk, READ_CHUNK);
    if (got > 0) {
      complete = appendWithoutZeroBytes(chunk, size_t(got)) || complete;
      continue;
    }
    if (got < 0 && (errno == EINTR || errno == EAGAIN)) {
      if (stopping.load(std::memory_order_acquire)) return false;
      base::sleepMilliseconds(1);
      continue;
    }
    open = false;   // end of file, or a descriptor that cannot be read any more
    if (!pendingText.empty() && pendingText.back() != '\n') pendingText.push_back('\n');
    break;
  }
  const double now = base::clock();
  size_t start = 0;
  size_t lineFeed;
  while ((lineFeed = pendingText.find('\n', start)) != std::string::npos) {
    lineQueue.push_back(pendingText.substr(start, lineFeed + 1 - start));
    arrivalQueue.push_back(now);
    start = lineFeed + 1;
  }
  pendingText.erase(0, start);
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
