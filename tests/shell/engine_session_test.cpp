// The engine's first exchange with a GUI, through the real binary.
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>

#include "support/engine_process.h"

using testing_support::EngineProcess;
using testing_support::handshakeLines;
using namespace std::string_literals;

namespace {

// Lines up to "uciok", without the info lines that start-up may send before the handshake.
std::vector<std::string> handshakeOf(EngineProcess& engine, double timeout = 5.0) {
  std::vector<std::string> lines;
  for (const std::string& line : engine.readUntil("uciok", timeout)) {
    if (line.rfind("info ", 0) != 0) lines.push_back(line);
  }
  return lines;
}

TEST(EngineSession, HandshakeThenReadyThenQuit) {
  EngineProcess engine;
  engine.send("uci\nisready\nquit\n");
  EXPECT_EQ(handshakeOf(engine), handshakeLines());
  EXPECT_EQ(engine.readLine(), testing_support::NO_BOOK_LINE) << "the book is read before the first readyok";
  EXPECT_EQ(engine.readLine(), "readyok");
  EXPECT_EQ(engine.waitExit(), 0);
}

TEST(EngineSession, FirstLineIsMatchedWithoutCase) {
  EngineProcess engine;
  engine.sendLine("UCI");
  EXPECT_EQ(handshakeOf(engine), handshakeLines());
  engine.sendLine("quit");
  EXPECT_EQ(engine.waitExit(), 0);
}

// An early quit is answered with the handshake; a line before uci is dropped unanswered.
TEST(EngineSession, LinesBeforeUciAreDroppedAndEarlyQuitIsNotObeyed) {
  EngineProcess engine;
  engine.send("isready\nquit\n");
  EXPECT_EQ(handshakeOf(engine), handshakeLines());
  EXPECT_EQ(engine.waitExit(0.3), std::nullopt) << "an early quit must not end the engine";
  engine.sendLine("isready");
  EXPECT_EQ(testing_support::linesUntilReady(engine), (std::vector<std::string>{testing_support::NO_BOOK_LINE, "readyok"}))
      << "the early isready must not have been answered; the first one reads the book before its answer";
  engine.sendLine("quit");
  EXPECT_EQ(engine.waitExit(), 0);
}

TEST(EngineSession, AZeroByteLosesNoLine) {
  EngineProcess engine;
  engine.send("uci\nisready\n");
  ASSERT_FALSE(engine.readUntil("readyok").empty());
  engine.send("isready\0\nisre\0ady\nquit\n"s);
  EXPECT_FALSE(engine.readUntil("readyok").empty());
  EXPECT_FALSE(engine.readUntil("readyok").empty()) << "the line after the zero byte is answered too";
  EXPECT_EQ(engine.waitExit(), 0);
}

TEST(EngineSession, EndOfInputEndsTheEngineAfterItsLines) {
  EngineProcess engine;
  engine.send("uci\nisready\nisready");   // the last line has no line feed
  engine.closeInput();
  EXPECT_EQ(handshakeOf(engine), handshakeLines());
  EXPECT_EQ(engine.readLine(), testing_support::NO_BOOK_LINE);
  EXPECT_EQ(engine.readLine(), "readyok");
  std::vector<std::string> afterReady;
  for (const std::string& line : engine.readUntil("readyok")) {
    if (line.rfind("info ", 0) != 0) afterReady.push_back(line);
  }
  EXPECT_EQ(afterReady, (std::vector<std::string>{"readyok"})) << "start-up sends no empty line after the first readyok";
  EXPECT_EQ(engine.waitExit(1.0), 0);
}

TEST(EngineSession, EndOfInputDuringTheFirstWaitStillSendsTheHandshake) {
  EngineProcess engine;
  engine.closeInput();
  EXPECT_EQ(handshakeOf(engine, 2.0), handshakeLines());
  EXPECT_EQ(engine.waitExit(1.0), 0);
}

// Processor seconds the process has used so far (user and system), from /proc.
double cpuSeconds(pid_t pid) {
  std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
  std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
  // The fields after the command name, which ends with the last ')': state is field 3, utime 14.
  std::istringstream fields(text.substr(text.rfind(')') + 2));
  std::string field;
  double ticks = 0;
  for (int number = 3; number <= 15 && fields >> field; ++number) {
    if (number >= 14) ticks += std::stod(field);
  }
  return ticks / double(::sysconf(_SC_CLK_TCK));
}

// The only slow test: with input open and silent the handshake comes after ten seconds, and
// the engine waits for it without keeping a core busy.
TEST(EngineSession, SilentInputGetsTheHandshakeAfterTheWait) {
  EngineProcess engine;
  const auto start = std::chrono::steady_clock::now();
  const auto elapsed = [&] { return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count(); };
  ASSERT_TRUE(engine.readLine(5.0)) << "the hash size line";
  const double cpuBefore = cpuSeconds(engine.processId());
  const double wallBefore = elapsed();
  while (auto line = engine.readLine(9.0 - elapsed())) {
    EXPECT_EQ(line->rfind("info ", 0), 0u) << "before the wait ends only start-up info may come: " << *line;
  }
  const double cpuUsed = cpuSeconds(engine.processId()) - cpuBefore;
  EXPECT_LT(cpuUsed, 0.1 * (elapsed() - wallBefore)) << "processor seconds during the wait";
  EXPECT_EQ(handshakeOf(engine, 4.0), handshakeLines());
  EXPECT_GE(elapsed(), 9.9);
  engine.sendLine("quit");
  EXPECT_EQ(engine.waitExit(), 0);
}

}  // namespace
