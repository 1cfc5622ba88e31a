/*
 * Carries on the UCI exchange with an engine process, and works out legal moves and FENs in the
 * test process itself. Gui sends lines through EngineProcess and collects its answers up to
 * bestmove or readyok. legalMoves and fenOf first run setUp, which dispatches a position command
 * on this process's own engine globals, so each call replaces the position set up before and
 * leaves the engine under test untouched.
 */
#include "support/gui.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>

#include "board/fen.h"
#include "board/game.h"
#include "board/legal_moves.h"
#include "board/play.h"
#include "shell/startup.h"
#include "support/capture.h"
#include "uci/state.h"

namespace testing_support {

std::string GoAnswer::lastWith(const std::string& word) const {
  for (auto line = lines.rbegin(); line != lines.rend(); ++line) {
    if (line->find(word) != std::string::npos) return *line;
  }
  return "";
}

Gui::Gui(EngineProcess& process, const std::vector<std::string>& options) : engine(process) {
  engine.sendLine("uci");
  engine.readUntil("uciok");
  for (const std::string& option : options) {
    // Split at the first equals sign: Hash=32 is sent as setoption name Hash value 32.
    const size_t equals = option.find('=');
    engine.sendLine("setoption name " + option.substr(0, equals) + " value " + option.substr(equals + 1));
  }
  // Reading up to readyok also takes what the engine wrote about the options, so it does not turn
  // up in the first answer.
  ready();
}

GoAnswer Gui::go(const std::string& line, double timeoutSeconds) {
  engine.sendLine(line);
  return waitBestmove(timeoutSeconds);
}

void Gui::ponder(const std::string& position, const std::string& limits) {
  engine.sendLine("position " + position);
  engine.sendLine("go ponder " + limits);
}

GoAnswer Gui::waitBestmove(double timeoutSeconds) {
  GoAnswer answer;
  const double start = secondsNow();
  // start plus the timeout is one deadline for the whole answer, so a stream of info lines cannot
  // extend it.
  while (auto line = engine.readLine(start + timeoutSeconds - secondsNow())) {
    if (line->rfind("bestmove", 0) != 0) {
      if (!line->empty()) answer.lines.push_back(*line);
      continue;
    }
    answer.answered = true;
    answer.seconds = secondsNow() - start;
    answer.move = wordAfter(*line, "bestmove");
    answer.ponder = wordAfter(*line, "ponder");
    break;
  }
  return answer;
}

std::vector<std::string> Gui::ready(double timeoutSeconds) {
  engine.sendLine("isready");
  return linesUntilReady(engine, timeoutSeconds);
}

namespace {

// Sets the position up in this process, as the engine's position command does.
void setUp(const std::string& position) {
  shell::buildTables();
  uci::goReceived = 0;   // a pending go would have the game file written
  captureStdout([&] {
    uci::inputLine = "position " + position;
    uci::dispatchLine(uci::POLL_WAITING);
  });
}

}  // namespace

std::vector<std::string> legalMoves(const std::string& position) {
  setUp(position);
  std::vector<std::string> moves;
  board::forEachLegalMove(board::lastGameMove, [&](const board::MoveEntry& entry) {
    moves.push_back(board::moveText(*entry.move));
  });
  return moves;
}

std::string fenOf(const std::string& position) {
  setUp(position);
  return board::positionFen();
}

bool isLegalIn(const std::string& position, const std::string& move) {
  const std::vector<std::string> moves = legalMoves(position);
  return std::find(moves.begin(), moves.end(), move) != moves.end();
}

std::string withMove(const std::string& position, const std::string& move) {
  // startpos becomes startpos moves e2e4, and with a list already there the move just follows:
  // startpos moves e2e4 e7e5.
  return position + (position.find(" moves") == std::string::npos ? " moves " : " ") + move;
}

void expectQuietUntilReady(Gui& gui, const std::string& what) {
  for (const std::string& line : gui.ready()) {
    if (line != "readyok") {
      EXPECT_EQ(line.rfind("info", 0), 0u) << what << ": " << line;
    }
  }
}

std::string wordAfter(const std::string& line, const std::string& key) {
  std::istringstream words(line);
  std::string word;
  while (words >> word) {
    // Compares whole words; a key that ends the line gives an empty string, since no word follows.
    if (word == key) return words >> word ? word : "";
  }
  return "";
}

}  // namespace testing_support
