// The input reader: a thread that cuts standard input into lines and hands them to the main
// thread through one flag, without locks.
#pragma once

#include <atomic>
#include <cstdint>
#include <deque>
#include <string>
#include <thread>

namespace base {

constexpr int WAIT_STEP_MS = 1;   // sleep between looks at the input when no line came

class InputReader {
 public:
  // Starts the reader thread on the descriptor at once.
  explicit InputReader(int descriptor);
  InputReader(const InputReader&) = delete;
  InputReader& operator=(const InputReader&) = delete;
  ~InputReader();

  // 1 while the main thread owns a non-empty queue.
  bool hasLine() const { return lineReady.load(std::memory_order_acquire) == 1; }

  // Takes the first queued line, trimmed of white space at both ends (main thread only).
  std::string getLine();

  // The clock reading (base::clock) of the moment the line last taken by getLine was read
  // from the input, 0 before any (main thread only).
  double arrivalOfLastLine() const { return lastArrival; }

  // True once input has reached its end and every line read has been taken.
  bool inputEnded() const {
    return endOfInput.load(std::memory_order_acquire) == 1 && !hasLine();
  }

 private:
  void threadBody();
  bool readLines();   // false once input has ended
  bool appendWithoutZeroBytes(const char* chunk, size_t length);
  bool inputWaiting() const;

  int descriptor;
  std::atomic<uint8_t> lineReady{0};    // 0: the reader owns lineQueue, 1: the main thread does
  std::atomic<uint8_t> endOfInput{0};
  std::atomic<uint8_t> stopping{0};
  std::string pendingText;              // reader thread only
  std::deque<std::string> lineQueue;    // complete lines, each still ending in its line feed
  std::deque<double> arrivalQueue;      // the clock reading when each queued line was read
  double lastArrival = 0;               // main thread only
  std::thread readerThread;
};

// The engine's reader on standard input, started first thing in main.
extern InputReader* inputReader;
void startInputReader();

}  // namespace base
