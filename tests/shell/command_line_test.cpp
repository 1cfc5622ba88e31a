// The command-line flags of the binary and what make install puts in place.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "support/engine_process.h"
#include "support/run_binary.h"

using testing_support::BinaryRun;
using testing_support::runBinary;

namespace {

// The line feed is part of the value, so comparing a whole output with it also rejects any extra
// line.
const std::string VERSION_LINE = std::string("Quillon ") + QUILLON_VERSION + "\n";

// Both flags answer at once although the input stays open: the engine would otherwise wait ten
// seconds for a GUI's first line.
TEST(CommandLine, HelpAndVersionPrintTheirTextAndExitAtOnce) {
  const BinaryRun version = runBinary({"--version"}, 2.0, true);
  EXPECT_EQ(version.status, 0);
  EXPECT_EQ(version.output, VERSION_LINE);

  const BinaryRun help = runBinary({"--help"}, 2.0, true);
  EXPECT_EQ(help.status, 0);
  // Searching backwards from index 0 can match only at the very start, so this is a prefix test.
  EXPECT_EQ(help.output.rfind("Usage: quillon ", 0), 0u) << help.output;
  for (const char* word : {"--version", "bench", "Hash", "quillon.txt"}) {
    EXPECT_NE(help.output.find(word), std::string::npos) << word << " in " << help.output;
  }
  EXPECT_EQ(help.output.find("id name"), std::string::npos) << "no UCI session starts";
}

TEST(CommandLine, InstallPutsTheEngineAndTheShippedBookUnderThePrefix) {
  testing_support::TempDir prefix;
  // The quotes keep paths with spaces whole in the shell. Only standard output is discarded, so
  // errors from the install still show.
  const std::string command = std::string("'") + QUILLON_CMAKE + "' --install '" + QUILLON_BUILD_DIR + "' --prefix '" +
                              prefix.path() + "' >/dev/null";
  ASSERT_EQ(std::system(command.c_str()), 0) << command;
  const std::filesystem::path engine = prefix.path() + "/bin/quillon";
  ASSERT_TRUE(std::filesystem::exists(engine));
  // perms is a scoped enum with no conversion to bool, hence the comparison with none.
  EXPECT_NE(std::filesystem::status(engine).permissions() & std::filesystem::perms::owner_exec,
            std::filesystem::perms::none);
  EXPECT_EQ(prefix.read("share/quillon/quillon.txt").size(),
            std::filesystem::file_size(std::string(QUILLON_SOURCE_DIR) + "/data/quillon.txt"));
  const std::string versionCommand = "'" + engine.string() + "' --version";
  FILE* run = ::popen(versionCommand.c_str(), "r");
  ASSERT_NE(run, nullptr);
  // fgets keeps the line feed, which the comparison with VERSION_LINE needs. A line over 63
  // characters would be cut and fail it.
  char line[64] = {};
  EXPECT_NE(std::fgets(line, sizeof line, run), nullptr);
  // pclose waits for the child and returns its wait status; 0 means a normal exit with code 0.
  EXPECT_EQ(::pclose(run), 0);
  EXPECT_EQ(line, VERSION_LINE) << "the installed engine is the one built";
}

}  // namespace
