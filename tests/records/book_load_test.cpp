#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "records/book.h"
#include "support/capture.h"

namespace {

std::string normalized(const std::string& input) {
  std::vector<char> output(records::BOOK_MAX_BYTES, 0);
  const int32_t length = records::normalizeBook(input.data(), int32_t(input.size()), output.data());
  return std::string(output.data(), size_t(length));
}

// Loads a book file with the given content from a fresh directory; returns what was reported.
std::string loadFrom(const std::string* content) {
  testing_support::InTempDir temp;
  if (content != nullptr) temp.dir().write(records::BOOK_FILE_NAME, *content);
  return testing_support::captureStdout([] { records::loadBook(); });
}

std::string bookString() { return std::string(records::bookText, size_t(records::bookLength)); }

TEST(NormalizeBook, TurnsTheExampleIntoWeightedMovesFourToALine) {
  EXPECT_EQ(normalized("[x]\n1.e4 e5 2.Nf3 Nc6 3.Bb5 a6 4. Ba4\n"),
            "[x]\r\ne4 (30) e5 (30) Nf3 (30) Nc6 (30) \r\nBb5 (30) a6 (30)  (30) Ba4\n");
  EXPECT_EQ(normalized("[Event \"a\"]\n[Site \"b\"]\n\ne4 (45) c5 (39)\n"),
            "[Event \"a\"]\r\n[Site \"b\"]\r\ne4 (45) c5 (39)\n");
}

TEST(NormalizeBook, KeepsTheFormatsQuirks) {
  const struct {
    const char *input, *output;
  } cases[] = {
      // A move ending its line with CR LF gets its weight between the CR and the LF.
      {"[x]\r\ne4 e5\r\nNf3", "[x]\r\ne4 (30) e5\r(30) \nNf3"},
      // A blank before CR LF, or a LF alone, keeps the line break after the weight.
      {"[x]\r\ne4 e5 \r\nNf3", "[x]\r\ne4 (30) e5 (30) \r\nNf3"},
      {"[x]\ne4 e5\nNf3", "[x]\r\ne4 (30) e5\n(30) Nf3"},
      // Each dot goes with the character before it, in headers too.
      {"[Date 2024.01.15]", "[Date 202015]\r\n"},
      {"[x]12.e4 12. d4", "[x]\r\n1e4 (30) 1 (30) d4"},
      // A header starts a line of its own; the last move before it gets no weight.
      {"[x]e4 e5 [y]d4", "[x]\r\ne4 (30) e5\r\n[y]\r\nd4"},
      // @ marks a token only at its end.
      {"[x]@e4 @ Nf3@ d5", "[x]\r\ne4 (30) Nf3@ (30) d5"},
      // Weights are kept as they stand, two digits or not; blanks collapse, and a second
      // blank after a move already takes the default weight.
      {"[x]e4 (7) e5 (99)  d4   e5", "[x]\r\ne4 (7) e5 (99) d4 (30) e5"},
      {"[x]e4  (99) d4", "[x]\r\ne4 (30) (99) d4"},
      {".x", "x"},
      {"", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(normalized(c.input), c.output) << c.input;
}

TEST(NormalizeBook, StaysWithinItsBufferForTheLargestInput) {
  // Every byte a move: the weights more than double the text, so the bound ends the loop.
  const std::string input(records::BOOK_MAX_BYTES, 'a');
  std::string spaced;
  spaced.reserve(input.size());
  for (size_t i = 0; i < input.size(); i += 2) spaced += "a ";
  for (const std::string* text : {&input, static_cast<const std::string*>(&spaced)}) {
    const std::string out = normalized(*text);
    EXPECT_LT(out.size(), size_t(records::BOOK_MAX_BYTES));
    EXPECT_GT(out.size(), size_t(records::BOOK_MAX_BYTES - 20));
  }
}

TEST(LoadBook, ReportsAMissingOrEmptyFile) {
  records::ownBookOption = 1;
  EXPECT_EQ(loadFrom(nullptr),
            "info string Erreur P_456 : Disque - Pas de biblioth\xE8que d'ouverture !\n");
  EXPECT_EQ(records::ownBookOption, 0);
  EXPECT_EQ(records::bookText, nullptr);
  records::ownBookOption = 1;

  const std::string empty;
  EXPECT_EQ(loadFrom(&empty), "info string Pas de biblioth\xE8que d'ouverture\n");
  EXPECT_EQ(records::bookText, nullptr);
  EXPECT_EQ(records::bookLength, 0);
  EXPECT_EQ(records::ownBookOption, 1);
}

TEST(LoadBook, NormalisesTheFileAndCutsItAtTheBound) {
  const std::string book = "[x]\n1.e4 e5 2.Nf3 Nc6 3.Bb5\n";
  EXPECT_EQ(loadFrom(&book), "");
  EXPECT_EQ(bookString(), "[x]\r\ne4 (30) e5 (30) Nf3 (30) Nc6 (30) \r\nBb5\n");

  std::string large = "[x]\n";
  while (large.size() <= size_t(records::BOOK_MAX_BYTES)) large += "e4 e5 Nf3 Nc6 Bb5 a6\n[y]\n";
  EXPECT_EQ(loadFrom(&large), "");
  EXPECT_LT(records::bookLength, records::BOOK_MAX_BYTES);
  EXPECT_EQ(bookString().substr(0, 29), "[x]\r\ne4 (30) e5 (30) Nf3 (30)");
  records::freeBook();
  EXPECT_EQ(records::bookText, nullptr);
}

}  // namespace
