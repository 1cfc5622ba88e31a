#include "shell/startup.h"


#include "base/input_reader.h"
#include "base/output.h"
#include "base/platform.h"
#include "base/random.h"
#include "board/game.h"
#include "board/init.h"
#include "board/setup.h"
#include "hash/hash.h"
#include "records/book.h"
#include "records/game_file.h"
#include "search/control.h"
#include "shell/handshake.h"
#include "uci/bench.h"
#include "uci/settings.h"
#include "uci/state.h"

namespace shell {

namespace {

constexpr int32_t START_TT_MB = 128;
constexpr int32_t START_PAWN_MB = 2;

// Takes the next line; ends the engine when input has ended with nothing left to take.
void takeLineOrQuit() {
  if (takeLine() == -1 && base::inputReader->inputEnded()) uci::quit();
}

// Dispatches every line up to the first "isready", that one included. A count asked for
// before it reads the input while it runs and may be the one to answer it.
void dispatchUntilReady() {
  do {
    base::sleepMilliseconds(1);
    takeLineOrQuit();
    uci::dispatchLine(uci::POLL_WAITING);
  } while (!uci::readyAnswered);
}

// The per-game defaults: who plays, the game file's name, white to move from the standard
// start (both clocks have their start value since giveStartValues).
void setPerGameDefaults() {
  board::gameMode = board::MODE_COMMANDS;
  records::pgnFileName = records::GAME_FILE_NAME;
  board::standardStart = 1;
  board::sideToMove = board::WHITE;
}

void giveSettingsStartValues() {
  search::resetControl();
  records::resetBookPlay();
  uci::giveStartValues();
  records::ownBookOption = records::ownBookActive = 1;
  search::levelMax = search::DEFAULT_LEVEL_MAX;
  board::gameRecordCapacity = board::GAME_RECORD_START_CAPACITY;
}

// Start-up steps 7 to 11, 13, 14 and 16: everything a game needs before its position.
void prepareGame() {
  // 7-11. Tables.
  buildTables();
  // 13. Random generator.
  search::timeNow = base::clock();
  base::seedRandom(uint32_t(search::timeNow));
  // 14, 16. Per-game defaults and depthAverage.
  setPerGameDefaults();
  uci::setStartDepthAverage();
}

}  // namespace

void initialiseForBench() {
  hash::sizeHashTables(uci::BENCH_HASH_MB, START_PAWN_MB);
  giveSettingsStartValues();
  records::ownBookOption = records::ownBookActive = 0;
  prepareGame();
  board::installStandardPosition();
  board::setupPosition();
}

void buildTables() {
  // 7-8, 10. Direction tables, the search's ply tables, the move table, piece-square tables
  // and square records.
  board::initBoardTables();
  search::initSearchTables();
  // 9. Game record.
  if (board::gameRecord == nullptr) board::allocateGameRecord();
  // 11. Token table.
  uci::allocateTokens();
}

// Every table a command can reach is built before the first command is dispatched, so that
// lines arriving before "isready" are safe; the standard position is set up before them too,
// so that a position they bring is not replaced. The book is loaded by the first isready, as the
// Ownbook option among them decides. The steps keep their numbers.
void initialise() {
  // 1. Hash tables.
  hash::sizeHashTables(START_TT_MB, START_PAWN_MB);
  // 2. Settings.
  giveSettingsStartValues();
  // 3-5. Log, first line, handshake.
  base::openLog();
  waitForFirstLine();
  sendHandshake();
  // 7-11, 13-14, 16. Tables, random generator, per-game defaults.
  prepareGame();
  // 17. Game file.
  records::pgnFile = records::openGameFile(records::pgnFileName);
  // 18-19. Standard position.
  board::installStandardPosition();
  board::setupPosition();
  // 6, 12. Commands up to and including "isready", which reads the book before its answer.
  uci::readBookAtFirstReady();
  dispatchUntilReady();
  // 15. The three empty lines are not sent: a client that takes the last line it received for
  // the answer to its isready would miss the readyok before them.
}

}  // namespace shell
