// The command parser's state after lines: go parameters and their flags, options, commands.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "board/fen.h"
#include "board/game.h"
#include "board/setup.h"
#include "records/book.h"
#include "search/state.h"
#include "shell/startup.h"
#include "support/capture.h"
#include "support/piped_input.h"
#include "uci/opponent.h"
#include "uci/settings.h"
#include "uci/state.h"

using testing_support::captureStdout;

namespace {

// The parser's settings and requests, compared as one record.
struct GoState {
  double clock[2];
  int increment[2];
  double movetime;
  int nodes, depth, mate, movestogo;
  int infinite, useTheClock, useClock, movetimeFlag, nodesFlag, movestogoFlag, depthFlag, mateFlag;
  int levelMax, goReceived, goPonderReceived;
  bool operator==(const GoState&) const = default;
};

GoState goState() {
  using namespace uci;
  return {{clockTime[0], clockTime[1]}, {increment[0], increment[1]}, goMovetime, goNodes, goDepth, goMate,
          goMovestogo, goInfinite, goClock, goUseClock, goMovetimeFlag, goNodesFlag, goMovestogoFlag,
          goDepthFlag, goMateFlag, search::levelMax, goReceived, goPonderReceived};
}

std::ostream& operator<<(std::ostream& out, const GoState& s) {
  return out << "clock " << s.clock[0] << "/" << s.clock[1] << " inc " << s.increment[0] << "/" << s.increment[1]
             << " movetime " << s.movetime << " nodes " << s.nodes << " depth " << s.depth << " mate " << s.mate
             << " mtg " << s.movestogo << " flags inf " << s.infinite << " clock " << s.useTheClock << " use "
             << s.useClock << " mt " << s.movetimeFlag << " nod " << s.nodesFlag << " mtg " << s.movestogoFlag
             << " dep " << s.depthFlag << " mate " << s.mateFlag << " levelMax " << s.levelMax << " go "
             << s.goReceived << " ponder " << s.goPonderReceived;
}

class Parser : public ::testing::Test {
 protected:
  void SetUp() override {
    uci::giveStartValues();
    uci::setStartClocks();
    uci::allocateTokens();
    search::levelMax = search::DEFAULT_LEVEL_MAX;
    search::nodes = search::nodeLimit = 0;
    search::stopCmd = search::abortSearch = search::ponderStop = search::ponderhit = search::pondering = 0;
    uci::goReceived = uci::goPonderReceived = uci::positionPending = 0;
    uci::ponderHitSeen = 0;
    uci::clearLine();
  }
  // Dispatches a line as poll does (lower-cased) and returns what it wrote.
  static std::string dispatch(const std::string& line, int8_t context = uci::POLL_WAITING) {
    return captureStdout([&] {
      uci::inputLine = line;
      uci::lowerCaseLine(uci::inputLine);
      uci::dispatchLine(context);
    });
  }
};

TEST_F(Parser, GoParametersSetTheirValuesAndFlags) {
  struct Case {
    std::vector<std::string> lines;   // dispatched in order; only the last one is checked
    std::function<void(GoState&)> change;
  };
  const Case cases[] = {
      {{"go wtime 300000 btime 295500 winc 2000 binc 2000"},
       [](GoState& s) {
         s.clock[1] = 300, s.clock[0] = 295, s.increment[1] = s.increment[0] = 2;
         s.useTheClock = s.useClock = 1, s.movestogo = 0;
       }},
      {{"go movetime 2500"}, [](GoState& s) { s.movetime = 2, s.movetimeFlag = 1, s.useTheClock = 1, s.useClock = 0; }},
      {{"go nodes 5000"}, [](GoState& s) { s.nodes = 5000, s.nodesFlag = 1, s.useTheClock = s.useClock = 0; }},
      {{"go depth 7"}, [](GoState& s) { s.depth = 7, s.depthFlag = 1, s.infinite = 1, s.useTheClock = 0; }},
      {{"go infinite"}, [](GoState& s) { s.infinite = 1, s.useTheClock = 0; }},
      {{"go wtime 1000 btime 1000 movestogo 10"},
       [](GoState& s) { s.clock[1] = s.clock[0] = 1, s.movestogo = 10, s.movestogoFlag = 1, s.useTheClock = s.useClock = 1; }},
      // A go without parameters searches with the previous settings.
      {{"go movetime 9000", "go"}, [](GoState& s) { s.movetime = 9, s.movetimeFlag = 1, s.useTheClock = 1, s.useClock = 0; }},
      // Depth and mate exclude each other; the later word wins.
      {{"go depth 5 mate 4"}, [](GoState& s) { s.mate = 4, s.mateFlag = 1, s.infinite = 1, s.useTheClock = 0; }},
      // The deepest ply is the search's to limit, for one mate search only.
      {{"go mate 3", "go mate 5"}, [](GoState& s) { s.mate = 5, s.mateFlag = 1, s.infinite = 1, s.useTheClock = 0; }},
      // A depth is read within 1 and the deepest ply.
      {{"go depth 0"}, [](GoState& s) { s.depth = 1, s.depthFlag = 1, s.infinite = 1, s.useTheClock = 0; }},
      {{"go depth 90"}, [](GoState& s) { s.depth = 38, s.depthFlag = 1, s.infinite = 1, s.useTheClock = 0; }},
      // movestogo stands whatever its place among the clocks.
      {{"go movestogo 10 wtime 1000 btime 1000"},
       [](GoState& s) { s.clock[1] = s.clock[0] = 1, s.movestogo = 10, s.movestogoFlag = 1, s.useTheClock = s.useClock = 1; }},
      {{"go mate 0"}, [](GoState& s) { s.mateFlag = 1, s.infinite = 1, s.useTheClock = 0; }},
      {{"go mate 200"}, [](GoState& s) { s.mate = -56, s.mateFlag = 1, s.infinite = 1, s.useTheClock = 0; }},
      // Values are read as the runtime reads integers; case does not matter after poll.
      {{"GO WTIME -2500x BTIME abc"}, [](GoState& s) { s.clock[1] = -2, s.clock[0] = 0, s.useTheClock = s.useClock = 1, s.movestogo = 0; }},
      // A value never comes from the next line.
      {{"go wtime", "position"}, [](GoState& s) { s.goReceived = 1, s.useTheClock = s.useClock = 1; }},
  };
  for (const Case& c : cases) {
    SetUp();
    GoState expected = goState();
    expected.goReceived = 1;
    c.change(expected);
    for (const std::string& line : c.lines) EXPECT_EQ(dispatch(line), "") << line;
    EXPECT_EQ(goState(), expected) << c.lines.back();
  }
}

// The clocks keep whole seconds for the node budget and the GUI's milliseconds for the guard.
TEST_F(Parser, GoKeepsTheMillisecondsTheGuiSent) {
  dispatch("go wtime 900 btime -40 movetime 2500");
  EXPECT_EQ(uci::clockTime[board::WHITE], 0);
  EXPECT_EQ(uci::clockMs[board::WHITE], 900);
  EXPECT_EQ(uci::clockMs[board::BLACK], -40);
  EXPECT_EQ(uci::movetimeMs, 2500);
}

// A GUI sends go ponder only when it means the engine to ponder: a move before its verdict
// would break UCI, whatever the option says.
TEST_F(Parser, GoPonderIsAPonderRequestWhateverTheOption) {
  dispatch("go ponder wtime 1000");
  EXPECT_EQ(uci::goReceived, 0);
  EXPECT_EQ(uci::goPonderReceived, 1);
  uci::ponderOption = 0;
  uci::goPonderReceived = 0;
  dispatch("go ponder");
  EXPECT_EQ(uci::goReceived, 0);
  EXPECT_EQ(uci::goPonderReceived, 1);
  uci::goPonderReceived = 0;
  dispatch("go");
  uci::ponderOption = 1;
  dispatch("setoption name Ponder value true");
  EXPECT_EQ(uci::goReceived, 1) << "the option leaves a go not yet taken as it is";
  EXPECT_EQ(uci::goPonderReceived, 0);
}

TEST_F(Parser, CheckOptionsTakeTrueAndFalse) {
  dispatch("setoption name Reserve_five_seconds_for_input value true");
  EXPECT_EQ(uci::reserve5s, 1);
  dispatch("setoption name Reserve_five_seconds_for_input value false");
  EXPECT_EQ(uci::reserve5s, 0);
  dispatch("setoption name Ownbook value false");
  EXPECT_EQ(uci::ownBookSaved + records::ownBookOption + records::ownBookActive, 0);
  dispatch("setoption name Ownbook value true");
  EXPECT_EQ(uci::ownBookSaved + records::ownBookOption + records::ownBookActive, 3);

  dispatch("setoption name Ponder value false");
  EXPECT_EQ(uci::ponderOption, 0);
  EXPECT_EQ(search::abortSearch, 0) << "only a ponder search is abandoned";
  search::pondering = 1;
  dispatch("setoption name Ponder value false", uci::POLL_SEARCHING);
  EXPECT_EQ(search::abortSearch, 1) << "a running ponder search is abandoned";
  EXPECT_EQ(search::ponderStop, 1);
  search::pondering = 0;
  dispatch("setoption name Ponder value true");
  EXPECT_EQ(uci::ponderOption, 1);

  EXPECT_EQ(dispatch("setoption name Sound value TRUE"), "info option Sound ok\n");
  EXPECT_EQ(uci::soundOption, 1);
  EXPECT_EQ(dispatch("setoption name Sound value false"), "info option Sound ok\n");
  EXPECT_EQ(uci::soundOption, 0);
}

// GUIs send their options before the first isready, when lines are taken as they come.
TEST_F(Parser, OptionNamesAndValuesIgnoreCaseInLinesNotLowerCased) {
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
  EXPECT_EQ(uci::reserve5s, 1);
  EXPECT_EQ(dispatchAsItCame("SETOPTION NAME PONDER VALUE FALSE"), "");
  EXPECT_EQ(uci::ponderOption, 0);
  EXPECT_EQ(dispatchAsItCame("setoption name Ponder value True"), "");
  EXPECT_EQ(uci::ponderOption, 1);
}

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
      {"setoption name Hash value -5", "info string Option ignoree, valeur invalide : hash -5\n"},
  };
  testing_support::InTempDir here;   // the messages also go to the log
  uci::reserve5s = 1;
  uci::ownBookSaved = 1;
  uci::soundOption = 1;
  for (const Case& c : cases) {
    EXPECT_EQ(dispatch(c.line), c.output) << c.line;
    EXPECT_EQ(uci::ponderOption, 1) << c.line;
    EXPECT_EQ(uci::soundOption, 1) << c.line;
    EXPECT_EQ(uci::ownBookSaved, 1) << c.line;
    EXPECT_EQ(uci::reserve5s, 1) << c.line;
    EXPECT_EQ(uci::pendingNumber, uci::PENDING_NONE) << c.line;
    EXPECT_EQ(uci::pendingSwitch, uci::PENDING_NONE) << c.line;
  }
  EXPECT_EQ(dispatch("go ownbook"), "") << "only a setoption line misses its value";
}

