#include "base/output.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "base/platform.h"

namespace base {

int16_t logFile = -1;

namespace {

constexpr const char* VALUE_MARK = "%d";

// The text as one protocol line: its leading and trailing line feeds dropped, each run of line
// feeds inside it turned into one blank. Clients take every line for a message of its own, and
// some read an empty one as the end of what the engine answered.
std::string oneLine(const char* text) {
  std::string line;
  bool pendingBreak = false;
  for (; *text != '\0'; ++text) {
    if (*text == '\n') {
      pendingBreak = !line.empty();
      continue;
    }
    if (pendingBreak) line += ' ';
    pendingBreak = false;
    line += *text;
  }
  return line;
}

void writeLine(const char* prefix, const std::string& text) {
  std::fputs(prefix, stdout);
  std::fputs(text.c_str(), stdout);
  std::fputc('\n', stdout);
  std::fflush(stdout);
}

// A log that has reached the limit is emptied before it takes the text, at start-up and
// while the engine runs alike.
void appendToLog(const char* text) {
  if (logFile < 0) return;
  struct stat status{};
  if (::fstat(logFile, &status) == 0 && status.st_size >= LOG_LIMIT_BYTES && ::ftruncate(logFile, 0) != 0) {
    // A log that cannot be emptied still takes the text.
  }
  size_t left = std::strlen(text);
  while (left > 0) {
    const ssize_t written = ::write(logFile, text, left);
    if (written <= 0) return;
    text += written;
    left -= size_t(written);
  }
}

}  // namespace

void writeOut(const char* text) { std::fputs(text, stdout); }

void flushOut() { std::fflush(stdout); }

void info(const char* text) { writeLine("info ", oneLine(text)); }

void error(const char* text) {
  appendToLog(text);
  writeLine("info string ", oneLine(text));
}

void logOnly(const char* text) { appendToLog(text); }

void errorWithValue(const char* format, int32_t value) {
  std::string line = oneLine(format);
  const size_t mark = line.find(VALUE_MARK);
  if (mark != std::string::npos) line.replace(mark, std::strlen(VALUE_MARK), std::to_string(value));
  writeLine("info string ", line);
}

std::string quotedText(const std::string& text) {
  if (text.size() <= QUOTED_TEXT_CHARS) return text;
  std::string cut;
  cut.reserve(QUOTED_TEXT_CHARS + std::strlen(CUT_MARK));  // never the short-string buffer
  cut.append(text, 0, QUOTED_TEXT_CHARS).append(CUT_MARK);
  return cut;
}

double clock() {
  timeval now{};
  ::gettimeofday(&now, nullptr);
  const long milliseconds = long(now.tv_usec / 1000);
  return double(now.tv_sec) + double(milliseconds) / 1000.0;
}

void openLog() {
  struct stat status{};
  if (::stat(LOG_FILE_NAME, &status) == 0 && status.st_size >= LOG_LIMIT_BYTES) {
    const int emptied = ::open(LOG_FILE_NAME, O_WRONLY | O_CREAT | O_TRUNC, base::OWNER_READ_WRITE);
    if (emptied >= 0) ::close(emptied);
  }
  logFile = int16_t(::open(LOG_FILE_NAME, O_WRONLY | O_APPEND | O_CREAT, base::OWNER_READ_WRITE));
  if (logFile < 0) error("\nErreur P_925 : Impossible d'ouvrir fichier log!");
  appendToLog("\nNouvelle Partie");
}

void bell() {
  const int terminal = ::open("/dev/tty", O_WRONLY | O_NOCTTY);
  if (terminal < 0) return;
  const char bellCharacter = '\a';
  if (::write(terminal, &bellCharacter, 1) < 0) {
    // No terminal to ring: the bell is only a courtesy.
  }
  ::close(terminal);
}

}  // namespace base
