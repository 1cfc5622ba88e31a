/*
 * Answers two console words that the parser meets while a line has no command word yet. The
 * diagram is built from the placement field of a FEN and written at once, while a bench is only
 * requested, by leaving its depth in benchDepth. Both turn away when pollContext says a search is
 * running, since the board then stands somewhere inside that search.
 */
#include "uci/console.h"

#include <algorithm>
#include <cctype>
#include <cinttypes>
#include <cstdio>

#include "base/output.h"
#include "board/fen.h"
#include "board/state.h"
#include "hash/hash.h"
#include "search/control.h"
#include "uci/arguments.h"
#include "uci/bench.h"
#include "uci/state.h"

namespace uci {

namespace {

constexpr const char* RANK_SEPARATOR = " +---+---+---+---+---+---+---+---+\n";
constexpr const char* FILE_LETTERS = "   a   b   c   d   e   f   g   h\n";

// Refuses a console command that would play over the plies of a running search.
bool refusedDuringSearch(const char* command) {
  if (pollContext != POLL_SEARCHING) return false;
  base::error((std::string("\nPas de ") + command + " pendant une recherche").c_str());
  return true;
}

}  // namespace

std::string boardDiagram(const std::string& fen) {
  std::string out = RANK_SEPARATOR;
  const std::string placement = fen.substr(0, fen.find(' '));
  int rank = 8;
  std::string row = " |";
  for (const char c : placement) {
    if (c == '/') continue;
    if (std::isdigit(static_cast<unsigned char>(c))) {
      for (int empty = 0; empty < c - '0'; ++empty) row += "   |";
    } else {
      row += std::string(" ") + c + " |";
    }
    // The row's length ends a rank, not the slash: 2 + 4 * 8 = 34 characters, so 4p3 adds 16 + 4 +
    // 12 to the opening 2.
    if (row.size() == std::string(" |").size() + 4 * 8) {
      out += row + " " + std::to_string(rank--) + "\n" + RANK_SEPARATOR;
      row = " |";
    }
  }
  return out + FILE_LETTERS;
}

void displayCommand() {
  if (refusedDuringSearch("d")) return;
  const std::string fen = board::positionFen();
  char key[32];
  std::snprintf(key, sizeof key, "%016" PRIX64, hash::positionKey(search::nullMode));
  const std::string text = boardDiagram(fen) + "Fen: " + fen + "\nKey: " + key +
                           "\nSide to move: " + (board::sideToMove == board::WHITE ? "white" : "black") + "\n";
  base::writeOut(text.c_str());
  base::flushOut();
}

void benchCommand() {
  const std::string& depthToken = tokenAt(tokenIndex + 1);
  int32_t depth = uci::BENCH_DEPTH;
  // The depth is consumed before the refusal below, so that the parser does not dispatch it as a
  // word of its own. A signed or huge number is clamped (-3 gives 1); any other word leaves the
  // default and stays for the parser.
  if (isWholeNumber(depthToken)) {
    depth = std::clamp<int32_t>(decimalValue(depthToken), 1, search::levelMax);
    ++tokenIndex;
  }
  if (refusedDuringSearch("bench")) return;
  benchDepth = int8_t(depth);
}

}  // namespace uci