TEST_F(Parser, CommandWordsAnswerByteForByte) {
  EXPECT_EQ(dispatch("isready"), "readyok\n");
  EXPECT_EQ(dispatch("where"), "info Waiting ....\n");
  EXPECT_EQ(dispatch("what"), "info Waiting ....\n");
  for (const char* ignored : {"uci", "ucinewgame", "debug on", "", "   ", "register later"}) {
    EXPECT_EQ(dispatch(ignored), "") << ignored;
  }
  EXPECT_EQ(goState().goReceived, 0) << "unknown words change nothing";
}

TEST_F(Parser, StopEndsTheSearchAndAnswersOnlyAGoPonder) {
  search::nodes = 12345;
  search::nodeLimit = 999999;
  EXPECT_EQ(dispatch("stop"), "") << "with nothing to stop, a bestmove would answer the GUI's next go";
  EXPECT_EQ(search::stopCmd, 0);
  EXPECT_EQ(search::nodeLimit, 999999);
  uci::ponderAnswerDue = 1;
  EXPECT_EQ(dispatch("stop"), "bestmove 0000\n") << "a go ponder gets its one answer";
  EXPECT_EQ(uci::ponderAnswerDue, 0);
  EXPECT_EQ(dispatch("stop"), "");

  search::stopReceived = 0;
  EXPECT_EQ(dispatch("stop", uci::POLL_SEARCHING), "") << "the search answers with its move";
  EXPECT_EQ(search::stopCmd, 1);
  EXPECT_EQ(search::stopReceived, 1);
  EXPECT_EQ(search::nodeLimit, 12345);
  search::pondering = 1;
  EXPECT_EQ(dispatch("stop", uci::POLL_SEARCHING), "") << "a ponder search is answered once it has ended, with its move";
  EXPECT_EQ(search::abortSearch, 1);
  EXPECT_EQ(search::ponderStop, 1) << "a dropped ponder search stores no result";
  search::abortSearch = search::ponderStop = 0;
  search::ponderhit = 1;
  dispatch("stop", uci::POLL_SEARCHING);
  EXPECT_EQ(search::ponderStop, 0) << "after ponderhit the search is the engine's own and keeps its result";
}

