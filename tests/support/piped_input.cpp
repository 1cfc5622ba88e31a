/*
 * Puts an input reader on a pipe in place of the engine's own, so that text a test writes arrives
 * as engine input, and undoes the exchange when the object goes.
 */
#include "support/piped_input.h"

#include <unistd.h>

#include <chrono>
#include <stdexcept>
#include <thread>

namespace testing_support {

namespace {
constexpr int LINE_WAIT_MS = 1000;
}  // namespace

PipedInput::PipedInput() {
  if (::pipe(ends) != 0) throw std::runtime_error("pipe failed");
  ownReader = std::make_unique<base::InputReader>(ends[0]);
  saved = base::inputReader;
  base::inputReader = ownReader.get();
}

// The write end closes first, so that the reader's thread sees the end of input and stops.
PipedInput::~PipedInput() {
  // Put back before the reader is destroyed, so that the global never points at a dead one.
  base::inputReader = saved;
  closeInput();
  ownReader.reset();
  ::close(ends[0]);
}

bool PipedInput::write(const std::string& text) {
  return ::write(ends[1], text.data(), text.size()) == ssize_t(text.size());
}

bool PipedInput::waitForLine() {
  for (int waited = 0; waited < LINE_WAIT_MS && !ownReader->hasLine(); ++waited) {
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return ownReader->hasLine();
}

bool PipedInput::send(const std::string& text) { return write(text) && waitForLine(); }

void PipedInput::closeInput() {
  if (ends[1] >= 0) ::close(ends[1]);
  // Marks the end closed: the destructor's second call then does nothing.
  ends[1] = -1;
}

}  // namespace testing_support
