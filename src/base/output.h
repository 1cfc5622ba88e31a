// The output channel to the GUI, the diagnostic log and the clock.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace base {

constexpr const char* LOG_FILE_NAME = "Error_log.txt";
constexpr long LOG_LIMIT_BYTES = 200L * 1024;   // a log this large is emptied
constexpr size_t QUOTED_TEXT_CHARS = 64;        // of an outside text that a message quotes
constexpr const char* CUT_MARK = "...";         // ends a quoted text that was cut

extern int16_t logFile;   // descriptor of the log, -1 when it could not be opened

// The channels below send each text as one line: leading and trailing line feeds are dropped
// and a line feed inside it becomes a blank, so standard output never carries an empty line.

// Writes "info ", the text as one line, and a line feed; flushes.
void info(const char* text);

// Appends the text as given to the log, then sends it as an "info string" line.
void error(const char* text);

// Appends the text as given to the log; nothing is sent.
void logOnly(const char* text);

// Sends "info string " and the format with its "%d" replaced by the value; logs nothing.
void errorWithValue(const char* format, int32_t value);

// The outside text as a message quotes it: its first QUOTED_TEXT_CHARS characters, followed
// by CUT_MARK when there were more.
std::string quotedText(const std::string& text);

constexpr double MILLISECONDS_PER_SECOND = 1000.0;

// Seconds since 1970 with millisecond resolution.
double clock();

// Empties a log of 200 KB or more, opens it for appending and marks a new run.
void openLog();

// Rings the console bell on the controlling terminal, never on standard output.
void bell();

// Raw protocol output: writes the text as given, with or without a flush. The caller writes no
// empty line.
void writeOut(const char* text);
void flushOut();

}  // namespace base
