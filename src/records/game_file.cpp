#include "records/game_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <sstream>

#include "base/output.h"
#include "base/platform.h"
#include "board/state.h"
#include "records/notation.h"
#include "records/replace_file.h"

namespace records {

int16_t pgnFile = -1;
const char* pgnFileName = GAME_FILE_NAME;

namespace {

constexpr int PLIES_PER_LINE = 12;  // six full moves a line

// The tags written before PlyCount, always empty.
constexpr const char* EMPTY_TAGS[] = {"Event", "Site",  "Date",   "Round",
                                      "White", "Black", "Result", "ECO"};

// Where the numbering of a game starts: its first full-move number and whether black moves first.
struct Numbering {
  int firstMoveNumber = 1;
  bool blackFirst = false;
};

// Reads the side to move (second field) and the full-move number (sixth field) of a FEN.
Numbering numberingOf(const std::string& fen) {
  Numbering numbering;
  std::istringstream fields(fen);
  std::string placement, side, castling, enPassant, halfMoves, fullMoves;
  fields >> placement >> side >> castling >> enPassant >> halfMoves >> fullMoves;
  numbering.blackFirst = side == "b";
  const long number = std::strtol(fullMoves.c_str(), nullptr, 10);
  if (number >= 1 && number <= 9999) numbering.firstMoveNumber = int(number);
  return numbering;
}

const char* markText(uint8_t mark) {
  switch (mark) {
    case board::MARK_WHITE_MATES:
      return "# 1-0";
    case board::MARK_BLACK_MATES:
      return "# 0-1";
    case board::MARK_STALEMATE:
      return " 1/2-1/2";
    default:
      return "";
  }
}

bool carriesMove(const board::GameMoveRecord& entry) { return entry.from != 0 || entry.to != 0; }

int8_t moverLetterOn(const NotationBoard& board, int8_t from) {
  return isPlayableSquare(from) ? int8_t(std::abs(board[size_t(from)])) : 0;
}

// Appends the text of the entry's move, as played on the board, to out.
void writeEntryText(const board::GameMoveRecord& entry, const NotationBoard& board, char* out,
                    Disambiguation rule) {
  writeMoveText(entry.from, entry.to, toEnglishLetter(int8_t(entry.promo)),
                toEnglishLetter(int8_t(entry.capLetter)), entry.special,
                moverLetterOn(board, entry.from), out, board, rule);
}

constexpr int FILE_STEP = 10;   // square numbers are file * 10 + rank
constexpr int WHITE_DOUBLE_STEP_RANK = 2;
constexpr int BLACK_DOUBLE_STEP_RANK = 7;

bool isPawnOf(const NotationBoard& board, int square, int8_t colour) {
  return isPlayableSquare(square) && board[size_t(square)] == colour * N_PAWN;
}

// Whether the pawn on `from` may take a pawn on the destination file: on the square diagonally
// ahead, or en passant the pawn beside it that has just made its double step.
bool takesPawnOnFile(const NotationBoard& board, int from, int destinationFile, int8_t colour,
                     const board::GameMoveRecord* previous) {
  const int target = destinationFile * FILE_STEP + from % FILE_STEP + colour;
  if (!isPlayableSquare(target)) return false;
  if (isPawnOf(board, target, int8_t(-colour))) return true;
  const int beside = target - colour;
  const int startRank = colour > 0 ? BLACK_DOUBLE_STEP_RANK : WHITE_DOUBLE_STEP_RANK;
  return board[size_t(target)] == 0 && isPawnOf(board, beside, int8_t(-colour)) && previous != nullptr &&
         previous->to == beside && previous->from == destinationFile * FILE_STEP + startRank;
}

// A pawn taking a pawn is written with the two files, which stands for either capture when
// another pawn of the mover on the same file may take a pawn on the destination file too; the
// game file then writes it in full.
bool twoFileTextIsAmbiguous(const board::GameMoveRecord& entry, const NotationBoard& board,
                            const board::GameMoveRecord* previous) {
  if (!isPlayableSquare(entry.from) || toEnglishLetter(int8_t(entry.capLetter)) != N_PAWN ||
      std::abs(board[size_t(entry.from)]) != N_PAWN) {
    return false;
  }
  const int8_t colour = board[size_t(entry.from)] > 0 ? 1 : -1;
  const int file = entry.from / FILE_STEP;
  for (int rank = 1; rank <= 8; ++rank) {
    const int square = file * FILE_STEP + rank;
    if (square != entry.from && isPawnOf(board, square, colour) &&
        takesPawnOnFile(board, square, entry.to / FILE_STEP, colour, previous)) {
      return true;
    }
  }
  return false;
}

// The full text of a pawn capture: origin file, x, destination.
void writeFullPawnCapture(const board::GameMoveRecord& entry, char* out) {
  const char text[] = {char('a' + entry.from / FILE_STEP - 1), 'x', char('a' + entry.to / FILE_STEP - 1),
                       char('0' + entry.to % FILE_STEP), 0};
  std::strncat(out, text, MOVE_TEXT_CHARS - std::strlen(out));
}

// The notation board of the game record's plies 1..recordBoardPly, kept between calls of
// recordMoveText so that each new move costs one replay, not one per ply of the game.
NotationBoard recordBoard;
int recordBoardPly = -1;                         // -1: none yet
int8_t recordBoardStart[sizeof board::letterBoard];   // the set-up it was filled from
board::GameMoveRecord recordBoardLast{};         // the record's entry at recordBoardPly when replayed

bool sameMove(const board::GameMoveRecord& a, const board::GameMoveRecord& b) {
  return a.from == b.from && a.to == b.to && a.special == b.special && a.promo == b.promo;
}

// Whether the kept board is that of this game's record before its last ply: the record is
// rebuilt from its first ply by every position command and new game, which starts it again.
bool recordBoardFollows() {
  if (recordBoardPly < 0 || board::gamePly == 1 || recordBoardPly >= board::gamePly) return false;
  if (std::memcmp(recordBoardStart, board::letterBoard, sizeof recordBoardStart) != 0) return false;
  return recordBoardPly == 0 || sameMove(recordBoardLast, board::gameRecord[recordBoardPly]);
}

void replayEntry(NotationBoard& board, const board::GameMoveRecord& entry) {
  replayOnNotationBoard(board, entry.from, entry.to, entry.special,
                        toEnglishLetter(int8_t(entry.promo)));
}

}  // namespace

int16_t openGameFile(const char* fileName) {
  const int fd = ::open(fileName, O_WRONLY | O_CREAT | O_TRUNC, base::OWNER_READ_WRITE);
  if (fd < 0) base::error("\nErr I_007 - Fichier inexistant\n!");
  return int16_t(fd);
}

void recordMoveText() {
  if (board::gameRecord == nullptr || board::gamePly < 1) return;
  board::GameMoveRecord& last = board::gameRecord[board::gamePly];
  last.moveText[0] = 0;
  if (!recordBoardFollows()) {
    fillNotationBoard(recordBoard, board::letterBoard);
    std::memcpy(recordBoardStart, board::letterBoard, sizeof recordBoardStart);
    recordBoardPly = 0;
  }
  while (recordBoardPly < board::gamePly - 1) replayEntry(recordBoard, board::gameRecord[++recordBoardPly]);
  if (recordBoardPly > 0) recordBoardLast = board::gameRecord[recordBoardPly];
  if (carriesMove(last)) writeEntryText(last, recordBoard, last.moveText, Disambiguation::RULE_A);
}

std::string gameFileText(const board::GameMoveRecord* record, int16_t plyCount) {
  std::string text;
  for (const char* tag : EMPTY_TAGS) text += std::string("[") + tag + " \"\"]\n";
  text += "[PlyCount \"" + std::to_string(plyCount) + "\"]\n";

  // A game set up from a FEN says so, and numbers its moves from the FEN's move number.
  Numbering numbering;
  if (board::standardStart == 0) {
    text += "[SetUp \"1\"]\n[FEN \"" + board::startFen + "\"]\n";
    numbering = numberingOf(board::startFen);
  }

  NotationBoard board;
  fillNotationBoard(board, board::letterBoard);
  for (int ply = 1; ply <= plyCount; ++ply) {
    const board::GameMoveRecord& entry = record[ply];
    const int halfMove = ply + (numbering.blackFirst ? 1 : 0);  // 1 is white's first move
    if (ply == 1 || halfMove % PLIES_PER_LINE == 1) text += '\n';
    if (carriesMove(entry)) {
      const int moveNumber = numbering.firstMoveNumber + (halfMove - 1) / 2;
      if (halfMove % 2 == 1) {
        text += std::to_string(moveNumber) + ".";
      } else if (ply == 1) {
        text += std::to_string(moveNumber) + "... ";
      }
      char move[MOVE_TEXT_SIZE] = {};
      if (twoFileTextIsAmbiguous(entry, board, ply > 1 ? &record[ply - 1] : nullptr)) {
        writeFullPawnCapture(entry, move);
      } else {
        writeEntryText(entry, board, move, Disambiguation::RULE_B);
      }
      text += move;
    }
    text += markText(entry.mark);
    text += ' ';
    replayEntry(board, entry);
  }
  return text;
}

int16_t writeGameFile(int16_t fd, const char* fileName, const board::GameMoveRecord* record,
                      int16_t plyCount) {
  if (fd >= 0) ::close(fd);
  const std::string text = gameFileText(record, record == nullptr ? 0 : plyCount);
  // Not flushed to disk: the file follows every move, and a flush to a busy disk can take
  // longer than the engine's clock allows before its next move.
  const int newFd = replaceFile(fileName, text.data(), text.size(), true, false);
  if (newFd < 0) base::error("\nErr I_012 !");
  return int16_t(newFd);
}

}  // namespace records
