// Argument words and their values: the go parameters, which fill the go's limits, and the options.
#include "uci/arguments.h"

#include <strings.h>

#include <algorithm>
#include <cctype>
#include <climits>
#include <cstdint>
#include <cstring>

#include "base/output.h"
#include "hash/hash.h"
#include "records/book.h"
#include "search/clock.h"
#include "search/limits.h"
#include "search/root_moves.h"
#include "search/control.h"
#include "uci/state.h"

namespace uci {

namespace {

constexpr int32_t MIN_HASH_MB = 1;

// An argument word and the value it waits for.
struct ArgumentWord {
  const char* word;
  bool goWord;           // a go parameter, compared exactly; option names ignore case
  int8_t pendingNumber;  // PENDING_NONE, or the number it waits for
  int8_t pendingSwitch;  // PENDING_NONE, or the switch it waits for
};

constexpr ArgumentWord ARGUMENT_WORDS[] = {
    {"wtime",                           true,   PENDING_WTIME,      PENDING_NONE},
    {"btime",                           true,   PENDING_BTIME,      PENDING_NONE},
    {"winc",                            true,   PENDING_WINC,       PENDING_NONE},
    {"binc",                            true,   PENDING_BINC,       PENDING_NONE},
    {"movestogo",                       true,   PENDING_MOVESTOGO,  PENDING_NONE},
    {"movetime",                        true,   PENDING_MOVETIME,   PENDING_NONE},
    {"nodes",                           true,   PENDING_NODES,      PENDING_NONE},
    {"depth",                           true,   PENDING_DEPTH,      PENDING_NONE},
    {"mate",                            true,   PENDING_MATE,       PENDING_NONE},
    {"hash",                            false,  PENDING_HASH,       PENDING_NONE},
    {"move_overhead",                   false,  PENDING_MOVE_OVERHEAD, PENDING_NONE},
    {"multipv",                         false,  PENDING_MULTIPV,    PENDING_NONE},
    {"ownbook",                         false,  PENDING_NONE,       PENDING_OWNBOOK},
    {"reserve_five_seconds_for_input",  false,  PENDING_NONE,       PENDING_RESERVE},
};

// The go line being read: the limits it gives, on the clocks of the last go, and whether any
// word gave one.
search::Limits goLine{};
uint8_t goLineActive = 0;
uint8_t takingSearchmoves = 0;   // after searchmoves: the values are root moves until the next word

bool givesALimit(const search::Limits& l) {
  return l.clockGiven || l.movetimeGiven || l.nodesGiven || l.depthGiven || l.mateGiven || l.infinite;
}

// A mate in fewer than one move is no limit: it is refused, and the rest of the line stands.
// One longer than the deepest iteration can hold is held to that.
void takeMate(const std::string& token, int32_t v) {
  if (v < 1) {
    base::error(("\nLimite de mat ignoree, valeur invalide : " + base::quotedText(token)).c_str());
    return;
  }
  goLine.mate = int8_t(std::min<int32_t>(v, search::MAX_MATE_MOVES));
  goLine.mateGiven = 1;
}

// A go parameter's value.
void takeGoNumber(const std::string& token, int32_t v) {
  switch (pendingNumber) {
    case PENDING_WTIME: goLine.timeMs[board::WHITE] = v, goLine.clockGiven = 1; break;
    case PENDING_BTIME: goLine.timeMs[board::BLACK] = v, goLine.clockGiven = 1; break;
    case PENDING_WINC: goLine.incrementMs[board::WHITE] = v; break;
    case PENDING_BINC: goLine.incrementMs[board::BLACK] = v; break;
    case PENDING_MOVESTOGO: goLine.movestogo = std::max(v, 0); break;
    case PENDING_MOVETIME: goLine.movetimeMs = v, goLine.movetimeGiven = 1; break;
    case PENDING_NODES: goLine.nodes = std::max(v, 0), goLine.nodesGiven = 1; break;
    case PENDING_DEPTH:
      goLine.depth = int8_t(std::clamp<int32_t>(v, 1, search::levelMax));
      goLine.depthGiven = 1;
      break;
    case PENDING_MATE: takeMate(token, v); break;
    default: break;
  }
}

const char* pendingOptionName() {
  if (pendingNumber == PENDING_HASH) return "hash";
  if (pendingNumber == PENDING_MOVE_OVERHEAD) return "move_overhead";
  if (pendingNumber == PENDING_MULTIPV) return "multipv";
  if (pendingSwitch == PENDING_OWNBOOK) return "ownbook";
  if (pendingSwitch == PENDING_RESERVE) return "reserve_five_seconds_for_input";
  return nullptr;
}

// A size below one megabyte would leave no table: it is refused and the table stays.
void takeHashValue(const std::string& token) {
  if (!isWholeNumber(token) || decimalValue(token) < MIN_HASH_MB) {
    reportIgnoredOption("hash", token);
    return;
  }
  hash::sizeHashTables(decimalValue(token), HASH_PAWN_MB);
}

// Move_overhead takes the milliseconds within the announced bounds; any other value is refused.
void takeOverheadValue(const std::string& token) {
  const int32_t v = decimalValue(token);
  if (!isWholeNumber(token) || v < 0 || v > search::MAX_MOVE_OVERHEAD_MS) {
    reportIgnoredOption("move_overhead", token);
    return;
  }
  search::moveOverheadMs = v;
}

// MultiPV takes the number of lines within the announced bounds; any other value is refused.
void takeMultiPvValue(const std::string& token) {
  const int32_t v = decimalValue(token);
  if (!isWholeNumber(token) || v < 1 || v > search::MULTIPV_MAX) {
    reportIgnoredOption("multipv", token);
    return;
  }
  search::multiPv = int8_t(v);
}

void takeNumber(const std::string& token) {
  if (pendingNumber == PENDING_HASH)
    takeHashValue(token);
  else if (pendingNumber == PENDING_MOVE_OVERHEAD)
    takeOverheadValue(token);
  else if (pendingNumber == PENDING_MULTIPV)
    takeMultiPvValue(token);
  else
    takeGoNumber(token, decimalValue(token));
  pendingNumber = PENDING_NONE;
}

// Values are read without regard to case: lines taken before the first isready are not
// lower-cased, and that is when GUIs send their options.
void takeSwitch(const std::string& token) {
  const bool on = sameWord(token, "true");
  if (!on && !sameWord(token, "false")) {
    reportIgnoredOption(pendingOptionName(), token);
  } else if (pendingSwitch == PENDING_OWNBOOK) {
    records::ownBookOption = records::ownBookActive = ownBookSaved = on;
  } else {
    search::reserve5s = on;
  }
  setoptionActive = 0;
  pendingNumber = pendingSwitch = PENDING_NONE;
}

// A root move of go searchmoves, kept as its lower-case text.
void takeSearchmove(const std::string& token) {
  if (goLine.searchmovesCount >= search::SEARCHMOVES_MAX) return;
  char* text = goLine.searchmoves[goLine.searchmovesCount++];
  size_t length = 0;
  for (; length < token.size() && length + 1 < size_t(search::SEARCHMOVE_CHARS); ++length) {
    text[length] = char(std::tolower(static_cast<unsigned char>(token[length])));
  }
  text[length] = '\0';
}

}  // namespace

int32_t decimalValue(const std::string& token) {
  size_t at = token.find_first_not_of(" \t");
  if (at == std::string::npos) return 0;
  const bool negative = token[at] == '-';
  if (token[at] == '-' || token[at] == '+') ++at;
  int64_t value = 0;
  for (; at < token.size() && std::isdigit(static_cast<unsigned char>(token[at])); ++at) {
    if (value <= INT32_MAX) value = value * 10 + (token[at] - '0');
  }
  if (negative) value = -value;
  if (value > INT32_MAX) return INT32_MAX;
  if (value < INT32_MIN) return INT32_MIN;
  return int32_t(value);
}

bool isWholeNumber(const std::string& token) {
  const size_t first = (!token.empty() && (token[0] == '-' || token[0] == '+')) ? 1 : 0;
  if (first == token.size()) return false;
  for (size_t at = first; at < token.size(); ++at) {
    if (!std::isdigit(static_cast<unsigned char>(token[at]))) return false;
  }
  return true;
}

bool sameWord(const std::string& token, const char* word) { return ::strcasecmp(token.c_str(), word) == 0; }

const std::string& tokenAt(int index) {
  static const std::string none;
  return index >= 0 && index < tokenCount ? tokens[size_t(index)] : none;
}

void reportIgnoredOption(const std::string& option, const std::string& value) {
  const std::string message = value.empty() ? "\nOption ignoree, valeur manquante : " + option
                                            : "\nOption ignoree, valeur invalide : " + option + " " + base::quotedText(value);
  base::error(message.c_str());
}

bool takeArgumentWord(const std::string& token) {
  // A go word counts on any line, as on a go line. Any word ends the moves of searchmoves.
  if (token == "searchmoves") {
    if (!goLineActive) startGoLine();
    takingSearchmoves = 1;
    return true;
  }
  if (token == "infinite") {
    if (!goLineActive) startGoLine();
    goLine.infinite = 1;
    takingSearchmoves = 0;
    return true;
  }
  for (const ArgumentWord& a : ARGUMENT_WORDS) {
    if (a.goWord ? token != a.word : !sameWord(token, a.word)) continue;
    takingSearchmoves = 0;
    if (a.goWord && !goLineActive) startGoLine();
    pendingNumber = a.pendingNumber;
    pendingSwitch = a.pendingSwitch;
    return true;
  }
  return false;
}

void startGoLine() {
  goLine = search::Limits{};
  for (int side = 0; side < 2; ++side) {
    goLine.timeMs[side] = search::limits.timeMs[side];
    goLine.incrementMs[side] = search::limits.incrementMs[side];
  }
  goLineActive = 1;
}

void finishGoLine() {
  if (!goLineActive) return;
  goLineActive = 0;
  takingSearchmoves = 0;
  // The root moves belong to this go alone, also to one that keeps the last go's limits.
  if (!givesALimit(goLine)) {
    search::limits.searchmovesCount = goLine.searchmovesCount;
    std::memcpy(search::limits.searchmoves, goLine.searchmoves, sizeof goLine.searchmoves);
    return;
  }
  search::limits = goLine;
  if (goLine.clockGiven) search::takeClocks(goLine);
}

void takeValue(const std::string& token) {
  if (takingSearchmoves && pendingNumber == PENDING_NONE && pendingSwitch == PENDING_NONE) {
    takeSearchmove(token);
    return;
  }
  if (pendingNumber != PENDING_NONE) takeNumber(token);
  if (pendingSwitch != PENDING_NONE) takeSwitch(token);
}

void dropPendingValue() {
  if (setoptionActive) {
    if (const char* option = pendingOptionName()) reportIgnoredOption(option, "");
  }
  pendingNumber = pendingSwitch = PENDING_NONE;
}

}  // namespace uci
