// Argument words and their values: the go parameters with their flags, and the options.
#include "uci/arguments.h"

#include <strings.h>

#include <algorithm>
#include <cctype>
#include <climits>
#include <cstdint>

#include "base/output.h"
#include "hash/hash.h"
#include "records/book.h"
#include "search/state.h"
#include "uci/settings.h"
#include "uci/state.h"

namespace uci {

namespace {

constexpr int8_t KEEP = -1;   // the word leaves this flag as it is
constexpr int MILLISECONDS_PER_SECOND = 1000;
constexpr int32_t MIN_HASH_MB = 1;

// What a word does to the depth and mate limits.
enum class DepthMate : uint8_t {
  LEAVE,           // nothing
  CLEAR,           // goDepthFlag, goDepth, goMateFlag, goMate all 0
  CLEAR_AND_MTG,   // the same, and goMovestogo 0
  DEPTH_ON,        // goDepthFlag 1, goMateFlag and goMate 0
  MATE_ON,         // goMateFlag 1, goDepthFlag and goDepth 0
};

struct ArgumentWord {
  const char* word;
  bool anyCase;          // option names ignore case; go parameters are compared exactly
  int8_t pendingNumber;  // KEEP, or the number it waits for
  int8_t pendingSwitch;  // KEEP, or the switch it waits for
  int8_t clock;          // goClock
  int8_t useClock;       // goUseClock
  int8_t infinite;       // goInfinite
  int8_t movetime;       // goMovetimeFlag
  int8_t nodes;          // goNodesFlag
  int8_t movestogo;      // goMovestogoFlag
  DepthMate depthMate;
};

// The flag table of the argument words (columns in the order of ArgumentWord); _ leaves the
// pending value or the flag as it is.
constexpr int8_t _ = KEEP;
constexpr ArgumentWord ARGUMENT_WORDS[] = {
    {"infinite",                        false,  _,                  _,                0,  _,  1,  0,  0,  0,  DepthMate::CLEAR},
    {"wtime",                           false,  PENDING_WTIME,      _,                1,  1,  0,  0,  0,  _,  DepthMate::CLEAR_AND_MTG},
    {"btime",                           false,  PENDING_BTIME,      _,                1,  1,  0,  0,  0,  _,  DepthMate::CLEAR_AND_MTG},
    {"winc",                            false,  PENDING_WINC,       _,                _,  _,  _,  _,  _,  _,  DepthMate::LEAVE},
    {"binc",                            false,  PENDING_BINC,       _,                _,  _,  _,  _,  _,  _,  DepthMate::LEAVE},
    {"movestogo",                       false,  PENDING_MOVESTOGO,  _,                1,  1,  0,  0,  0,  1,  DepthMate::LEAVE},
    {"movetime",                        false,  PENDING_MOVETIME,   _,                1,  0,  0,  1,  0,  0,  DepthMate::CLEAR},
    {"nodes",                           false,  PENDING_NODES,      _,                0,  0,  0,  0,  1,  0,  DepthMate::CLEAR},
    {"depth",                           false,  PENDING_DEPTH,      _,                0,  _,  1,  0,  0,  0,  DepthMate::DEPTH_ON},
    {"mate",                            false,  PENDING_MATE,       _,                0,  _,  1,  0,  0,  0,  DepthMate::MATE_ON},
    {"hash",                            true,   PENDING_HASH,       _,                _,  _,  _,  _,  _,  _,  DepthMate::LEAVE},
    {"ownbook",                         true,   _,                  PENDING_OWNBOOK,  _,  _,  _,  _,  _,  _,  DepthMate::LEAVE},
    {"reserve_five_seconds_for_input",  true,   _,                  PENDING_RESERVE,  _,  _,  _,  _,  _,  _,  DepthMate::LEAVE},
};

void setFlag(uint8_t& flag, int8_t value) {
  if (value != KEEP) flag = uint8_t(value);
}

bool lineHasWord(const char* word) {
  for (int at = 0; at < tokenCount; ++at) {
    if (tokens[size_t(at)] == word) return true;
  }
  return false;
}

void applyDepthMate(DepthMate effect) {
  switch (effect) {
    case DepthMate::LEAVE:
      return;
    case DepthMate::CLEAR_AND_MTG:
      // A movestogo given on the same line stands, whichever comes first.
      if (!lineHasWord("movestogo")) goMovestogo = 0;
      [[fallthrough]];
    case DepthMate::CLEAR:
      goDepthFlag = goDepth = goMateFlag = goMate = 0;
      return;
    case DepthMate::DEPTH_ON:
      goDepthFlag = 1;
      goMateFlag = goMate = 0;
      return;
    case DepthMate::MATE_ON:
      goMateFlag = 1;
      goDepthFlag = goDepth = 0;
      return;
  }
}

const char* pendingOptionName() {
  if (pendingNumber == PENDING_HASH) return "hash";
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

void takeNumber(const std::string& token) {
  const int32_t v = decimalValue(token);
  switch (pendingNumber) {
    case PENDING_WTIME:
      clockTime[board::WHITE] = v / MILLISECONDS_PER_SECOND;
      clockMs[board::WHITE] = v;
      break;
    case PENDING_BTIME:
      clockTime[board::BLACK] = v / MILLISECONDS_PER_SECOND;
      clockMs[board::BLACK] = v;
      break;
    case PENDING_WINC: increment[board::WHITE] = int16_t(v / MILLISECONDS_PER_SECOND); break;
    case PENDING_BINC: increment[board::BLACK] = int16_t(v / MILLISECONDS_PER_SECOND); break;
    case PENDING_NODES: goNodes = v; break;
    case PENDING_MOVETIME:
      goMovetime = v / MILLISECONDS_PER_SECOND;
      movetimeMs = v;
      break;
    // The search driver limits the plies of a mate search for that search alone.
    case PENDING_MATE: goMate = int8_t(v); break;   // low 8 bits
    case PENDING_DEPTH: goDepth = int8_t(std::clamp<int32_t>(v, 1, search::levelMax)); break;
    case PENDING_MOVESTOGO: goMovestogo = int16_t(v); break;
    case PENDING_HASH: takeHashValue(token); break;
    default: break;
  }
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
    reserve5s = on;
  }
  setoptionActive = 0;
  pendingNumber = pendingSwitch = PENDING_NONE;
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
  for (const ArgumentWord& a : ARGUMENT_WORDS) {
    if (a.anyCase ? !sameWord(token, a.word) : token != a.word) continue;
    if (a.pendingNumber != KEEP) pendingNumber = a.pendingNumber;
    if (a.pendingSwitch != KEEP) pendingSwitch = a.pendingSwitch;
    setFlag(goClock, a.clock);
    setFlag(goUseClock, a.useClock);
    setFlag(goInfinite, a.infinite);
    setFlag(goMovetimeFlag, a.movetime);
    setFlag(goNodesFlag, a.nodes);
    setFlag(goMovestogoFlag, a.movestogo);
    applyDepthMate(a.depthMate);
    return true;
  }
  return false;
}

void takeValue(const std::string& token) {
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
