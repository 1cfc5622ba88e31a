// The engine's input on a pipe the test writes to: the search's polls and the main loop read
// it as they read a GUI's standard input.
#pragma once

#include <memory>
#include <string>

#include "base/input_reader.h"

namespace testing_support {

// An input reader on a pipe, installed as the engine's input for the object's lifetime; the
// reader it replaced is put back at the end.
class PipedInput {
 public:
  PipedInput();
  ~PipedInput();
  PipedInput(const PipedInput&) = delete;
  PipedInput& operator=(const PipedInput&) = delete;

  // Writes the text to the engine's input; false when the pipe took less.
  bool write(const std::string& text);
  // Waits up to a second until the reader has a line; false when none came.
  bool waitForLine();
  // Writes the text and waits for a line as waitForLine does.
  bool send(const std::string& text);
  // Closes the test's end of the pipe: the reader sees the end of input.
  void closeInput();

  base::InputReader& reader() { return *ownReader; }

 private:
  int ends[2] = {-1, -1};
  std::unique_ptr<base::InputReader> ownReader;
  base::InputReader* saved = nullptr;
};

}  // namespace testing_support
