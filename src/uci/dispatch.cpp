// The command parser: the line is cut into tokens and each token dispatched in order.
//
// Command words, taken while the line has none yet:
//   isready               answers "readyok"
//   stop                  ends the running search, or answers a go ponder; otherwise nothing
//   quit                  releases the tables and ends the process
//   position              startpos | fen <fields>, then moves <move> ...
//   go                    the search parameters follow (argument words)
//   ponderhit             the opponent played the move pondered on
//   setoption             name <option> value <value>; the button Clear Hash has no value, and
//                         the value of Book_file is the rest of the line, as sent
//   where, what           what the engine is doing
// Console words, for a person at a terminal:
//   go perft <depth>      counts the move paths from the position, per first move (not during a
//                         search); reads the input as it counts, and stop or a position ends it
//   eval                  the evaluation terms of the position
//   d                     the board as a diagram, its FEN, key and side to move (not during a search)
//   bench [depth]         searches the bench positions and prints the node signature (not during a search)
#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <new>

#include "base/input_reader.h"
#include "base/output.h"
#include "base/platform.h"
#include "board/game.h"
#include "board/init.h"
#include "board/perft.h"
#include "eval/evaluate.h"
#include "hash/hash.h"
#include "records/book.h"
#include "search/clock.h"
#include "search/control.h"
#include "search/driver.h"
#include "search/limits.h"
#include "uci/arguments.h"
#include "uci/bench.h"
#include "uci/console.h"
#include "uci/opponent.h"
#include "uci/settings.h"
#include "uci/state.h"

