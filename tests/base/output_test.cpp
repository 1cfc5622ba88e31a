// The output channel, the diagnostic log and the clock.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <string>

#include "base/output.h"
#include "support/capture.h"

using testing_support::captureStdout;
using testing_support::InTempDir;

namespace {

// The log descriptor is a global that outlives the test object, so each test must hand it back
// closed and at -1. GoogleTest runs TearDown before it destroys the members, so the log is closed
// while the directory held by here still exists.
class LogInTempDir : public ::testing::Test {
 protected:
  void TearDown() override {
    // A negative descriptor means no log is open. The reset to -1 lets TearDown run twice, as it
    // does when a test calls it in its own loop.
    if (base::logFile >= 0) ::close(base::logFile);
    base::logFile = -1;
  }
  InTempDir here;
};

// The size is judged before the header is added. A log one byte short of the limit is kept and
// then grows by the 16 bytes of the header, ending 15 bytes above the limit.
TEST_F(LogInTempDir, LogOfTheLimitIsEmptiedAndOneByteLessIsAppendedTo) {
  struct Case {
    long size;
    std::string expected;
  };
  const std::string full(base::LOG_LIMIT_BYTES, 'x');
  const std::string almost(base::LOG_LIMIT_BYTES - 1, 'x');
  for (const Case& c : {Case{base::LOG_LIMIT_BYTES, "\nNouvelle Partie"},
                        Case{base::LOG_LIMIT_BYTES - 1, almost + "\nNouvelle Partie"}}) {
    here.dir().write(base::LOG_FILE_NAME, std::string(size_t(c.size), 'x'));
    base::openLog();
    EXPECT_EQ(here.dir().read(base::LOG_FILE_NAME), c.expected) << "log of " << c.size << " bytes";
    // Closes this pass's log so that the next case opens its own file afresh.
    TearDown();
  }
}

// The limit holds while the engine runs: the message that finds the log full starts it anew.
TEST_F(LogInTempDir, ALogThatReachesTheLimitWhileRunningIsEmptiedAndGoesOn) {
  // Ten bytes of room are less than the 16 of the header, so opening leaves the log 6 bytes over
  // the limit and the next message is the one that finds it full.
  const std::string nearlyFull(base::LOG_LIMIT_BYTES - 10, 'x');
  here.dir().write(base::LOG_FILE_NAME, nearlyFull);
  base::openLog();
  EXPECT_TRUE(here.dir().read(base::LOG_FILE_NAME) == nearlyFull + "\nNouvelle Partie");
  captureStdout([] { base::error("\nErreur I_001"); });
  const std::string restarted = here.dir().read(base::LOG_FILE_NAME);
  // The cut to 100 bytes keeps a failure message short. It still proves the old text is gone,
  // since the expected text has only 13 bytes and anything after it would show.
  EXPECT_EQ(restarted.substr(0, 100), "\nErreur I_001") << restarted.size() << " bytes";
  captureStdout([] { base::error("\nErreur I_101"); });
  EXPECT_EQ(here.dir().read(base::LOG_FILE_NAME).substr(0, 100), "\nErreur I_001\nErreur I_101");
}

TEST_F(LogInTempDir, ErrorAppendsItsBytesAndSendsTheLineWithoutLeadingLineFeeds) {
  base::openLog();
  const std::string message = "\nErreur P_925 : Disque - Pas de biblioth\xE8que d'ouverture !";
  const std::string sent = captureStdout([&] { base::error(message.c_str()); });
  EXPECT_EQ(sent, "info string " + message.substr(1) + "\n");
  EXPECT_EQ(here.dir().read(base::LOG_FILE_NAME), "\nNouvelle Partie" + message);
}

TEST_F(LogInTempDir, ErrorWithoutALogStillSendsItsLine) {
  EXPECT_EQ(captureStdout([] { base::error("\nErreur I_001"); }), "info string Erreur I_001\n");
}

TEST(OutputChannel, InfoAndErrorWithValueFormatTheirLines) {
  EXPECT_EQ(captureStdout([] { base::info("\n\nAjustement parametres globaux"); }),
            "info Ajustement parametres globaux\n");
  EXPECT_EQ(captureStdout([] { base::errorWithValue("\nErreur I_002 : %d", 7); }),
            "info string Erreur I_002 : 7\n");
  EXPECT_EQ(captureStdout([] { base::errorWithValue("\nErreur E_mob en : %d", -12); }),
            "info string Erreur E_mob en : -12\n");
}

// Texts with line feeds inside or at their end still go out as one line each; the log keeps
// the bytes as given.
TEST_F(LogInTempDir, EveryTextGoesOutAsOneLine) {
  base::openLog();
  struct Case {
    const char* text;
    bool isError;
    const char* sent;
  };
  // The literal is split after \xe9 because a hex escape takes in every hex digit that follows,
  // and the letter e is one. In the expected texts a run of line feeds between words becomes one
  // space, and those at either end vanish.
  for (const Case& c : {Case{"\nMise \xe0 jour termin\xe9" "e\n", false, "info Mise \xe0 jour termin\xe9" "e\n"},
                        Case{"\n\n", false, "info \n"},
                        Case{"\nErr I_007 - Fichier inexistant\n!", true, "info string Err I_007 - Fichier inexistant !\n"},
                        Case{"a\n\n\nb\n\n", true, "info string a b\n"}}) {
    const std::string sent = captureStdout([&] { c.isError ? base::error(c.text) : base::info(c.text); });
    EXPECT_EQ(sent, c.sent) << c.text;
  }
  // Only the two error texts are in the log, since info does not write there.
  EXPECT_EQ(here.dir().read(base::LOG_FILE_NAME), "\nNouvelle Partie\nErr I_007 - Fichier inexistant\n!a\n\n\nb\n\n");
}

TEST(OutputChannel, AQuotedTextIsCutWithAMark) {
  const std::string longest(base::QUOTED_TEXT_CHARS, 'a');
  EXPECT_EQ(base::quotedText(""), "");
  EXPECT_EQ(base::quotedText("e2e9"), "e2e9");
  EXPECT_EQ(base::quotedText(longest), longest);
  EXPECT_EQ(base::quotedText(longest + "bcd"), longest + base::CUT_MARK);
}

TEST(Clock, ReadsWholeMilliseconds) {
  const double first = base::clock();
  const double second = base::clock();
  EXPECT_GE(second, first);
  const double milliseconds = (second - first) * 1000.0;
  // Near 1.7e9 seconds neighbouring doubles lie about 2.4e-7 apart, or 0.00024 ms, so the
  // difference is not an exact whole number and needs the tolerance.
  EXPECT_NEAR(milliseconds, std::round(milliseconds), 1e-3);
  EXPECT_GT(first, 1.7e9) << "seconds since 1970";
}

}  // namespace
