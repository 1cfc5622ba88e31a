// The input reader on a real pipe.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>

#include "base/input_reader.h"
#include "base/output.h"
#include "support/piped_input.h"

namespace {

using namespace std::string_literals;

class ReaderOnPipe : public ::testing::Test {
 protected:
  void write(const std::string& text) { ASSERT_TRUE(input.write(text)); }
  void closeWriteEnd() { input.closeInput(); }
  // Waits up to a second for the reader to hand over a line.
  bool waitForLine() { return input.waitForLine(); }
  testing_support::PipedInput input;
  base::InputReader* reader = &input.reader();
};

TEST_F(ReaderOnPipe, LineSplitAcrossTwoWritesIsQueuedOnceWhole) {
  write("posi");
  std::this_thread::sleep_for(std::chrono::milliseconds(20));
  EXPECT_FALSE(reader->hasLine());
  write("tion startpos\r\n");
  ASSERT_TRUE(waitForLine());
  EXPECT_EQ(reader->getLine(), "position startpos");
  EXPECT_FALSE(reader->hasLine());
}

// The clock guard counts from a go's arrival, so the reading is the reader's, taken when the
// line came in, not when the main thread, busy or held up, took it.
TEST_F(ReaderOnPipe, EachLineKeepsTheClockReadingOfItsArrival) {
  const double before = base::clock();
  write("position startpos\ngo movetime 100\n");
  ASSERT_TRUE(waitForLine());
  const double handedOver = base::clock();
  std::this_thread::sleep_for(std::chrono::milliseconds(30));
  reader->getLine();
  EXPECT_GE(reader->arrivalOfLastLine(), before);
  EXPECT_LE(reader->arrivalOfLastLine(), handedOver);
  reader->getLine();
  EXPECT_LE(reader->arrivalOfLastLine(), handedOver);
}

TEST_F(ReaderOnPipe, TwoLinesInOneWriteArriveInOrderAndBlankLinesAreEmpty) {
  write("isready\n\n  go \t\r\n");
  ASSERT_TRUE(waitForLine());
  EXPECT_EQ(reader->getLine(), "isready");
  EXPECT_TRUE(reader->hasLine()) << "the flag stays up while lines remain";
  EXPECT_EQ(reader->getLine(), "");
  EXPECT_EQ(reader->getLine(), "go");
  EXPECT_FALSE(reader->hasLine());
}

// A zero byte is dropped; the bytes around it and every line boundary stay as they came.
TEST_F(ReaderOnPipe, ZeroBytesAreDroppedAndNothingElse) {
  write("isready\0\nst\0op\nquit\n"s);
  ASSERT_TRUE(waitForLine());
  EXPECT_EQ(reader->getLine(), "isready");
  EXPECT_EQ(reader->getLine(), "stop");
  EXPECT_EQ(reader->getLine(), "quit");
  EXPECT_FALSE(reader->hasLine());

  write("go perft 1\0\n"s);
  ASSERT_TRUE(waitForLine());
  EXPECT_EQ(reader->getLine(), "go perft 1");
  write("2\n");
  ASSERT_TRUE(waitForLine());
  EXPECT_EQ(reader->getLine(), "2") << "a later line is not joined to the one before the zero byte";
}

TEST_F(ReaderOnPipe, EndOfInputDeliversTheLastLinesThenEnds) {
  write("stop\nquit");
  closeWriteEnd();
  ASSERT_TRUE(waitForLine());
  EXPECT_FALSE(reader->inputEnded()) << "lines not yet taken keep the input alive";
  EXPECT_EQ(reader->getLine(), "stop");
  EXPECT_EQ(reader->getLine(), "quit");
  for (int waited = 0; waited < 1000 && !reader->inputEnded(); ++waited) {
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  EXPECT_TRUE(reader->inputEnded());
}

}  // namespace
