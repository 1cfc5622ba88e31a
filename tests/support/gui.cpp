#include "support/gui.h"

#include <chrono>
#include <sstream>

#include "board/fen.h"
#include "board/legal_moves.h"
#include "board/perft.h"
#include "shell/game.h"
#include "shell/startup.h"
#include "support/capture.h"
#include "uci/state.h"

namespace testing_support {

namespace {

double now() {
  using namespace std::chrono;
  return duration<double>(steady_clock::now().time_since_epoch()).count();
}

}  // namespace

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
    const size_t equals = option.find('=');
    engine.sendLine("setoption name " + option.substr(0, equals) + " value " + option.substr(equals + 1));
  }
  ready();
}

GoAnswer Gui::go(const std::string& line, double timeoutSeconds) {
  engine.sendLine(line);
  return waitBestmove(timeoutSeconds);
}

GoAnswer Gui::waitBestmove(double timeoutSeconds) {
  GoAnswer answer;
  const double start = now();
  while (auto line = engine.readLine(start + timeoutSeconds - now())) {
    if (line->rfind("bestmove", 0) != 0) {
      if (!line->empty()) answer.lines.push_back(*line);
      continue;
    }
    answer.answered = true;
    answer.seconds = now() - start;
    answer.move = wordAfter(*line, "bestmove");
    answer.ponder = wordAfter(*line, "ponder");
    break;
  }
  return answer;
}

std::vector<std::string> Gui::ready(double timeoutSeconds) {
  engine.sendLine("isready");
  std::vector<std::string> lines;
  for (const std::string& line : engine.readUntil("readyok", timeoutSeconds)) {
    if (!line.empty()) lines.push_back(line);
  }
  return lines;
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
  board::forEachLegalMove(shell::lastGameMove, [&](const board::MoveEntry& entry) {
    moves.push_back(board::moveText(*entry.move));
  });
  return moves;
}

std::string fenOf(const std::string& position) {
  setUp(position);
  return board::positionFen();
}

std::string wordAfter(const std::string& line, const std::string& key) {
  std::istringstream words(line);
  std::string word;
  while (words >> word) {
    if (word == key) return words >> word ? word : "";
  }
  return "";
}

}  // namespace testing_support
