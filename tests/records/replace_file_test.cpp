// Whole-file replacement of the book and the game file: the file a name stands for is replaced,
// with its mode, and a file that cannot get a temporary file beside it is rewritten in place.
#include "records/replace_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "support/capture.h"

namespace {

namespace fs = std::filesystem;

mode_t modeOf(const std::string& name) {
  struct stat status{};
  EXPECT_EQ(::stat(name.c_str(), &status), 0) << name;
  return status.st_mode & 07777;
}

bool replace(const std::string& name, const std::string& text) {
  return records::replaceFile(name.c_str(), text.data(), text.size(), false) == 0;
}

class ReplaceFile : public testing::Test {
 protected:
  testing_support::InTempDir here;
  const testing_support::TempDir& dir() const { return here.dir(); }
};

// A book shared through a link, from the working directory, from a folder beside it or through
// a chain of links: the target learns, the links stay links, no temporary file is left.
TEST_F(ReplaceFile, ALinkedFileIsReplacedAtItsTarget) {
  struct Link {
    const char* name;
    const char* target;   // as written in the link
  };
  struct Case {
    const char* name;
    std::vector<Link> links;
  };
  fs::create_directories("shared");
  fs::create_directories("engine");
  const Case cases[] = {
      {"quillon.txt", {{"quillon.txt", "shared/book.txt"}}},
      {"engine/quillon.txt", {{"engine/quillon.txt", "../shared/book.txt"}}},
      {"engine/Chess.pgn", {{"quillon.txt", "shared/book.txt"}, {"engine/Chess.pgn", "../quillon.txt"}}},
  };
  for (const Case& c : cases) {
    dir().write("shared/book.txt", "old");
    for (const Link& link : c.links) fs::create_symlink(link.target, link.name);
    const std::string text = std::string("new from ") + c.name;
    ASSERT_TRUE(replace(c.name, text)) << c.name;
    EXPECT_EQ(dir().read("shared/book.txt"), text);
    for (const Link& link : c.links) {
      ASSERT_TRUE(fs::is_symlink(link.name)) << link.name;
      EXPECT_EQ(fs::read_symlink(link.name), link.target);
      fs::remove(link.name);
    }
    for (const char* temp : {"quillon.txt.tmp", "shared/book.txt.tmp", "engine/quillon.txt.tmp", "engine/Chess.pgn.tmp"}) {
      EXPECT_FALSE(fs::exists(temp)) << temp;
    }
  }
}

TEST_F(ReplaceFile, TheFileKeepsItsModeAndANewFileIsTheOwners) {
  for (const mode_t mode : {mode_t(0644), mode_t(0640), mode_t(0600)}) {
    dir().write("quillon.txt", "old");
    ASSERT_EQ(::chmod("quillon.txt", mode), 0);
    ASSERT_TRUE(replace("quillon.txt", "new"));
    EXPECT_EQ(modeOf("quillon.txt"), mode);
    EXPECT_EQ(dir().read("quillon.txt"), "new");
  }
  ASSERT_TRUE(replace("Chess.pgn", "game"));
  EXPECT_EQ(modeOf("Chess.pgn") & 0077, 0u) << "read and write for the owner only";
}

// With no temporary file possible beside it (here its name is taken by a folder, which stops
// even a privileged user; a folder the engine may not write to does the same), the file is
// rewritten in place as before.
TEST_F(ReplaceFile, WithoutATemporaryFileTheFileIsRewrittenInPlace) {
  dir().write("quillon.txt", "a longer old text");
  ASSERT_EQ(::chmod("quillon.txt", 0644), 0);
  fs::create_directories("quillon.txt.tmp");
  ASSERT_TRUE(replace("quillon.txt", "new"));
  EXPECT_EQ(dir().read("quillon.txt"), "new");
  EXPECT_EQ(modeOf("quillon.txt"), 0644u);

  const int fd = records::replaceFile("quillon.txt", "kept open", 9, true);
  ASSERT_GT(fd, 0) << "the rewritten file's descriptor, as the game file keeps it";
  EXPECT_EQ(::write(fd, "!", 1), 1);
  ::close(fd);
  EXPECT_EQ(dir().read("quillon.txt"), "kept open!");
}

}  // namespace
