// The options beyond the first four, through the binary: Clear Hash and Book_file.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "support/engine_process.h"
#include "support/gui.h"

using testing_support::EngineProcess;
using testing_support::GoAnswer;
using testing_support::Gui;
using testing_support::TempDir;
using testing_support::wordAfter;

namespace {

// The node counts of every pv line of a search, in order.
std::vector<std::string> pvNodes(const GoAnswer& answer) {
  std::vector<std::string> counts;
  for (const std::string& line : answer.lines) {
    if (line.find(" pv ") != std::string::npos) counts.push_back(wordAfter(line, "nodes"));
  }
  return counts;
}

// The same search again finds the table filled and takes fewer nodes; after Clear Hash it runs
// as the first did. The first search follows a short one, so that both see the engine playing.
TEST(ClearHashOption, ARepeatedSearchAfterClearHashRunsAsTheFirst) {
  EngineProcess engine;
  Gui gui(engine, {"Ownbook=false"});
  gui.send("position startpos");
  ASSERT_TRUE(gui.go("go depth 1").answered);
  const auto searched = [&] {
    gui.send("position startpos");
    const GoAnswer answer = gui.go("go depth 6");
    EXPECT_TRUE(answer.answered);
    return pvNodes(answer);
  };
  gui.send("setoption name Clear Hash");
  const std::vector<std::string> first = searched();
  const std::vector<std::string> repeated = searched();
  gui.send("setoption name Clear Hash");
  const std::vector<std::string> cleared = searched();
  ASSERT_FALSE(first.empty());
  EXPECT_NE(repeated, first) << "the filled table saves nodes";
  EXPECT_EQ(cleared, first);
  for (const std::string& line : gui.ready()) {
    EXPECT_EQ(line.rfind("info string", 0), std::string::npos) << "the button takes no value: " << line;
  }
}

const std::string BOOK = "[g]\ne4 e5 Nf3 Nc6\n";
// After the book's e4 e5 white loses its queen: a clear result for black, learnt into the book.
const std::string QUEEN_LOST = "position startpos moves e2e4 e7e5 d1h5 b8c6 h5h7 h8h7";
const std::string LEARNT = "e4 (27) e5 (37) Nf3 (30)";

// The book reply to e4 comes from the named book, and the learning rewrites that file.
void playFromTheBookAndLearn(Gui& gui, const std::string& bookPath, const TempDir& dir) {
  gui.send("position startpos moves e2e4");
  const GoAnswer reply = gui.go("go depth 3");
  EXPECT_NE(reply.lastWith("Move found"), "");
  EXPECT_EQ(reply.move, "e7e5");
  // The game goes on from the book's last move, so the book is left, and the result learnt,
  // only in the engine's turn: its messages follow the bestmove and go to the log alone.
  gui.send(QUEEN_LOST);
  EXPECT_TRUE(gui.go("go depth 1").answered);
  for (const std::string& line : gui.ready()) EXPECT_EQ(line, "readyok") << "nothing after the bestmove";
  EXPECT_NE(dir.read("Error_log.txt").find("\nMise \xe0 jour termin\xe9" "e\n"), std::string::npos);
  std::ifstream in(bookPath, std::ios::binary);
  const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_NE(text.find(LEARNT), std::string::npos) << bookPath << ": " << text;
}

TEST(BookFileOption, ARelativeAnAbsoluteAndALinkedNameAreReadAndLearntInto) {
  struct Case {
    const char* what;
    std::string value;     // as sent after "value"
    std::string target;    // the file that holds the book
    bool link;             // the value names a link to the target
    bool afterStartup;     // sent once start-up has read (or missed) the default book
  };
  TempDir elsewhere;
  const std::vector<Case> cases = {
      {"relative, with a blank and capitals", "Books/My Book.txt", "Books/My Book.txt", false, false},
      {"absolute, after start-up", elsewhere.file("Opening Book.txt"), elsewhere.file("Opening Book.txt"), false, true},
      {"a link", "linked.txt", elsewhere.file("target.txt"), true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    const std::string target = c.target[0] == '/' ? c.target : dir.file(c.target);
    std::filesystem::create_directories(std::filesystem::path(target).parent_path());
    std::ofstream(target, std::ios::binary) << BOOK;
    if (c.link) {
      std::filesystem::create_symlink(target, dir.file(c.value));
    }
    EngineProcess engine(dir.path());
    Gui gui(engine, c.afterStartup ? std::vector<std::string>{} : std::vector<std::string>{"Book_file=" + c.value});
    if (c.afterStartup) {
      gui.send("setoption name Book_file value " + c.value);
      gui.ready();
    }
    playFromTheBookAndLearn(gui, target, dir);
    if (c.link) {
      EXPECT_TRUE(std::filesystem::is_symlink(dir.file(c.value))) << "the link stays a link";
    }
    EXPECT_FALSE(std::filesystem::exists(dir.file("quillon.txt"))) << "the default book is not written";
  }
}

// A missing named book gives the usual message and the engine plays without one, although the
// default book lies in the working directory.
TEST(BookFileOption, AMissingBookIsReportedAndTheEngineSearches) {
  TempDir dir;
  dir.write("quillon.txt", BOOK);
  EngineProcess engine(dir.path());
  engine.send("uci\nsetoption name Book_file value nothing/here.txt\nisready\n");
  ASSERT_FALSE(engine.readUntil("uciok").empty());
  EXPECT_EQ(testing_support::linesUntilReady(engine), (std::vector<std::string>{testing_support::NO_BOOK_LINE, "readyok"}));
  engine.sendLine("position startpos moves e2e4");
  engine.sendLine("go depth 3");
  std::vector<std::string> lines;
  while (std::optional<std::string> line = engine.readLine(10.0)) {
    if (line->rfind("bestmove", 0) == 0) break;
    lines.push_back(*line);
  }
  const auto has = [&](const char* word) {
    return std::any_of(lines.begin(), lines.end(), [&](const std::string& l) { return l.find(word) != std::string::npos; });
  };
  EXPECT_FALSE(has("Move found")) << "searched, not taken from a book";
  EXPECT_TRUE(has(" pv "));
  EXPECT_EQ(dir.read("quillon.txt"), BOOK);
}

}  // namespace