TEST_F(Parser, PonderhitHandsOverThePredictedMove) {
  board::MoveRecord record{};
  uci::predictedMove = {'C', 3, 0, board::NO_SLOT, &record};
  search::pondering = 1;
  dispatch("ponderhit");
  EXPECT_EQ(search::ponderhit, 1);
  EXPECT_EQ(uci::ponderHitSeen, 1);
  EXPECT_EQ(uci::hitMove.move, &record);
  EXPECT_EQ(uci::hitMove.mover, 3);

  search::ponderhit = 0;
  search::ponderStop = 1;
  dispatch("ponderhit");
  EXPECT_EQ(search::ponderhit, 0) << "an abandoned ponder search is not told";
}

TEST_F(Parser, LowerCasingKeepsTheFenFields) {
  std::string line = "POSITION FEN rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq e3 0 1 MOVES E7E5";
  uci::lowerCaseLine(line);
  EXPECT_EQ(line, "position fen rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq e3 0 1 moves e7e5");
}

TEST_F(Parser, LongLinesKeepEveryTokenAndSeparatorRunsMakeNoEmptyTokens) {
  std::string line = "go  nodes\n\n42";
  for (int i = 0; i < 2500; ++i) line += " w" + std::to_string(i);
  dispatch(line);
  EXPECT_EQ(uci::goNodes, 42);
  ASSERT_EQ(uci::tokenCount, 3 + 2500);
  EXPECT_GE(uci::tokenCapacity, uci::tokenCount);
  EXPECT_EQ(uci::tokens[2], "42");
  EXPECT_EQ(uci::tokens[3 + 2499], "w2499");
}

