// Fuzzing of the book: random and mutated book files are loaded from disk, probed against a
// game and put through the learning walk. Shared by the bounded test and the long-running tool
// bench/book_fuzz.cpp; a fault shows as a sanitizer report or a broken invariant.
#pragma once

#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "records/book.h"
#include "records_fixture.h"
#include "base/random.h"
#include "board/game.h"
#include "search/state.h"

namespace book_fuzz {

// A book in the shipped style with every feature the loader and the probe know.
inline const char* seedBook() {
  return "Text before the first header\n"
         "[C60 Ruy Lopez]\n1.e4 e5 2.Nf3 Nc6 3.Bb5 a6 4.Ba4 Nf6 5.O-O Be7 12.Re1 b5 1-0\n"
         "[B20 Sicilian] [Date \"1999.12.31\"]\r\ne4 (41) c5 (39) Nf3 (50) d6 (7) d4 (99) cxd4\r\n"
         "Nxd4 Nf6 Nc3 a6 Be3@ e5 0-1\n"
         "[A00 Amar]\nNh3@ (01) d5 (05) g3 (05) e5 (05) f4 (05) Bxh3 (05)\n"
         "[D00]\r\nd4 (30) d5 (30) \r\nc4 (30) e6 (30) \r\nNc3 Nf6 Bg5 Be7 e3 o-o Nf3 1/2-1/2\n"
         "[E]\ne4 e5 @ Nf3@ Nc6 exd5 ed e8=Q Qh4# (x5) () (123) ((12)) ]\n[unbalanced\n(12\n";
}

// The game the probe and the learning compare with: its move texts, ply by ply.
inline const char* const GAME_TEXTS[] = {"e4",  "e5",  "Nf3", "Nc6", "Bb5", "a6",
                                         "Ba4", "Nf6", "o-o", "Be7", "Re1", "b5"};
constexpr int GAME_PLIES = int(sizeof(GAME_TEXTS) / sizeof(GAME_TEXTS[0]));

// Legal moves offered to the probe, enough for the first moves of the seed book.
inline const char* const LISTED_TEXTS[] = {"e4",  "d4",  "c4", "Nf3", "e5",  "c5", "d5",
                                           "Nc6", "Bb5", "a6", "Nh3", "o-o", "ed"};
constexpr int LISTED_MOVES = int(sizeof(LISTED_TEXTS) / sizeof(LISTED_TEXTS[0]));

struct Figures {
  uint64_t inputs = 0;
  uint64_t bytes = 0;
  uint64_t bookMoves = 0;    // probes that returned a move
  uint64_t largeInputs = 0;  // inputs over BOOK_MAX_BYTES
  std::vector<std::string> faults;
};

class Fuzzer {
 public:
  explicit Fuzzer(uint64_t seed) : random(seed), listed(LISTED_MOVES) {
    char pattern[] = "/tmp/quillon_book_fuzz_XXXXXX";
    if (::mkdtemp(pattern) != nullptr) directory = pattern;
    for (int i = 0; i < LISTED_MOVES; ++i) {
      board::MoveRecord& record = listed[size_t(i)];
      record = {};
      record.from = int8_t(board::FIRST_SQUARE + i);
      record.to = int8_t(board::FIRST_SQUARE + 40 + i);
      record.mover = int8_t(i);
    }
  }
  ~Fuzzer() {
    std::error_code ignored;
    if (!directory.empty()) std::filesystem::remove_all(directory, ignored);
  }
  Fuzzer(const Fuzzer&) = delete;
  Fuzzer& operator=(const Fuzzer&) = delete;

  // Runs inputs until `count` have been tried or `seconds` have passed (0: no time bound);
  // every few hundred inputs one is larger than the book's bound.
  Figures run(uint64_t count, double seconds, uint64_t largeEvery = 500) {
    Figures figures;
    if (directory.empty()) {
      figures.faults.push_back("no temporary directory");
      return figures;
    }
    const std::string previous = std::filesystem::current_path().string();
    std::filesystem::current_path(directory);
    const int savedOut = silenceStdout();
    const auto start = std::chrono::steady_clock::now();
    records_test::GameFixture game;
    for (uint64_t i = 0; i < count; ++i) {
      if (seconds > 0 &&
          std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() >=
              seconds) {
        break;
      }
      const std::string input = largeEvery > 0 && i % largeEvery == largeEvery - 1
                                    ? largeInput()
                                    : (random() % 4 == 0 ? randomBytes() : mutatedSeed());
      runOne(input, game, figures);
      if (figures.faults.size() > 10) break;
    }
    restoreStdout(savedOut);
    records::freeBook();
    records::ownBookActive = records::ownBookOption = 1;
    std::filesystem::current_path(previous);
    return figures;
  }

 private:
  std::mt19937_64 random;
  std::vector<board::MoveRecord> listed;
  std::string directory;

  size_t below(size_t n) { return n == 0 ? 0 : size_t(random() % n); }

  std::string randomBytes() {
    std::string bytes(below(4096), 0);
    for (char& c : bytes) c = char(random());
    return bytes;
  }

