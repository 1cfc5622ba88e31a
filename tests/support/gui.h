// Speaks UCI to the engine binary as a GUI does, and checks its moves with the engine's own
// move generator, in this process.
#pragma once

#include <string>
#include <vector>

#include "support/engine_process.h"

namespace testing_support {

// What the engine sent for one go, up to its bestmove.
struct GoAnswer {
  std::vector<std::string> lines;   // the lines before the bestmove line
  bool answered = false;            // a bestmove line came
  std::string move;                 // the move after "bestmove"
  std::string ponder;               // the move after " ponder ", empty without one
  double seconds = 0;               // from the wait's start to the bestmove

  // The last line before the bestmove that holds the word, empty when none does.
  std::string lastWith(const std::string& word) const;
};

class Gui {
 public:
  // Opens the exchange: the handshake, then the options as "name=value" and isready.
  explicit Gui(EngineProcess& engine, const std::vector<std::string>& options = {});

  void send(const std::string& line) { engine.sendLine(line); }

  // Sends the go line and waits for the bestmove.
  GoAnswer go(const std::string& line, double timeoutSeconds = 30.0);

  // Sends the position's arguments, then go ponder with the limits ("wtime 3000 btime 3000").
  void ponder(const std::string& position, const std::string& limits);

  // Reads until the bestmove line; answered is false when none comes in time.
  GoAnswer waitBestmove(double timeoutSeconds);

  // The non-empty lines until "readyok" (included), after sending isready.
  std::vector<std::string> ready(double timeoutSeconds = 5.0);

  EngineProcess& process() { return engine; }

 private:
  EngineProcess& engine;
};

// The legal moves, in coordinates, of the position a position command's arguments give
// ("startpos moves e2e4", "fen <FEN> moves ..."), by the engine's own generator.
std::vector<std::string> legalMoves(const std::string& position);

// The FEN of that position, as the engine writes it.
std::string fenOf(const std::string& position);

// True when the move, in coordinates, is legal in the position a position command's arguments give.
bool isLegalIn(const std::string& position, const std::string& move);

// The position command's arguments with the move played after the position they give.
std::string withMove(const std::string& position, const std::string& move);

// Fails unless nothing but info lines come before readyok: no second bestmove, no stray text.
void expectQuietUntilReady(Gui& gui, const std::string& what);

// The word after `key` in the line, empty when there is none.
std::string wordAfter(const std::string& line, const std::string& key);

}  // namespace testing_support
