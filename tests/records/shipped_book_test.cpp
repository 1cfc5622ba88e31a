#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <set>
#include <string>

#include "records/book.h"
#include "records/records_fixture.h"
#include "support/capture.h"

namespace {

const std::string SHIPPED_BOOK = std::string(QUILLON_SOURCE_DIR) + "/data/quillon.txt";

// Loads the shipped book from a working directory of its own; returns what was reported.
std::string loadShippedBook() {
  testing_support::InTempDir temp;
  std::filesystem::copy_file(SHIPPED_BOOK, temp.dir().file(records::BOOK_FILE_NAME));
  return testing_support::captureStdout([] { records::loadBook(); });
}

TEST(ShippedBook, LoadsWithoutAMessageAndProposesOnlySoundFirstMoves) {
  records::ownBookOption = 1;
  EXPECT_EQ(loadShippedBook(), "");
  ASSERT_NE(records::bookText, nullptr);
  EXPECT_EQ(std::count(records::bookText, records::bookText + records::bookLength, '['), 3807);

  records_test::GameFixture game;
  records::Candidate candidates[records::BOOK_MAX_CANDIDATES];
  const int count = records::scanBook(candidates);
  std::set<std::string> proposed;
  for (int i = 0; i < count; ++i) proposed.insert(candidates[i].text);
  const std::set<std::string> sound = {"e4", "d4", "c4", "Nf3", "g3", "b3", "f4"};
  EXPECT_TRUE(proposed.count("e4") == 1 && proposed.count("d4") == 1);
  for (const std::string& text : proposed) EXPECT_EQ(sound.count(text), 1u) << text;
  records::freeBook();
}

}  // namespace
