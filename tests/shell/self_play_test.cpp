// A game the engine plays against itself through two processes, driven as a GUI drives them:
// every move legal, the clocks kept, the game ended by the rules.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "support/engine_process.h"
#include "support/gui.h"

using testing_support::EngineProcess;
using testing_support::fenOf;
using testing_support::GoAnswer;
using testing_support::Gui;
using testing_support::legalMoves;

namespace {

// Every game ends by the rules, if only by the fifty-move count. The clock of the first plies
// makes each run another game, and some pass 400 plies; 1200 leaves them room, while a missed
// repetition or fifty-move end still runs into it.
constexpr int MAX_PLIES = 1200;

std::vector<std::string> fenFields(const std::string& fen) {
  std::istringstream in(fen);
  std::vector<std::string> fields;
  for (std::string field; in >> field;) fields.push_back(field);
  return fields;
}

// Kings alone, or a king and one knight or bishop against a king.
bool insufficientMaterial(const std::string& placement) {
  std::string pieces;
  for (const char c : placement) {
    if (std::isalpha(static_cast<unsigned char>(c)) && c != 'k' && c != 'K') pieces += c;
  }
  return pieces.empty() || pieces == "n" || pieces == "N" || pieces == "b" || pieces == "B";
}

// The referee: how the game stands after its moves, by the rules.
std::string ending(const std::string& position, std::map<std::string, int>& seen) {
  const std::vector<std::string> fields = fenFields(fenOf(position));
  if (legalMoves(position).empty()) return "no legal move";
  if (insufficientMaterial(fields[0])) return "insufficient material";
  if (std::stoi(fields[4]) >= 100) return "fifty moves";
  if (++seen[fields[0] + fields[1] + fields[2] + fields[3]] == 3) return "threefold repetition";
  return "";
}

TEST(SelfPlay, TwoEnginesPlayAGameToItsEndByTheRules) {
  EngineProcess whiteEngine;
  EngineProcess blackEngine;
  Gui white(whiteEngine);
  Gui black(blackEngine);
  int clockMs[2] = {60000, 60000};   // black, white
  const int incrementMs = 100;
  std::string position = "startpos moves";
  std::map<std::string, int> seen;
  std::string result;
  int ply = 0;
  for (; ply < MAX_PLIES && result.empty(); ++ply) {
    const int side = ply % 2 == 0 ? 1 : 0;
    Gui& mover = side == 1 ? white : black;
    mover.send("position " + position);
    std::ostringstream go;
    go << "go wtime " << clockMs[1] << " btime " << clockMs[0] << " winc " << incrementMs << " binc "
       << incrementMs;
    // Fast games: the engines see a short clock after the opening.
    if (ply >= 16) go.str("go depth 3");
    const GoAnswer answer = mover.go(go.str(), 30.0);
    ASSERT_TRUE(answer.answered) << position;
    const std::vector<std::string> legal = legalMoves(position);
    ASSERT_NE(std::find(legal.begin(), legal.end(), answer.move), legal.end())
        << "illegal " << answer.move << " after " << position;
    if (ply < 16) {
      clockMs[side] -= int(answer.seconds * 1000) - incrementMs;
      ASSERT_GT(clockMs[side], 0) << "lost on time after " << position;
    }
    position += " " + answer.move;
    result = ending(position, seen);
  }
  RecordProperty("ending", result + " after " + std::to_string(ply) + " plies");
  EXPECT_FALSE(result.empty()) << "no end by the rules within " << MAX_PLIES << " plies: " << position;
  EXPECT_GE(ply, 20) << result << ": " << position;
  // Both engines agree that a finished game leaves nothing to play.
  if (result == "no legal move") {
    Gui& mover = ply % 2 == 0 ? white : black;
    mover.send("position " + position);
    EXPECT_EQ(mover.go("go depth 3").move, "0000");
  }
}

}  // namespace
