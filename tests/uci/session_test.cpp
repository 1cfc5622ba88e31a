// The protocol through the real binary, as a GUI speaks it.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "support/engine_process.h"

using testing_support::EngineProcess;
using testing_support::linesUntilReady;

namespace {

// Starts the engine and reads past its handshake.
void handshake(EngineProcess& engine) {
  engine.sendLine("uci");
  // A failed ASSERT leaves this helper but not the test that called it, and the macro needs a
  // function returning void.
  ASSERT_FALSE(engine.readUntil("uciok").empty());
}

// The total line of a running count, once it ends; nothing when it does not come in time.
std::optional<std::string> totalOfCount(EngineProcess& engine) {
  while (std::optional<std::string> line = engine.readLine(2.0)) {
    if (line->rfind("Nodes searched: ", 0) == 0) return line;
  }
  return std::nullopt;
}

TEST(Session, CommandsBeforeTheFirstIsreadyAreAllObeyed) {
  EngineProcess engine;
  handshake(engine);
  engine.send("setoption name Sound value true\nwhere\nstop\nisready\n");
  EXPECT_EQ(linesUntilReady(engine), (std::vector<std::string>{"info option Sound ok", "info Waiting ....", testing_support::NO_BOOK_LINE, "readyok"}))
      << "a stop with nothing to stop answers nothing";
  engine.sendLine("quit");
  EXPECT_EQ(engine.waitExit(), 0);
}

// Without a book file the load would say so after readyok: switched off, the book is not read.
TEST(Session, OptionsBeforeTheFirstIsreadyIgnoreCase) {
  EngineProcess engine;
  handshake(engine);
  // The first readyok ends the start-up wait, and the second marks the end of whatever start-up
  // prints after it. A lone readyok in the second reading therefore means that no book message
  // came.
  engine.send("setoption name OwnBook value False\nisready\nisready\n");
  ASSERT_FALSE(engine.readUntil("readyok").empty());
  EXPECT_EQ(linesUntilReady(engine), std::vector<std::string>{"readyok"});
  engine.sendLine("quit");
  EXPECT_EQ(engine.waitExit(), 0);
}

// The start-up load follows the Ownbook option, not the game that lines before isready set up:
// without a book file the attempt shows as its message after readyok.
TEST(Session, AnEarlyPositionDoesNotKeepTheBookFromLoading) {
  std::string fiftyPlies = "position startpos moves";
  for (int shuffle = 0; shuffle < 13; ++shuffle) fiftyPlies += " g1f3 g8f6 f3g1 f6g8";
  fiftyPlies.resize(fiftyPlies.size() - std::string(" f3g1 f6g8").size());
  for (const std::string& early : {std::string("position fen 8/8/8/8/8/8/8/K6k w - - 0 1"), fiftyPlies}) {
    EngineProcess engine;
    handshake(engine);
    engine.send(early + "\nisready\nisready\n");
    EXPECT_EQ(linesUntilReady(engine), (std::vector<std::string>{testing_support::NO_BOOK_LINE, "readyok"}))
        << early.substr(0, 40) << ": the book is read before the first readyok";
    EXPECT_EQ(linesUntilReady(engine), std::vector<std::string>{"readyok"});
    engine.sendLine("quit");
    EXPECT_EQ(engine.waitExit(), 0);
  }
}

TEST(Session, QuitEndsTheEngineWithStatusZero) {
  EngineProcess engine;
  handshake(engine);
  engine.send("isready\nquit\n");
  EXPECT_EQ(linesUntilReady(engine), (std::vector<std::string>{testing_support::NO_BOOK_LINE, "readyok"}));
  EXPECT_EQ(engine.waitExit(), 0);
}

TEST(Session, APositionFromAFenIsCountedByGoPerft) {
  EngineProcess engine;
  handshake(engine);
  engine.sendLine("position fen 4k3/8/8/8/8/8/8/4K2R w K - 0 1 moves e1g1");
  engine.sendLine("go perft 1");
  std::vector<std::string> lines = engine.readUntil("Nodes searched: 3");
  std::sort(lines.begin(), lines.end());
  EXPECT_EQ(lines, (std::vector<std::string>{"Nodes searched: 3", "e8d7: 1", "e8d8: 1", "e8e7: 1"}))
      << "the rook on f1 guards f7 and f8";
  engine.send("go perft 0\ngo perft deep\nisready\n");
  EXPECT_EQ(linesUntilReady(engine), (std::vector<std::string>{"info string Profondeur de perft invalide : 0",
                                                                "info string Profondeur de perft invalide : deep",
                                                                testing_support::NO_BOOK_LINE, "readyok"}));
  engine.sendLine("quit");
  EXPECT_EQ(engine.waitExit(), 0);
}

TEST(Session, TabsSeparateTokensAsBlanksDo) {
  EngineProcess engine;
  handshake(engine);
  // Tabs stand between the command words here, and below also between the fields of the FEN, which
  // have to be told apart just the same.
  engine.send("position\tstartpos\tmoves\te2e4\ngo\tperft\t1\n");
  EXPECT_FALSE(engine.readUntil("Nodes searched: 20").empty()) << "black's twenty replies to e4";
  engine.send("position\tfen\t4k3/8/8/8/8/8/8/4K2R\tw\tK\t-\t0\t1\tmoves\te1g1\ngo perft\t1\n");
  EXPECT_FALSE(engine.readUntil("Nodes searched: 3").empty()) << "the FEN keeps its capital letters";
  engine.sendLine("quit");
  EXPECT_EQ(engine.waitExit(), 0);
}

// A GUI or a script gone wrong may send huge words: what is logged of them stays small. Each
// line's answer is read before the next is sent, so that a long answer cannot jam the pipes.
TEST(Session, RefusedWordsAreQuotedShortAndTheLogStaysSmall) {
  EngineProcess engine;
  handshake(engine);
  engine.send("isready\nisready\n");
  ASSERT_FALSE(engine.readUntil("readyok").empty());
  ASSERT_FALSE(engine.readUntil("readyok").empty()) << "past the start-up lines";
  const std::string huge(100000, 'z');
  // Each beginning leads the huge word to a different check: a switch, a number, a move and a
  // perft depth.
  const std::string commands[] = {"setoption name Ownbook value ", "setoption name Hash value -",
                                  "position startpos moves ", "go perft "};
  for (const std::string& command : commands) {
    engine.sendLine(command + huge);
    // A missing answer becomes an empty string, which passes the size check but fails the search
    // for the shortened word.
    const std::string answer = engine.readLine().value_or("");
    EXPECT_LT(answer.size(), 150u) << answer.substr(0, 150);
    EXPECT_NE(answer.find("zzz..."), std::string::npos) << answer.substr(0, 150);
  }
  engine.sendLine("quit");
  EXPECT_EQ(engine.waitExit(), 0);
  // Read after the engine has exited, so its log is complete. A single word logged in full would
  // already take 100000 bytes.
  EXPECT_LT(std::filesystem::file_size(engine.dir() + "/Error_log.txt"), 1000u);
}

// A long count reads the input as a search does: isready is answered at once, stop ends the
// count with what it has, quit ends the engine.
TEST(Session, GoPerftListensToTheInputWhileItCounts) {
  EngineProcess engine;
  handshake(engine);
  engine.send("isready\nposition startpos\ngo perft 7\nisready\n");
  ASSERT_FALSE(engine.readUntil("readyok").empty());
  EXPECT_FALSE(engine.readUntil("readyok", 2.0).empty()) << "answered while the count runs";
  engine.sendLine("stop");
  const std::optional<std::string> total = totalOfCount(engine);
  ASSERT_TRUE(total.has_value()) << "the count ends on stop";
  EXPECT_EQ(total->substr(total->size() - 13), " (incomplete)") << *total;

  engine.send("go perft 1\n");
  EXPECT_FALSE(engine.readUntil("Nodes searched: 20", 2.0).empty()) << "the position is as it was";
  engine.send("go perft 7\nposition startpos moves e2e4 e7e5\ngo perft 1\n");
  EXPECT_FALSE(engine.readUntil("Nodes searched: 29", 2.0).empty()) << "a new position ends the count and is applied";
  engine.send("go perft 7\nquit\n");
  EXPECT_EQ(engine.waitExit(2.0), 0);
}

// The start-up wait ends with the first readyok, also when a count before it gave the answer.
TEST(Session, ACountBeforeTheFirstIsreadyAnswersIt) {
  EngineProcess engine;
  handshake(engine);
  engine.send("go perft 7\nisready\n");
  EXPECT_FALSE(engine.readUntil("readyok", 2.0).empty());
  engine.sendLine("stop");
  ASSERT_TRUE(totalOfCount(engine).has_value());
  engine.sendLine("go perft 1");
  EXPECT_FALSE(engine.readUntil("Nodes searched: 20", 2.0).empty()) << "start-up has gone on to the main loop";
  engine.sendLine("quit");
  EXPECT_EQ(engine.waitExit(), 0);
}

TEST(Session, EvalAndWhereAnswerAtTheConsole) {
  EngineProcess engine;
  handshake(engine);
  engine.send("isready\nposition startpos moves e2e4 d7d5 e4d5\neval\nwhere\n");
  ASSERT_FALSE(engine.readUntil("readyok").empty());
  std::vector<std::string> report;
  // The answer to where serves as end mark, since the length of the evaluation report is not fixed
  // here. The loop also ends when no further line comes.
  while (auto line = engine.readLine()) {
    if (*line == "info Waiting ....") break;
    if (line->rfind("info string   E_materiel", 0) == 0) report.push_back(*line);
  }
  ASSERT_EQ(report.size(), 1u) << "one evaluation report with the material of the position";
  // White is one pawn up after e4xd5, and the material line has to show 10000 for it.
  EXPECT_NE(report[0].find("10000"), std::string::npos) << report[0];
  engine.sendLine("quit");
  EXPECT_EQ(engine.waitExit(), 0);
}

TEST(Session, HashResizesOnlyOnItsOptionAndKeepsItsTableForAnImpossibleSize) {
  EngineProcess engine;
  engine.sendLine("uci");
  const std::vector<std::string> start = engine.readUntil("uciok");
  ASSERT_FALSE(start.empty());
  EXPECT_EQ(start.front(), "info Taille des hash tables : 128");
  engine.send("setoption name Hash value 64\nucinewgame\nposition startpos moves e2e4\nisready\n");
  EXPECT_EQ(linesUntilReady(engine), (std::vector<std::string>{"info Taille des hash tables : 64", testing_support::NO_BOOK_LINE, "readyok"}));

  engine.sendLine("isready");
  linesUntilReady(engine);   // past the message of the missing book, which follows the first readyok
  engine.send("setoption name Hash value 0\nsetoption name Hash value -5\nisready\n");
  EXPECT_EQ(linesUntilReady(engine), (std::vector<std::string>{"info string Option ignoree, valeur invalide : hash 0",
                                                                "info string Option ignoree, valeur invalide : hash -5",
                                                                "readyok"}));

  engine.send("setoption name Hash value 1000000\nisready\n");
  const std::vector<std::string> lines = linesUntilReady(engine);
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[0].rfind("info string ", 0), 0u) << "the failure is told: " << lines[0];
  EXPECT_EQ(lines[1], "info Taille des hash tables : 64") << "the table in use stays";
  engine.sendLine("go perft 1");
  EXPECT_FALSE(engine.readUntil("Nodes searched: 20").empty()) << "the position of before stands";
  engine.sendLine("quit");
  EXPECT_EQ(engine.waitExit(), 0);
}

}  // namespace
