// The argument words of a command and the values that follow them (inside the parser).
#pragma once

#include <cstdint>
#include <string>

namespace uci {

// Takes an argument word (a go parameter on a go line, or an option name): sets what it waits
// for; false when the token is none.
bool takeArgumentWord(const std::string& token);

// Takes a value for the pending number or switch; a value with nothing pending is ignored.
void takeValue(const std::string& token);

// A go line starts: its limits start empty, on the clocks of the last go.
void startGoLine();

// The go line is done: when it gave any limit its limits become the search's (and its clocks
// the clock's); a go without any keeps the last ones.
void finishGoLine();

// Reports an option left without its value at the end of the line, and forgets what was pending.
void dropPendingValue();

// Sends the "info string" line of an option ignored for its missing or malformed value.
void reportIgnoredOption(const std::string& option, const std::string& value);

// The token as a decimal integer: leading blanks and a sign allowed, reading stops at the
// first non-digit, no digits give 0; a value beyond 32 bits is held at the nearest limit.
int32_t decimalValue(const std::string& token);

// True for an optional sign followed by digits only.
bool isWholeNumber(const std::string& token);

// True when the texts are equal ignoring case.
bool sameWord(const std::string& token, const char* word);

// The token at the index, or an empty text past the last one.
const std::string& tokenAt(int index);

}  // namespace uci