  std::string mutatedSeed() {
    static const char SPECIAL[] = "[](){}@. \r\n0123456789x+-=#/";
    std::string text = seedBook();
    const int mutations = 1 + int(below(12));
    for (int m = 0; m < mutations; ++m) {
      const size_t at = below(text.size() + 1);
      switch (below(8)) {
        case 0:  // flip a byte
          if (at < text.size()) text[at] = char(text[at] ^ char(1 << below(8)));
          break;
        case 1:  // insert a character the formats give a meaning to
          text.insert(at, 1, SPECIAL[below(sizeof(SPECIAL) - 1)]);
          break;
        case 2:  // remove a stretch
          text.erase(at, below(40));
          break;
        case 3:  // truncate
          text.resize(at);
          break;
        case 4:  // a token far longer than a move text
          text.insert(at, std::string(8 + below(300), char('a' + below(26))));
          break;
        case 5:  // copy a stretch elsewhere
          if (at < text.size()) text.insert(below(text.size()), text.substr(at, below(200)));
          break;
        case 6:  // a weight that is not two digits
          text.insert(at, below(2) == 0 ? " (7)" : " (1234)");
          break;
        default:  // a run of one special character
          text.insert(at, std::string(1 + below(20), SPECIAL[below(sizeof(SPECIAL) - 1)]));
          break;
      }
    }
    return text;
  }

  std::string largeInput() {
    std::string text;
    text.reserve(size_t(records::BOOK_MAX_BYTES) + 100000);
    while (text.size() <= size_t(records::BOOK_MAX_BYTES)) {
      text += below(2) == 0 ? mutatedSeed() : std::string(below(5000), char('a' + below(3)));
    }
    return text;
  }

  static int silenceStdout() {
    std::fflush(stdout);
    const int saved = ::dup(STDOUT_FILENO);
    const int null = ::open("/dev/null", O_WRONLY);
    if (null >= 0) {
      ::dup2(null, STDOUT_FILENO);
      ::close(null);
    }
    return saved;
  }
  static void restoreStdout(int saved) {
    std::fflush(stdout);
    if (saved < 0) return;
    ::dup2(saved, STDOUT_FILENO);
    ::close(saved);
  }

  void fault(Figures& figures, const std::string& what, const std::string& input) {
    figures.faults.push_back(what + " (input of " + std::to_string(input.size()) + " bytes)");
  }

  void setGame(int plies) {
    board::gamePly = 0;
    for (int ply = 1; ply <= plies; ++ply) {
      board::GameMoveRecord& entry = board::gameRecord[ply];
      entry = {};
      std::strcpy(entry.moveText, GAME_TEXTS[ply - 1]);
      entry.from = entry.to = int8_t(board::FIRST_SQUARE + ply);
      board::gamePly = int16_t(ply);
    }
  }

  void listMoves() {
    std::memset(records::bookMoveList, 0, sizeof(records::bookMoveList));
    std::memset(records::bookMoveText, 0, sizeof(records::bookMoveText));
    for (int i = 0; i < LISTED_MOVES; ++i) {
      records::bookMoveList[i] = &listed[size_t(i)];
      std::strcpy(records::bookMoveText[i], LISTED_TEXTS[i]);
    }
  }

  void runOne(const std::string& input, records_test::GameFixture&, Figures& figures) {
    ++figures.inputs;
    figures.bytes += input.size();
    if (input.size() > size_t(records::BOOK_MAX_BYTES)) ++figures.largeInputs;
    {
      std::ofstream file(records::BOOK_FILE_NAME, std::ios::binary | std::ios::trunc);
      file.write(input.data(), std::streamsize(input.size()));
    }
    records::ownBookOption = 1;
    records::loadBook();
    if (records::bookLength < 0 || records::bookLength >= records::BOOK_MAX_BYTES) {
      fault(figures, "book length out of range", input);
    }
    if (records::bookLength > 0 && records::bookText == nullptr) fault(figures, "no text", input);

    // Probe at a few game plies.
    listMoves();
    for (int probe = 0; probe < 3; ++probe) {
      setGame(int(below(GAME_PLIES + 1)));
      records::Candidate candidates[records::BOOK_MAX_CANDIDATES];
      const int count = records::scanBook(candidates);
      if (count < 0 || count > records::BOOK_MAX_CANDIDATES) fault(figures, "candidates", input);
      for (int i = 0; i < count; ++i) {
        if (strnlen(candidates[i].text, records::MOVE_TEXT_SIZE) >
                size_t(records::MOVE_TEXT_CHARS) ||
            candidates[i].weight < 0 || candidates[i].weight > records::BOOK_MAX_WEIGHT) {
          fault(figures, "candidate text or weight", input);
        }
      }
      records::ownBookActive = 1;
      search::bestMove = {};
      const int8_t found = records::probeBook(search::bestMove);
      if (found == 1) {
        ++figures.bookMoves;
        const board::MoveRecord* move = search::bestMove.move;
        if (move < listed.data() || move >= listed.data() + listed.size()) {
          fault(figures, "probe returned an unlisted move", input);
        }
      } else if (found != 0 || records::ownBookActive != 0) {
        fault(figures, "probe result", input);
      }
    }

    // The learning may only rewrite the digits of two-digit weights.
    if (records::bookText != nullptr) {
      const std::string before(records::bookText, size_t(records::bookLength));
      records::bookPly = int16_t(below(records::BOOK_MAX_PLY + 1));
      setGame(int(below(GAME_PLIES + 1)));
      records::adjustBookWeights(below(2) == 0 ? 1 : -1);
      const std::string after(records::bookText, size_t(records::bookLength));
      for (size_t i = 0; i < before.size(); ++i) {
        if (before[i] == after[i]) continue;
        const bool weightDigit = before[i] >= '0' && before[i] <= '9' && after[i] >= '0' &&
                                 after[i] <= '9' && i >= 1 && i + 1 < before.size();
        if (!weightDigit) {
          fault(figures, "learning changed a byte that is no weight digit", input);
          break;
        }
      }
    }
    board::gamePly = 0;
  }
};

}  // namespace book_fuzz
