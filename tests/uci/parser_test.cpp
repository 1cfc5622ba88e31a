// The command parser's state after lines: go parameters and their flags, options, commands.
#include <gtest/gtest.h>

#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "board/fen.h"
#include "board/game.h"
#include "board/play.h"
#include "board/setup.h"
#include "hash/hash.h"
#include "records/book.h"
#include "search/clock.h"
#include "search/limits.h"
#include "search/state.h"
#include "shell/startup.h"
#include "support/capture.h"
#include "support/piped_input.h"
#include "uci/opponent.h"
#include "uci/settings.h"
#include "uci/state.h"

using testing_support::captureStdout;

namespace {

// The go's limits as a text, so that a table compares them whole and shows the difference.
std::string limitsText(const search::Limits& l) {
  // Streaming a one-byte field would print it as a character, hence the casts to int. The clock
  // and increment pairs print index 0 first, which is Black: "go wtime 1000 btime 2000" gives
  // "clock 1 2000/1000".
  std::ostringstream out;
  out << "clock " << int(l.clockGiven) << " " << l.timeMs[0] << "/" << l.timeMs[1] << " inc " << l.incrementMs[0] << "/"
      << l.incrementMs[1] << " mtg " << l.movestogo << " movetime " << int(l.movetimeGiven) << " " << l.movetimeMs
      << " nodes " << int(l.nodesGiven) << " " << l.nodes << " depth " << int(l.depthGiven) << " " << int(l.depth)
      << " mate " << int(l.mateGiven) << " " << int(l.mate) << " infinite " << int(l.infinite);
  return out.str();
}

// The parser keeps its state in namespace variables that outlive a test, so the fixture puts them
// back before each one. PollOnPipe builds on it for the tests that need a real reader and a board.
class Parser : public ::testing::Test {
 protected:
  // Also called by hand inside a test that loops over independent cases, so it has to work when
  // run repeatedly on state already in use.
  void SetUp() override {
    search::resetControl();
    uci::giveStartValues();
    uci::allocateTokens();
    // Request flags are lowered here so that a flag found raised later comes from a line the test
    // itself dispatched.
    uci::goReceived = uci::goPonderReceived = uci::positionPending = 0;
    uci::ponderHitSeen = 0;
    uci::clearLine();
  }
  // Dispatches a line as poll does (lower-cased) and returns what it wrote.
  static std::string dispatch(const std::string& line, int8_t context = uci::POLL_WAITING) {
    // The line passes through the global inputLine and is lower-cased in place, so a test using
    // this helper sees names and values in lower case in the replies. The default context stands
    // for an engine with no search running.
    return captureStdout([&] {
      uci::inputLine = line;
      uci::lowerCaseLine(uci::inputLine);
      uci::dispatchLine(context);
    });
  }
};

// Clear Hash empties the table between searches; a running search keeps its table.
TEST_F(Parser, ClearHashEmptiesTheTableExceptDuringASearch) {
  // The tables are sized before the store, so that the entry has a place to go.
  hash::sizeHashTables(1, uci::HASH_PAWN_MB);
  // An entry without a real move still points at a record, the shared empty one, rather than at
  // null.
  const board::MoveEntry none{0, 0, 0, 0, &search::emptyMoveRecord};
  hash::ttStore(0x123456789ABCDEF0ULL, 500, 3, 0, 0, hash::BOUND_EXACT, none);
  EXPECT_EQ(dispatch("setoption name Clear Hash", uci::POLL_SEARCHING), "info string Pas de Clear Hash pendant une recherche\n");
  // The hit proves two things: the refused command left the table alone, and the entry was really
  // stored. Without it, the miss expected at the end could come from a store that did nothing.
  EXPECT_NE(hash::ttProbe(0x123456789ABCDEF0ULL, 1, 0), hash::TT_MISS);
  EXPECT_EQ(dispatch("setoption name Clear Hash"), "");
  EXPECT_EQ(hash::ttProbe(0x123456789ABCDEF0ULL, 1, 0), hash::TT_MISS);
}

// Each go line with a limit gives the search a fresh set of limits, every one it names
// standing whatever the order; a line without any keeps the last ones.
TEST_F(Parser, GoLinesGiveTheirLimits) {
  // One row of the table: the lines to send, and how the limits after the last of them differ from
  // those of a fresh go.
  struct Case {
    std::vector<std::string> lines;   // dispatched in order; only the last one is checked
    std::function<void(search::Limits&)> change;   // to the limits of a fresh go line
    bool refused = false;             // the last line sends an info string
  };
  using search::Limits;
  // Discards the fresh limits the loop prepared and expects the start values, because a line that
  // names no usable limit leaves what SetUp put there.
  const auto keepLast = [](Limits& l) { l = search::startLimits(); };
  const Case cases[] = {
      {{"go wtime 300000 btime 295500 winc 2000 binc 2000"},
       [](Limits& l) { l.clockGiven = 1, l.timeMs[1] = 300000, l.timeMs[0] = 295500, l.incrementMs[0] = l.incrementMs[1] = 2000; }},
      {{"go movetime 2500"}, [](Limits& l) { l.movetimeGiven = 1, l.movetimeMs = 2500; }},
      {{"go nodes 5000"}, [](Limits& l) { l.nodesGiven = 1, l.nodes = 5000; }},
      {{"go nodes -5"}, [](Limits& l) { l.nodesGiven = 1, l.nodes = 0; }},
      {{"go depth 7"}, [](Limits& l) { l.depthGiven = 1, l.depth = 7; }},
      {{"go infinite"}, [](Limits& l) { l.infinite = 1; }},
      {{"go wtime 1000 btime 1000 movestogo 10"},
       [](Limits& l) { l.clockGiven = 1, l.timeMs[0] = l.timeMs[1] = 1000, l.movestogo = 10; }},
      {{"go movestogo 10 wtime 1000 btime 1000"},
       [](Limits& l) { l.clockGiven = 1, l.timeMs[0] = l.timeMs[1] = 1000, l.movestogo = 10; }},
      // A go without parameters searches with the last limits.
      {{"go movetime 9000", "go"}, [](Limits& l) { l.movetimeGiven = 1, l.movetimeMs = 9000; }},
      {{"go"}, keepLast},
      // Every limit applies, in any order.
      {{"go depth 5 mate 4"}, [](Limits& l) { l.depthGiven = 1, l.depth = 5, l.mateGiven = 1, l.mate = 4; }},
      {{"go nodes 100 wtime 200 btime 300 movetime 50 depth 3 mate 2 infinite"},
       [](Limits& l) {
         // White's clock is index 1 and Black's index 0, so wtime 200 lands in timeMs[1] and btime
         // 300 in timeMs[0]. The increments stay 0, as the line sends none.
         l.nodesGiven = 1, l.nodes = 100, l.clockGiven = 1, l.timeMs[1] = 200, l.timeMs[0] = 300;
         l.movetimeGiven = 1, l.movetimeMs = 50, l.depthGiven = 1, l.depth = 3, l.mateGiven = 1, l.mate = 2, l.infinite = 1;
       }},
      {{"go mate 3", "go mate 5"}, [](Limits& l) { l.mateGiven = 1, l.mate = 5; }},
      // A depth is read within 1 and the deepest ply, a mate within 1 and the longest the
      // search can find; a mate below 1 is refused and the rest of the line stands.
      {{"go depth 0"}, [](Limits& l) { l.depthGiven = 1, l.depth = 1; }},
      {{"go depth 90"}, [](Limits& l) { l.depthGiven = 1, l.depth = 38; }},
      {{"go mate 200"}, [](Limits& l) { l.mateGiven = 1, l.mate = search::MAX_MATE_MOVES; }},
      {{"go mate 256"}, [](Limits& l) { l.mateGiven = 1, l.mate = search::MAX_MATE_MOVES; }},
      {{"go mate 0"}, keepLast, true},
      {{"go mate -1 movetime 300"}, [](Limits& l) { l.movetimeGiven = 1, l.movetimeMs = 300; }, true},
      // Values are read as the runtime reads integers; case does not matter after poll.
      {{"GO WTIME -2500x BTIME abc"}, [](Limits& l) { l.clockGiven = 1, l.timeMs[1] = -2500, l.timeMs[0] = 0; }},
      // A value never comes from the next line; a word without its value gives no limit.
      {{"go wtime", "position"}, keepLast},
      {{"go winc 100"}, keepLast},
  };
  testing_support::InTempDir here;   // refusals also go to the log
  for (const Case& c : cases) {
    // The framework runs SetUp once per test, not per row. Without this call a row such as a bare
    // "go" would inherit the limits of the row before it.
    SetUp();
    // Fresh limits are all zero except the two clocks, which hold their start value even when the
    // line gives no clock, as in "go depth 7". The row's change comes last, so that it can replace
    // the whole set.
    Limits expected{};
    expected.timeMs[0] = expected.timeMs[1] = search::START_CLOCK_MS;
    c.change(expected);
    std::string output;
    // Each reply overwrites the one before, so only the last line's output is judged against the
    // refused flag.
    for (const std::string& line : c.lines) output = dispatch(line);
    EXPECT_EQ(limitsText(search::limits), limitsText(expected)) << c.lines.back();
    // Comparing the two truth values checks both directions: a refusal that is missing fails, and
    // so does one that was not expected.
    EXPECT_EQ(output.rfind("info string", 0) == 0, c.refused) << c.lines.back() << ": " << output;
  }
}

// The clocks of the last go are the clock's, to the millisecond: a second cut from a short
// clock would be half of it.
TEST_F(Parser, GoWithAClockSetsTheClocks) {
  // The limits hold milliseconds and the clocks seconds: btime 295500 becomes 295.5 and binc 1500
  // becomes 1.5.
  dispatch("go wtime 300000 btime 295500 winc 2000 binc 1500");
  EXPECT_DOUBLE_EQ(search::clockTime[board::WHITE], 300);
  EXPECT_DOUBLE_EQ(search::clockTime[board::BLACK], 295.5);
  EXPECT_DOUBLE_EQ(search::increment[board::WHITE], 2);
  EXPECT_DOUBLE_EQ(search::increment[board::BLACK], 1.5);
  // A clock under one second with no btime beside it: White's must read 0.9, while Black's limit
  // stays at the 295500 of the first go.
  dispatch("go wtime 900");
  EXPECT_DOUBLE_EQ(search::clockTime[board::WHITE], 0.9);
  EXPECT_EQ(search::limits.timeMs[board::BLACK], 295500) << "a clock not sent keeps its last value";
}

// A GUI sends go ponder only when it means the engine to ponder: a move before its verdict
// would break UCI, whatever the option says.
TEST_F(Parser, GoPonderIsAPonderRequestWhateverTheOption) {
  dispatch("go ponder wtime 1000");
  EXPECT_EQ(uci::goReceived, 0);
  EXPECT_EQ(uci::goPonderReceived, 1);
  // Set directly rather than through setoption, so that the next go ponder depends on the option's
  // value alone.
  uci::ponderOption = 0;
  // Nothing in this test takes the request, so the flag is lowered by hand; left up, it would
  // satisfy the next check by itself.
  uci::goPonderReceived = 0;
  dispatch("go ponder");
  EXPECT_EQ(uci::goReceived, 0);
  EXPECT_EQ(uci::goPonderReceived, 1);
  uci::goPonderReceived = 0;
  // A plain go waits untaken while Ponder is switched on. The option must not turn it into a
  // ponder request.
  dispatch("go");
  uci::ponderOption = 1;
  dispatch("setoption name Ponder value true");
  EXPECT_EQ(uci::goReceived, 1) << "the option leaves a go not yet taken as it is";
  EXPECT_EQ(uci::goPonderReceived, 0);
}

// Both ends of the range, 0 and 5000, are accepted without a reply. The values just outside, -1
// and 5001, are in the table of malformed options.
TEST_F(Parser, MoveOverheadTakesMillisecondsWithinItsBounds) {
  EXPECT_EQ(search::moveOverheadMs, search::DEFAULT_MOVE_OVERHEAD_MS);
  for (const int ms : {0, 250, 5000}) {
    EXPECT_EQ(dispatch("setoption name Move_overhead value " + std::to_string(ms)), "");
    EXPECT_EQ(search::moveOverheadMs, ms);
  }
  // The overhead is a global, and another test compares it with the default, so it is put back
  // explicitly.
  search::moveOverheadMs = search::DEFAULT_MOVE_OVERHEAD_MS;
}

// Each option is set to true and to false and read back through the variables it drives; a switch
// that worked one way only would show.
TEST_F(Parser, CheckOptionsTakeTrueAndFalse) {
  dispatch("setoption name Reserve_five_seconds_for_input value true");
  EXPECT_EQ(search::reserve5s, 1);
  dispatch("setoption name Reserve_five_seconds_for_input value false");
  EXPECT_EQ(search::reserve5s, 0);
  dispatch("setoption name Ownbook value false");
  // One Ownbook line drives three flags of 0 or 1, so the sum is 0 when all are off and 3 when all
  // are on.
  EXPECT_EQ(uci::ownBookSaved + records::ownBookOption + records::ownBookActive, 0);
  dispatch("setoption name Ownbook value true");
  EXPECT_EQ(uci::ownBookSaved + records::ownBookOption + records::ownBookActive, 3);

  dispatch("setoption name Ponder value false");
  EXPECT_EQ(uci::ponderOption, 0);
  EXPECT_EQ(search::abortSearch, 0) << "only a ponder search is abandoned";
  // No search really runs: the flag and the searching context imitate one, which is enough for the
  // option to ask for its end.
  search::pondering = 1;
  dispatch("setoption name Ponder value false", uci::POLL_SEARCHING);
  EXPECT_EQ(search::abortSearch, 1) << "a running ponder search is abandoned";
  EXPECT_EQ(search::ponderStop, 1);
  search::pondering = 0;
  dispatch("setoption name Ponder value true");
  EXPECT_EQ(uci::ponderOption, 1);

  // Unlike the options above, Sound confirms each accepted value with a line, so its output is
  // compared as well.
  EXPECT_EQ(dispatch("setoption name Sound value TRUE"), "info option Sound ok\n");
  EXPECT_EQ(uci::soundOption, 1);
  EXPECT_EQ(dispatch("setoption name Sound value false"), "info option Sound ok\n");
  EXPECT_EQ(uci::soundOption, 0);
}

// GUIs send their options before the first isready, when lines are taken as they come.
TEST_F(Parser, OptionNamesAndValuesIgnoreCaseInLinesNotLowerCased) {
  // Leaves out the lower-casing that the fixture's dispatch does, so dispatchLine itself must
  // match names and values whatever their case.
  const auto dispatchAsItCame = [](const std::string& line) {
    return captureStdout([&] {
      uci::inputLine = line;
      uci::dispatchLine(uci::POLL_WAITING);
    });
  };
  EXPECT_EQ(dispatchAsItCame("setoption name OwnBook value False"), "");
  EXPECT_EQ(uci::ownBookSaved + records::ownBookOption + records::ownBookActive, 0);
  EXPECT_EQ(dispatchAsItCame("setoption name OwnBook value TRUE"), "");
  EXPECT_EQ(uci::ownBookSaved + records::ownBookOption + records::ownBookActive, 3);
  EXPECT_EQ(dispatchAsItCame("setoption name Reserve_Five_Seconds_For_Input value True"), "");
  EXPECT_EQ(search::reserve5s, 1);
  EXPECT_EQ(dispatchAsItCame("SETOPTION NAME PONDER VALUE FALSE"), "");
  EXPECT_EQ(uci::ponderOption, 0);
  EXPECT_EQ(dispatchAsItCame("setoption name Ponder value True"), "");
  EXPECT_EQ(uci::ponderOption, 1);
}

// A missing value and an invalid one get different messages, and neither may change a setting. The
// replies show the names in lower case because dispatch lowers the line first.
TEST_F(Parser, OptionsWithoutValueOrWithAMalformedOneAreIgnoredWithALine) {
  struct Case {
    const char* line;
    const char* output;
  };
  const Case cases[] = {
      {"setoption name Ponder", "info string Option ignoree, valeur manquante : ponder\n"},
      {"setoption name Ponder value", "info string Option ignoree, valeur manquante : ponder\n"},
      {"setoption name Ponder value yes", "info string Option ignoree, valeur invalide : ponder yes\n"},
      {"setoption name Sound", "info string Option ignoree, valeur manquante : sound\n"},
      {"setoption name Ownbook value maybe", "info string Option ignoree, valeur invalide : ownbook maybe\n"},
      {"setoption name Ownbook value", "info string Option ignoree, valeur manquante : ownbook\n"},
      {"setoption name Reserve_five_seconds_for_input",
       "info string Option ignoree, valeur manquante : reserve_five_seconds_for_input\n"},
      {"setoption name Hash value 64mb", "info string Option ignoree, valeur invalide : hash 64mb\n"},
      {"setoption name Hash value", "info string Option ignoree, valeur manquante : hash\n"},
      // Below one megabyte there would be no table at all.
      {"setoption name Hash value 0", "info string Option ignoree, valeur invalide : hash 0\n"},
      {"setoption name Move_overhead value -1", "info string Option ignoree, valeur invalide : move_overhead -1\n"},
      {"setoption name Move_overhead value 5001", "info string Option ignoree, valeur invalide : move_overhead 5001\n"},
      {"setoption name Move_overhead value", "info string Option ignoree, valeur manquante : move_overhead\n"},
      {"setoption name Hash value -5", "info string Option ignoree, valeur invalide : hash -5\n"},
  };
  testing_support::InTempDir here;   // the messages also go to the log
  // The switches start at 1, so that a bad value wrongly read as false, or as 0, would be seen in
  // the checks below.
  search::reserve5s = 1;
  uci::ownBookSaved = 1;
  uci::soundOption = 1;
  for (const Case& c : cases) {
    EXPECT_EQ(dispatch(c.line), c.output) << c.line;
    EXPECT_EQ(uci::ponderOption, 1) << c.line;
    EXPECT_EQ(uci::soundOption, 1) << c.line;
    EXPECT_EQ(uci::ownBookSaved, 1) << c.line;
    EXPECT_EQ(search::reserve5s, 1) << c.line;
    EXPECT_EQ(search::moveOverheadMs, search::DEFAULT_MOVE_OVERHEAD_MS) << c.line;
    // No option may be left waiting for its value, or a word of a later line could be taken for
    // it.
    EXPECT_EQ(uci::pendingNumber, uci::PENDING_NONE) << c.line;
    EXPECT_EQ(uci::pendingSwitch, uci::PENDING_NONE) << c.line;
  }
  // The same option name outside a setoption line raises no complaint, and no message is sent.
  EXPECT_EQ(dispatch("go ownbook"), "") << "only a setoption line misses its value";
}

// The replies are compared whole, newline included. Words that need no answer at this level, and
// lines that are empty or blank, must write nothing and leave both the go flag and the limits as
// they were.
TEST_F(Parser, CommandWordsAnswerByteForByte) {
  EXPECT_EQ(dispatch("isready"), "readyok\n");
  EXPECT_EQ(dispatch("where"), "info Waiting ....\n");
  EXPECT_EQ(dispatch("what"), "info Waiting ....\n");
  for (const char* ignored : {"uci", "ucinewgame", "debug on", "", "   ", "register later"}) {
    EXPECT_EQ(dispatch(ignored), "") << ignored;
  }
  EXPECT_EQ(uci::goReceived, 0) << "unknown words change nothing";
  EXPECT_EQ(limitsText(search::limits), limitsText(search::startLimits()));
}

TEST_F(Parser, StopEndsTheSearchAndAnswersOnlyAGoPonder) {
  // Two values that cannot be confused: an ignored stop leaves the limit at 999999, while an
  // effective one pulls it down to the 12345 nodes already counted.
  search::nodes = 12345;
  search::nodeLimit = 999999;
  EXPECT_EQ(dispatch("stop"), "") << "with nothing to stop, a bestmove would answer the GUI's next go";
  EXPECT_EQ(search::stopCmd, 0);
  EXPECT_EQ(search::nodeLimit, 999999);
  // Stands for a go ponder whose search has ended without its bestmove having been sent. The stop
  // pays that debt and clears the flag, so the next stop writes nothing.
  uci::ponderAnswerDue = 1;
  EXPECT_EQ(dispatch("stop"), "bestmove 0000\n") << "a go ponder gets its one answer";
  EXPECT_EQ(uci::ponderAnswerDue, 0);
  EXPECT_EQ(dispatch("stop"), "");

  search::stopReceived = 0;
  // In the searching context stop prints nothing itself; it raises the flags and lowers the node
  // limit to the current count.
  EXPECT_EQ(dispatch("stop", uci::POLL_SEARCHING), "") << "the search answers with its move";
  EXPECT_EQ(search::stopCmd, 1);
  EXPECT_EQ(search::stopReceived, 1);
  EXPECT_EQ(search::nodeLimit, 12345);
  search::pondering = 1;
  EXPECT_EQ(dispatch("stop", uci::POLL_SEARCHING), "") << "a ponder search is answered once it has ended, with its move";
  EXPECT_EQ(search::abortSearch, 1);
  EXPECT_EQ(search::ponderStop, 1) << "a dropped ponder search stores no result";
  // Both flags are lowered again, so that a ponderStop found raised at the end could only come
  // from the last stop.
  search::abortSearch = search::ponderStop = 0;
  search::ponderhit = 1;
  dispatch("stop", uci::POLL_SEARCHING);
  EXPECT_EQ(search::ponderStop, 0) << "after ponderhit the search is the engine's own and keeps its result";
}

// Covers a hit on a running ponder search and one that arrives after that search was abandoned.
TEST_F(Parser, PonderhitHandsOverThePredictedMove) {
  board::MoveRecord record{};
  uci::predictedMove = {'C', 3, 0, board::NO_SLOT, &record};
  search::pondering = 1;
  dispatch("ponderhit");
  EXPECT_EQ(search::ponderhit, 1);
  EXPECT_EQ(uci::ponderHitSeen, 1);
  // The addresses are compared, so the hit must hand over the predicted move's own record, not an
  // equal copy.
  EXPECT_EQ(uci::hitMove.move, &record);
  EXPECT_EQ(uci::hitMove.mover, 3);

  // Lowered by hand, so that the second ponderhit would have to raise it again to fail the check.
  search::ponderhit = 0;
  search::ponderStop = 1;
  dispatch("ponderhit");
  EXPECT_EQ(search::ponderhit, 0) << "an abandoned ponder search is not told";
}

// In a FEN the case of a letter is its colour, R for a white rook and r for a black one, so the
// fields must survive while the command words and the moves around them are lowered.
TEST_F(Parser, LowerCasingKeepsTheFenFields) {
  std::string line = "POSITION FEN rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq e3 0 1 MOVES E7E5";
  uci::lowerCaseLine(line);
  EXPECT_EQ(line, "position fen rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq e3 0 1 moves e7e5");
}

TEST_F(Parser, LongLinesKeepEveryTokenAndSeparatorRunsMakeNoEmptyTokens) {
  // Two spaces and two newlines separate three words, so the count starts at 3. The 2500 added
  // words make 2503 tokens, the last at index 2502, and push the token store to hold a very long
  // line.
  std::string line = "go  nodes\n\n42";
  for (int i = 0; i < 2500; ++i) line += " w" + std::to_string(i);
  dispatch(line);
  EXPECT_EQ(search::limits.nodes, 42);
  ASSERT_EQ(uci::tokenCount, 3 + 2500);
  EXPECT_GE(uci::tokenCapacity, uci::tokenCount);
  EXPECT_EQ(uci::tokens[2], "42");
  EXPECT_EQ(uci::tokens[3 + 2499], "w2499");
}

// Polls through a reader on a pipe, as the engine polls standard input.
class PollOnPipe : public Parser {
 protected:
  // The tables are built once for the whole suite, before its first test, as the tests need them
  // but do not change them from one to the next.
  static void SetUpTestSuite() { shell::buildTables(); }
  void SetUp() override {
    // An override replaces the base version, so the parser's reset is called explicitly before the
    // standard position is installed.
    Parser::SetUp();
    board::installStandardPosition();
    board::setupPosition();
  }
  // ASSERT_TRUE returns from the function it stands in, which is why this helper is void. A failed
  // send is recorded but does not by itself stop the calling test.
  void send(const std::string& text) { ASSERT_TRUE(input.send(text)) << text; }
  static std::string poll(int8_t context) {
    return captureStdout([&] { uci::poll(context); });
  }
  // As a member it is made anew with the fixture object, before SetUp, so no unread input passes
  // from one test to the next.
  testing_support::PipedInput input;
};

TEST_F(PollOnPipe, APositionDuringASearchWaitsForThePollBetweenSearches) {
  // A ponder search is abandoned before ponderhit; after it, the search is the engine's own and
  // ends with its move.
  for (const uint8_t hit : {0, 1}) {
    search::pondering = 1;
    search::ponderhit = hit;
    search::ponderStop = search::abortSearch = uci::positionPending = 0;
    dispatch("position startpos moves e2e4 e7e5", uci::POLL_SEARCHING);
    EXPECT_EQ(search::abortSearch, 1) << int(hit);
    // Without a ponderhit (0) the search is dropped and ponderStop is 1; after one (1) the search
    // is ended but its result is kept, so ponderStop is 0.
    EXPECT_EQ(search::ponderStop, 1 - hit) << int(hit);
  }
  // Back to an ordinary search, neither pondering nor hit, with nothing waiting from the loop
  // above.
  search::pondering = search::ponderhit = search::ponderStop = uci::positionPending = 0;
  board::newPosition = 0;
  dispatch("position startpos moves e2e4", uci::POLL_SEARCHING);
  EXPECT_EQ(uci::positionPending, 1);
  EXPECT_EQ(search::abortSearch, 1);
  EXPECT_EQ(board::newPosition, 0) << "not applied inside the search";

  send("IsReady\n");
  search::abortSearch = 0;   // as the root's preparation does after its first node
  EXPECT_EQ(poll(uci::POLL_SEARCHING), "") << "no line is read while a position waits";
  EXPECT_EQ(search::abortSearch, 1) << "the search is told to end at each poll";
  // The poll left the line in the reader, so isready is delayed rather than lost.
  EXPECT_TRUE(input.reader().hasLine());
  EXPECT_EQ(poll(uci::POLL_WAITING), "readyok\n") << "the position first, then the line";
  EXPECT_EQ(uci::positionPending, 0);
  EXPECT_EQ(board::newPosition, 1);
  // One ply was played, e2e4, and the FEN below shows it with Black to move and e3 as the en
  // passant square.
  EXPECT_EQ(board::gamePly, 1);
  EXPECT_EQ(board::positionFen(), "rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq e3 0 1");
}

// A count typed while a search runs would play its moves over the search's own plies.
TEST_F(PollOnPipe, GoPerftIsRefusedWhileASearchRuns) {
  // Marks left in the search's state: a count that played its moves from here would disturb the
  // ply or the record at ply 1.
  board::searchPly = 3;
  board::plyRecords[1].E_materiel = 12345;
  testing_support::InTempDir here;   // the message also goes to the log
  EXPECT_EQ(dispatch("go perft 1", uci::POLL_SEARCHING), "info string Pas de perft pendant une recherche\n");
  EXPECT_EQ(board::searchPly, 3);
  EXPECT_EQ(board::plyRecords[1].E_materiel, 12345);
  EXPECT_EQ(uci::goReceived, 0) << "nor is it a search request";
  // With the ply back at the root and no search running, the same command is accepted. The start
  // position has 20 moves, 16 by pawns and 4 by knights.
  board::searchPly = 0;
  EXPECT_NE(dispatch("go perft 1").find("Nodes searched: 20"), std::string::npos);
}

// The steps lie at White's 300, 600 and 1200 seconds: 300 still gives 30, 301 to 600 gives 40, 601
// to 1199 gives 44, and 1200 gives 50. Black's clock plays no part: 3000 seconds against White's
// 300 still gives 30 to both.
TEST(StartValues, DepthAverageFollowsWhitesClockForBothSides) {
  struct Case {
    double black, white;   // seconds
    int16_t depth;
  };
  const Case cases[] = {{60, 60, 30},     {3000, 300, 30},  {60, 301, 40}, {60, 600, 40},
                        {60, 601, 44},    {60, 1199, 44},   {60, 1200, 50}, {1200, 60, 30}};
  for (const Case& c : cases) {
    search::clockTime[board::BLACK] = c.black;
    search::clockTime[board::WHITE] = c.white;
    uci::setStartDepthAverage();
    EXPECT_EQ(search::depthAverage[board::BLACK], c.depth) << c.black << " " << c.white;
    EXPECT_EQ(search::depthAverage[board::WHITE], c.depth) << c.black << " " << c.white;
  }
}

// Squares are numbered file times ten plus rank, so 52 is e2 and 54 is e4. Castling is written as
// the king's own move, 51 to 71 being e1g1, and a promotion adds its piece letter, also when it
// captures.
TEST(MoveText, CoordinatesWithThePromotionLetterInLowerCase) {
  struct Case {
    int8_t from, to, special;
    uint8_t promo;
    const char* text;
  };
  const Case cases[] = {
      {52, 54, board::SPECIAL_NONE, 0, "e2e4"},
      {51, 71, board::CASTLE_WHITE_KING, 0, "e1g1"},
      {58, 38, board::CASTLE_BLACK_QUEEN, 0, "e8c8"},
      {57, 58, board::PROMOTION, board::QUEEN, "e7e8q"},
      {12, 11, board::PROMOTION, board::KNIGHT, "a2a1n"},
      {77, 88, board::PROMOTION, board::ROOK, "g7h8r"},
      {27, 18, board::PROMOTION, board::BISHOP, "b7a8b"},
  };
  for (const Case& c : cases) {
    // The braces zero the fields that a row does not set, so the text depends on the four values
    // given.
    board::MoveRecord record{};
    record.from = c.from, record.to = c.to, record.special = c.special, record.promo = c.promo;
    EXPECT_EQ(board::moveText({'C', 0, 0, board::NO_SLOT, &record}), c.text);
  }
  // An entry whose record pointer is null must be handled without reading through it, and gives
  // the UCI null move.
  EXPECT_EQ(board::moveText({'C', 0, 0, board::NO_SLOT, nullptr}), "0000") << "no move";
}

}  // namespace