namespace uci {

std::string inputLine;
std::vector<std::string> tokens;
int16_t tokenCapacity = 0;
int16_t tokenCount = 0;
int16_t tokenIndex = 0;

uint8_t commandSeen = 0;
uint8_t positionArgSeen = 0;
uint8_t startposSeen = 0;
uint8_t fenSeen = 0;
uint8_t setoptionActive = 0;
int8_t pendingNumber = PENDING_NONE;
int8_t pendingSwitch = PENDING_NONE;

uint8_t goReceived = 0;
uint8_t goPonderReceived = 0;
uint8_t positionPending = 0;
std::string pendingGoLine;
int8_t benchDepth = 0;
int8_t pollContext = POLL_WAITING;
int16_t previousGamePly = 0;
uint8_t ownBookSaved = 0;
uint8_t readyAnswered = 0;
uint8_t startBookDue = 0;

namespace {

// What separates tokens: blanks, tabs and line feeds, a run of them as one.
constexpr const char* TOKEN_SEPARATORS = " \t\n";

// Adds TOKEN_TABLE_GROWTH slots; reports a table that cannot grow.
bool growTokens() {
  if (tokenCapacity <= INT16_MAX - TOKEN_TABLE_GROWTH) {
    try {
      tokens.resize(size_t(tokenCapacity + TOKEN_TABLE_GROWTH));
      tokenCapacity = int16_t(tokenCapacity + TOKEN_TABLE_GROWTH);
      return true;
    } catch (const std::bad_alloc&) {
    }
  }
  base::error("\nErreur I_103 - Echec realloc");
  return false;
}

// Cuts inputLine into words at its separators.
void tokenise() {
  tokenCount = 0;
  startposSeen = fenSeen = setoptionActive = 0;
  pendingNumber = pendingSwitch = PENDING_NONE;
  size_t start = 0;
  for (;;) {
    start = inputLine.find_first_not_of(TOKEN_SEPARATORS, start);
    if (start == std::string::npos) return;
    const size_t end = std::min(inputLine.find_first_of(TOKEN_SEPARATORS, start), inputLine.size());
    if (tokenCount == tokenCapacity && !growTokens()) return;
    tokens[size_t(tokenCount++)].assign(inputLine, start, end - start);
    start = end;
  }
}

void writeLine(const char* line) {
  base::writeOut(line);
  base::flushOut();
}

// Ends the running search at its next node check.
void stopSearch() {
  search::nodeLimit = search::nodes;
  search::stopCmd = 1;
  search::stopReceived = 1;
}

// A ponder search before ponderhit is abandoned: it stores no result.
void abandonPonderSearch() {
  if (!search::pondering || search::ponderhit) return;
  search::abortSearch = 1;
  search::ponderStop = 1;
}

// A search ends at once; a ponder search is answered by the opponent's turn once it has ended,
// with its best move.
void stopCommand() {
  if (pollContext == POLL_SEARCHING) {
    abandonPonderSearch();
    stopSearch();
    return;
  }
  // Between searches only a go ponder waits for its answer. Any other stop has crossed the
  // engine's bestmove: a second one now would answer the GUI's next go.
  answerPonderRequest();
}

// The opponent played the move pondered on: the ponder search goes on as the engine's own,
// under its node limit and, from now on, the guard of the clock sent with go ponder. The board
// stands somewhere in the search: the engine's side is the one the turn gave it.
void ponderhitCommand() {
  if (search::pondering && !search::ponderStop) {
    search::ponderhit = 1;
    const int8_t engineSide = board::gameMode == board::MODE_ENGINE_WHITE ? board::WHITE : board::BLACK;
    search::hardDeadline = search::deadlineFor(search::limits, engineSide, base::clock());
  }
  hitMove = predictedMove;
  ponderHitSeen = 1;
}

// Keeps the go line for the poll between searches and ends the running search as stop does
// (a ponder search before ponderhit is dropped); the rest of the line is not dispatched now.
void deferGo() {
  pendingGoLine = inputLine;
  abandonPonderSearch();
  stopSearch();
  tokenIndex = tokenCount;
}

// Depth of a go perft to count once its line is done; 0 for none.
int32_t perftDepthAsked = 0;

// go perft <depth>: a count on the position once the line is done; it is no search request.
void perftCommand() {
  const std::string& depthToken = tokenAt(tokenIndex + 2);
  tokenIndex = int16_t(tokenIndex + 2);
  // The count plays its moves on the board and the search's plies, which a running search holds.
  if (pollContext == POLL_SEARCHING) {
    base::error("\nPas de perft pendant une recherche");
    return;
  }
  const int32_t depth = isWholeNumber(depthToken) ? decimalValue(depthToken) : 0;
  // Perft plays below the root at ply 1, so the per-ply records bound its depth.
  if (depth < 1 || depth > board::MAX_SEARCH_PLY - 1) {
    base::error(("\nProfondeur de perft invalide : " + base::quotedText(depthToken)).c_str());
    return;
  }
  perftDepthAsked = depth;
}

// Looked at by a running count as often as the search polls: the input is read as from inside a
// search. True once stop or a new position asks the count to end.
bool perftWatch() {
  poll(POLL_SEARCHING);
  return search::stopCmd != 0 || positionPending != 0;
}

// Runs the count the line asked for. The line is done, so the lines read while it counts may
// use the parser freely; a stop they bring is meant for the count alone.
void runAskedPerft(int8_t context) {
  if (perftDepthAsked == 0) return;
  const int32_t depth = perftDepthAsked;
  perftDepthAsked = 0;
  search::stopCmd = 0;
  std::string out;
  board::perftDivide(depth, out, perftWatch);
  search::stopCmd = 0;
  pollContext = context;
  base::writeOut(out.c_str());
  base::flushOut();
}

// Start-up reads the book at the first isready, after the options that may have switched it
// off, and before the readyok, so that its messages do not follow the answer a client waits
// for. The option decides, not the game that an early position command set up: a later game
// may well start from the book.
void loadStartBook() {
  startBookDue = 0;
  if (records::ownBookOption) records::loadBook();
}

// Rule for a token while the line has no command word yet; false when it is none.
bool takeCommandWord(const std::string& token) {
  if (sameWord(token, "isready")) {
    if (startBookDue) loadStartBook();
    writeLine("readyok\n");
    readyAnswered = 1;
    commandSeen = positionArgSeen = 0;
  } else if (sameWord(token, "stop")) {
    stopCommand();
    commandSeen = positionArgSeen = 0;
  } else if (sameWord(token, "quit")) {
    quit();
  } else if (sameWord(token, "position")) {
    positionArgSeen = 0;
    // A search after ponderhit is the engine's own: it ends with its move, which answers the go ponder.
    search::abortSearch = 1;
    abandonPonderSearch();
    commandSeen = 1;
  } else if (sameWord(token, "go")) {
    positionArgSeen = 0;
    commandSeen = 1;
    if (sameWord(tokenAt(tokenIndex + 1), "perft")) {
      perftCommand();
      return true;
    }
    // A go during a search ends it with its move; the line is taken once the search has
    // answered, so that its limits are the new search's and not the running one's.
    if (pollContext == POLL_SEARCHING) {
      deferGo();
      return true;
    }
    goPonderReceived = 0;
    goReceived = 1;
    startGoLine();
  } else if (sameWord(token, "ponderhit")) {
    ponderhitCommand();
    commandSeen = positionArgSeen = 0;
  } else if (sameWord(token, "setoption")) {
    pendingNumber = pendingSwitch = PENDING_NONE;
    commandSeen = 1;
    setoptionActive = 1;
  } else if (sameWord(token, "where") || sameWord(token, "what")) {
    base::info(search::statusText);
  } else if (sameWord(token, "eval")) {
    eval::printEvaluation();
  } else if (sameWord(token, "d")) {
    displayCommand();
  } else if (sameWord(token, "bench")) {
    benchCommand();
  } else {
    return false;
  }
  return true;
}

// The value of a check option named at tokenIndex: the token two places on, after "value",
// read without regard to case. Returns 1 for true, 0 for false, -1 (reported) when missing or
// malformed.
int8_t checkOptionValue(const std::string& option) {
  const std::string& value = tokenAt(tokenIndex + 2);
  if (!sameWord(tokenAt(tokenIndex + 1), "value") || value.empty()) {
    reportIgnoredOption(option, "");
    return -1;
  }
  if (sameWord(value, "true")) return 1;
  if (sameWord(value, "false")) return 0;
  reportIgnoredOption(option, value);
  return -1;
}

void ponderWord() {
  commandSeen = 1;
  positionArgSeen = 1;
  // Only a go line asks to ponder, whatever the Ponder option says: a GUI sends go ponder only
  // when it means it. A setoption line naming the option leaves a go that has not been taken
  // yet as it is, or the engine would ponder where it must move.
  if (!setoptionActive) {
    if (goReceived) {
      goReceived = 0;
      goPonderReceived = 1;
    }
    return;
  }
  const int8_t value = checkOptionValue("ponder");
  if (value == 1) ponderOption = 1;
  if (value == 0) {
    ponderOption = 0;
    abandonPonderSearch();
  }
}

void soundWord() {
  const int8_t value = checkOptionValue("sound");
  if (value < 0) return;
  soundOption = uint8_t(value);
  base::info("option Sound ok");
}

// The line from its token at the index to its end as the GUI sent it, blanks and capitals kept;
// blanks, tabs and carriage returns at its end dropped.
std::string lineFromToken(int index) {
  size_t start = 0;
  for (int at = 0;; ++at) {
    start = inputLine.find_first_not_of(TOKEN_SEPARATORS, start);
    if (start == std::string::npos) return std::string();
    if (at == index) break;
    start = std::min(inputLine.find_first_of(TOKEN_SEPARATORS, start), inputLine.size());
  }
  const size_t end = inputLine.find_last_not_of(" \t\r\n");
  return inputLine.substr(start, end + 1 - start);
}

// After start-up a newly named book is read at once, unless the Ownbook option is off by choice;
// a book that opens where a missing file had switched the option off switches it back on.
void loadNamedBook() {
  if (!readyAnswered || (!records::ownBookOption && !records::bookFileMissing)) return;
  const bool wasMissing = records::bookFileMissing;
  records::loadBook();
  if (wasMissing && !records::bookFileMissing) records::ownBookOption = records::ownBookActive = ownBookSaved = 1;
}

// setoption name Book_file value <name>: the rest of the line is the file's name. Before the
// first isready only the name is kept: start-up reads the book after the options.
void bookFileWord() {
  const int valueAt = tokenIndex + 1;
  tokenIndex = int16_t(tokenCount - 1);
  if (!sameWord(tokenAt(valueAt), "value") || tokenAt(valueAt + 1).empty()) {
    reportIgnoredOption("book_file", "");
    return;
  }
  records::bookFileName = lineFromToken(valueAt + 1);
  loadNamedBook();
}

// setoption name Clear Hash: the button empties both hash tables and forgets the hint the last
// search left, so that the next search runs as if it were the first. A running search holds
// its table and its best line: it is refused then.
bool clearHashWord() {
  if (!sameWord(tokenAt(tokenIndex + 1), "hash")) return false;
  ++tokenIndex;
  if (pollContext == POLL_SEARCHING) {
    base::error("\nPas de Clear Hash pendant une recherche");
    return true;
  }
  search::forgetEarlierSearches();
  return true;
}

// Rule for a token after the command word, before its first argument; false when it is none.
bool takePositionArgument(const std::string& token) {
  if (sameWord(token, "startpos")) {
    positionArgSeen = 1;
    startposSeen = 1;
  } else if (sameWord(token, "fen")) {
    positionArgSeen = 1;
    fenSeen = 1;
  } else if (sameWord(token, "ponder")) {
    ponderWord();
  } else if (sameWord(token, "name") || sameWord(token, "value")) {
    // They only frame an option and its value.
  } else if (sameWord(token, "sound")) {
    soundWord();
  } else if (setoptionActive && sameWord(token, "book_file")) {
    bookFileWord();
  } else if (setoptionActive && sameWord(token, "clear")) {
    return clearHashWord();
  } else {
    return false;
  }
  return true;
}

void dispatchToken() {
  const std::string& token = tokens[size_t(tokenIndex)];
  if (token.empty()) return;
  if (!commandSeen && takeCommandWord(token)) return;
  if (commandSeen && !positionArgSeen && takePositionArgument(token)) return;
  if (takeArgumentWord(token)) return;
  takeValue(token);
}

// A position is applied at once, or kept while a search runs; the line is then done.
void finishLine() {
  finishGoLine();
  // A go (not a go ponder) is timed from the arrival of its line.
  if (goReceived && base::inputReader != nullptr) search::goArrival = base::inputReader->arrivalOfLastLine();
  if (startposSeen || fenSeen) {
    if (pollContext == POLL_SEARCHING) {
      search::abortSearch = 1;
      abandonPonderSearch();
      positionPending = 1;
    } else {
      applyPosition();
    }
  }
  dropPendingValue();
  clearLine();
  commandSeen = positionArgSeen = 0;
}

// Applies a waiting position between searches; false when a search must finish first. The
// search is told again at each of its polls: the root resets its flags once its first node has
// been entered, and a search that went on with the position waiting would read no input.
bool takePendingPosition(int8_t context) {
  if (!positionPending) return true;
  if (context == POLL_SEARCHING) {
    search::abortSearch = 1;
    return false;
  }
  applyPosition();
  return true;
}

// Dispatches the go line that came during the last search, once it has answered.
void takePendingGo(int8_t context) {
  inputLine = std::move(pendingGoLine);
  pendingGoLine.clear();
  dispatchLine(context);
}

// Takes the next waiting line, lower-cased, and dispatches it.
void dispatchNextLine(int8_t context) {
  inputLine = base::inputReader->getLine();
  lowerCaseLine(inputLine);
  dispatchLine(context);
}

}  // namespace

void clearLine() { inputLine.clear(); }

void readBookAtFirstReady() { startBookDue = 1; }

void allocateTokens() {
  tokens.assign(size_t(TOKEN_TABLE_START), std::string());
  tokenCapacity = TOKEN_TABLE_START;
}

void freeTokens() {
  std::vector<std::string>().swap(tokens);
  tokenCapacity = tokenCount = 0;
}

void lowerCaseLine(std::string& line) {
  bool inFen = false;
  size_t start = 0;
  while ((start = line.find_first_not_of(TOKEN_SEPARATORS, start)) != std::string::npos) {
    const size_t end = std::min(line.find_first_of(TOKEN_SEPARATORS, start), line.size());
    const std::string word = line.substr(start, end - start);
    if (inFen && sameWord(word, "moves")) inFen = false;
    if (!inFen) {
      for (size_t at = start; at < end; ++at) {
        line[at] = char(std::tolower(static_cast<unsigned char>(line[at])));
      }
    }
    if (sameWord(word, "fen")) inFen = true;
    if (sameWord(word, "book_file")) return;   // a file name keeps its capitals
    start = end;
  }
}

void dispatchLine(int8_t context) {
  pollContext = context;
  if (!takePendingPosition(context)) return;
  tokenise();
  for (tokenIndex = 0; tokenIndex < tokenCount; ++tokenIndex) dispatchToken();
  finishLine();
  runAskedPerft(context);
}

// A running search reads the input through search::pollInput, since the search lies below the
// parser; this points it here as soon as the parser is part of the program.
const bool searchPollSet = [] {
  search::pollInput = [] { poll(POLL_SEARCHING); };
  return true;
}();

void poll(int8_t context) {
  pollContext = context;
  if (!takePendingPosition(context)) return;
  if (!pendingGoLine.empty()) {
    // The go is a request of its own: the lines after it are for the search it starts.
    if (context == POLL_WAITING) takePendingGo(context);
    return;
  }
  if (base::inputReader->hasLine()) {
    // A search takes every line that waits, up to one it must end for; a wait takes one line
    // at a time and stops at the first request.
    dispatchNextLine(context);
    while (context == POLL_SEARCHING && base::inputReader->hasLine() && !positionPending && pendingGoLine.empty()) {
      dispatchNextLine(context);
    }
  } else if (base::inputReader->inputEnded()) {
    // The GUI has gone: end as if it had sent quit, once the running search has been stopped
    // and has answered (whatever its limits: none may outlast the GUI), and a go ponder has
    // had its answer.
    if (context == POLL_WAITING) {
      answerPonderRequest();
      quit();
    }
    if (!search::stopReceived && !uci::benchRunning) stopCommand();
  }
}

void quit() {
  records::freeBook();
  std::free(board::gameRecord);
  board::gameRecord = nullptr;
  board::freeMoveTable();
  hash::freeHashTables();
  freeTokens();
  base::endProcess(0);
}

}  // namespace uci
