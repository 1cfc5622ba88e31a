// State of the command parser.
#pragma once

#include <cstdint>
#include <string>

namespace uci {

constexpr size_t INPUT_LINE_SIZE = 2000;   // with its terminating zero

extern std::string inputLine;   // the line being processed

// Polls the input: takes a waiting line and dispatches it (context 0 waiting, 1 in a search).
void poll(int8_t context);

// Dispatches the tokens of inputLine.
void dispatchLine(int8_t context);

void clearLine();

// Releases the large tables and ends the process with status 0.
[[noreturn]] void quit();

}  // namespace uci