// Polls through a reader on a pipe, as the engine polls standard input.
class PollOnPipe : public Parser {
 protected:
  static void SetUpTestSuite() { shell::buildTables(); }
  void SetUp() override {
    Parser::SetUp();
    board::installStandardPosition();
    board::setupPosition();
  }
  void send(const std::string& text) { ASSERT_TRUE(input.send(text)) << text; }
  static std::string poll(int8_t context) {
    return captureStdout([&] { uci::poll(context); });
  }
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
    EXPECT_EQ(search::ponderStop, 1 - hit) << int(hit);
  }
  search::pondering = search::ponderhit = search::ponderStop = uci::positionPending = 0;
  board::newPosition = 0;
  dispatch("position startpos moves e2e4", uci::POLL_SEARCHING);
  EXPECT_EQ(uci::positionPending, 1);
  EXPECT_EQ(search::abortSearch, 1);
  EXPECT_EQ(board::newPosition, 0) << "not applied inside the search";

  send("IsReady\n");
  EXPECT_EQ(poll(uci::POLL_SEARCHING), "") << "no line is read while a position waits";
  EXPECT_TRUE(input.reader().hasLine());
  EXPECT_EQ(poll(uci::POLL_WAITING), "readyok\n") << "the position first, then the line";
  EXPECT_EQ(uci::positionPending, 0);
  EXPECT_EQ(board::newPosition, 1);
  EXPECT_EQ(board::gamePly, 1);
  EXPECT_EQ(board::positionFen(), "rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq e3 0 1");
}

// A count typed while a search runs would play its moves over the search's own plies.
TEST_F(PollOnPipe, GoPerftIsRefusedWhileASearchRuns) {
  board::searchPly = 3;
  board::plyRecords[1].E_materiel = 12345;
  testing_support::InTempDir here;   // the message also goes to the log
  EXPECT_EQ(dispatch("go perft 1", uci::POLL_SEARCHING), "info string Pas de perft pendant une recherche\n");
  EXPECT_EQ(board::searchPly, 3);
  EXPECT_EQ(board::plyRecords[1].E_materiel, 12345);
  EXPECT_EQ(uci::goReceived, 0) << "nor is it a search request";
  board::searchPly = 0;
  EXPECT_NE(dispatch("go perft 1").find("Nodes searched: 20"), std::string::npos);
}

TEST(StartValues, DepthAverageFollowsWhitesClockForBothSides) {
  struct Case {
    double black, white;   // seconds
    int16_t depth;
  };
  const Case cases[] = {{60, 60, 30},     {3000, 300, 30},  {60, 301, 40}, {60, 600, 40},
                        {60, 601, 44},    {60, 1199, 44},   {60, 1200, 50}, {1200, 60, 30}};
  for (const Case& c : cases) {
    uci::clockTime[board::BLACK] = c.black;
    uci::clockTime[board::WHITE] = c.white;
    uci::setStartDepthAverage();
    EXPECT_EQ(uci::depthAverage[board::BLACK], c.depth) << c.black << " " << c.white;
    EXPECT_EQ(uci::depthAverage[board::WHITE], c.depth) << c.black << " " << c.white;
  }
}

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
    board::MoveRecord record{};
    record.from = c.from, record.to = c.to, record.special = c.special, record.promo = c.promo;
    EXPECT_EQ(uci::moveText({'C', 0, 0, board::NO_SLOT, &record}), c.text);
  }
  EXPECT_EQ(uci::moveText({'C', 0, 0, board::NO_SLOT, nullptr}), "0000") << "no move";
}

}  // namespace
