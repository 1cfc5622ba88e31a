#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "records/book.h"
#include "records/book_test_support.h"
#include "records/replace_file.h"
#include "support/capture.h"

namespace {

using records_test::bookString;
using records_test::GameFixture;

std::string readFile(const std::string& name) {
  std::ifstream in(name, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// Games sharing the line e4 e5 Nf3 Nc6 Bb5 for different lengths, and one that never does.
constexpr const char* LEARNING_BOOK =
    "[a]\ne4 e5 Nf3 Nc6 \nBb5 a6 Ba4 \n"
    "[b]\ne4 e5 Nf3 Nc6 \nBb5 Nf6 \n"
    "[c]\ne4 c5 Nf3 \n"
    "[d]\nd4 d5 \n";

class BookLearning : public testing::Test {
 protected:
  void SetUp() override {
    game.playLine("e2e4 e7e5 g1f3 b8c6 f1b5 a7a6 b5a4");
    records::bookPly = 5;
  }
  void TearDown() override { records::freeBook(); }
  GameFixture game;
};

TEST_F(BookLearning, MovesTheFollowedWeightsInEveryGameSharingTheLine) {
  records_test::setBook(LEARNING_BOOK);
  records::adjustBookWeights(+1);
  EXPECT_EQ(bookString(),
            "[a]\r\ne4 (37) e5 (27) Nf3 (37) Nc6 (27) \r\nBb5 (37) a6 (30) Ba4 (30) \r\n"
            "[b]\r\ne4 (37) e5 (27) Nf3 (37) Nc6 (27) \r\nBb5 (37) Nf6 (30) \r\n"
            "[c]\r\ne4 (37) c5 (30) Nf3 (30) \r\n"
            "[d]\r\nd4 (30) d5 (30) \n");

  records_test::setBook(LEARNING_BOOK);
  records::adjustBookWeights(-1);
  EXPECT_EQ(bookString().substr(0, 49), "[a]\r\ne4 (27) e5 (37) Nf3 (27) Nc6 (37) \r\nBb5 (27)");
}

TEST_F(BookLearning, KeepsWeightsWithinTheirTwoDigits) {
  records_test::setBook("[a]\ne4 (99) e5 (01) Nf3 (00) Nc6 (99)\n[b]\ne4 (7) e5 (ab) Nf3 ()\n");
  records::adjustBookWeights(+1);
  // A parenthesis that does not hold two digits is left as it is.
  EXPECT_EQ(bookString(),
            "[a]\r\ne4 (99) e5 (00) Nf3 (10) Nc6 (89)\r\n"
            "[b]\r\ne4 (7) e5 (ab) Nf3 ()\n");
}

TEST_F(BookLearning, UpdateRewritesTheFileInItsNormalisedForm) {
  testing_support::InTempDir temp;
  temp.dir().write(records::BOOK_FILE_NAME, "[c]\n1.e4 c5 2.Nf3\n");
  EXPECT_EQ(records::updateBookWeights(+1), 0);
  EXPECT_EQ(readFile(records::BOOK_FILE_NAME), "[c]\r\ne4 (37) c5 (30) Nf3\n");
  EXPECT_EQ(bookString(), readFile(records::BOOK_FILE_NAME));
  EXPECT_FALSE(std::filesystem::exists(std::string(records::BOOK_FILE_NAME) + ".tmp"));
}

// A book that is a symbolic link (to a book shared by several working directories, say) is
// rewritten at its target, and the link stays; a relative link is read from the link's folder.
TEST_F(BookLearning, UpdateOfALinkedBookWritesItsTargetAndKeepsTheLink) {
  testing_support::InTempDir temp;
  std::filesystem::create_directory("books");
  temp.dir().write("books/shared.txt", "[c]\n1.e4 c5 2.Nf3\n");
  std::filesystem::create_symlink("books/shared.txt", records::BOOK_FILE_NAME);
  EXPECT_EQ(records::updateBookWeights(+1), 0);
  EXPECT_TRUE(std::filesystem::is_symlink(records::BOOK_FILE_NAME));
  EXPECT_EQ(readFile("books/shared.txt"), "[c]\r\ne4 (37) c5 (30) Nf3\n");
  EXPECT_FALSE(std::filesystem::exists(std::string(records::BOOK_FILE_NAME) + ".tmp"));
  EXPECT_FALSE(std::filesystem::exists("books/shared.txt.tmp"));
}

TEST_F(BookLearning, AFailureBeforeTheRenameKeepsTheOldBook) {
  testing_support::InTempDir temp;
  const std::string old = "[c]\n1.e4 c5 2.Nf3\n";
  temp.dir().write(records::BOOK_FILE_NAME, old);
  records::failBeforeRename = [](const char*) { return true; };
  int8_t result = 0;
  const std::string out =
      testing_support::captureStdout([&] { result = records::updateBookWeights(+1); });
  records::failBeforeRename = nullptr;
  EXPECT_EQ(result, 1);
  EXPECT_EQ(out, "info string Erreur P_925 : Disque - Pas de biblioth\xE8que d'ouverture !\n");
  EXPECT_EQ(readFile(records::BOOK_FILE_NAME), old);
  EXPECT_FALSE(std::filesystem::exists(std::string(records::BOOK_FILE_NAME) + ".tmp"));
  EXPECT_EQ(bookString(), "[c]\r\ne4 (37) c5 (30) Nf3\n");  // memory keeps the new weights
}

TEST_F(BookLearning, ABookThatCannotBeReadBackIsNotOverwritten) {
  testing_support::InTempDir temp;
  testing_support::captureStdout([] { EXPECT_EQ(records::updateBookWeights(+1), 1); });
  EXPECT_FALSE(std::filesystem::exists(records::BOOK_FILE_NAME));
  records::ownBookOption = 1;

  // A game from a set-up position learns nothing and leaves the file alone.
  temp.dir().write(records::BOOK_FILE_NAME, "[c]\ne4\n");
  board::standardStart = 0;
  EXPECT_EQ(records::updateBookWeights(+1), 0);
  EXPECT_EQ(readFile(records::BOOK_FILE_NAME), "[c]\ne4\n");
}

}  // namespace
