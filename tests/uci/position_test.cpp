// The position command: the game rebuilt from startpos or a FEN and a list of moves, each move
// checked before it is made.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "board/board_support.h"
#include "board/fen.h"
#include "board/game.h"
#include "board/make_move.h"
#include "board/perft.h"
#include "board/refresh.h"
#include "board/setup.h"
#include "eval/evaluate.h"
#include "records/book.h"
#include "records/game_file.h"
#include "search/clock.h"
#include "search/state.h"
#include "shell/startup.h"
#include "support/capture.h"
#include "support/engine_process.h"
#include "uci/settings.h"
#include "uci/state.h"

using testing_support::captureStdout;

namespace {

// Compared byte for byte with what positionFen writes. The last test also cuts it after 53
// characters, just before the two counters, so changing its layout means changing that cut.
constexpr const char* START_FEN = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1";

// The position, game record, book flags and clocks are globals that outlive a test, so every case
// has to start from SetUp. The tests that loop over a table call SetUp again for each entry.
class Position : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { shell::buildTables(); }
  void SetUp() override {
    uci::giveStartValues();
    uci::goReceived = 0;
    // Both book flags start on, so a 0 found after a command was put there by the command.
    records::ownBookOption = records::ownBookActive = 1;
    board::installStandardPosition();
    board::setupPosition();
    // Cleared last, so that a 1 seen later can only come from the line dispatched.
    board::newPosition = 0;
  }
  // Dispatches a line as poll does and returns what it wrote.
  static std::string dispatch(const std::string& line) {
    // An accepted position command writes nothing, so tests compare the returned text with "" to
    // show that no move or FEN was refused.
    return captureStdout([&] {
      uci::inputLine = line;
      // Poll's lower-casing is repeated here because dispatchLine is called directly. The FEN
      // cases rely on this step keeping the case of the piece letters, since case alone tells
      // white from black.
      uci::lowerCaseLine(uci::inputLine);
      uci::dispatchLine(uci::POLL_WAITING);
    });
  }
  testing_support::InTempDir here;   // messages also go to the log
};

TEST_F(Position, StartposWithMovesRebuildsTheGame) {
  EXPECT_EQ(dispatch("position startpos moves e2e4 e7e5 g1f3"), "");
  EXPECT_EQ(board::positionFen(), "rnbqkbnr/pppp1ppp/8/4p3/4P3/5N2/PPPP1PPP/RNBQKB1R b KQkq - 1 2");
  EXPECT_EQ(board::gamePly, 3);
  EXPECT_EQ(board::newPosition, 1);
  // The record is indexed by ply from 1, so entry 3 is the third half-move, which is white's
  // second move: moveNumber 2, colour 1.
  const board::GameMoveRecord& knight = board::gameRecord[3];
  EXPECT_EQ(knight.ply, 3);
  EXPECT_EQ(knight.moveNumber, 2);
  EXPECT_EQ(knight.colour, 1);
  // A square is ten times the file number plus the rank: g1 is 7 * 10 + 1 = 71 and f3 is 6 * 10 +
  // 3 = 63.
  EXPECT_EQ(knight.from, 71);
  EXPECT_EQ(knight.to, 63);
  EXPECT_EQ(knight.mover, 12) << "the g1 knight's slot";
  EXPECT_EQ(knight.capSlot, board::NO_SLOT);
  EXPECT_EQ(board::gameRecord[2].colour, 2);
  EXPECT_EQ(board::historyBase, 2) << "e7e5 was the last pawn move";
  EXPECT_EQ(board::plyRecords[0].lastIrreversiblePly, 2);
  // The repetition history counts from historyBase, not from the start of the game. With the base
  // at ply 2, the knight move of ply 3 is entry 3 - 2 = 1, and the end mark follows in entry 2.
  const board::RepetitionEntry& entry = board::gameHistory[1];
  EXPECT_EQ(entry.from, 71);
  EXPECT_EQ(entry.to, 63);
  EXPECT_EQ(entry.letter, board::KNIGHT);
  EXPECT_EQ(entry.sign, 1);
  EXPECT_EQ(board::gameHistory[2].to, board::HISTORY_END);

  // Sent without a SetUp in between, so the three plies of the first command must be undone by the
  // command itself.
  dispatch("position startpos");
  EXPECT_EQ(board::positionFen(), START_FEN) << "every command starts again from its start";
  EXPECT_EQ(board::gamePly, 0);
}

TEST_F(Position, TheGamePositionIsScoredAndCopiedForTheSearch) {
  search::lastScore = search::referenceScore = 0;
  // A value the command would not produce, so the 0 expected below proves a reset and not a
  // leftover.
  eval::expectedMaterialGain = 777;
  dispatch("position startpos moves e2e4 d7d5 e4d5");
  const int32_t score = eval::evaluate(0);
  // The scores were zeroed before the command, so the two comparisons below mean something only if
  // the true score is not zero.
  EXPECT_NE(score, 0);
  EXPECT_EQ(search::referenceScore, score);
  EXPECT_EQ(search::lastScore, score);
  // White is a pawn up after e4d5. E_materiel counts from white's side and is positive, while
  // plyMaterial counts from the side to move, here black, and so is negative.
  EXPECT_EQ(board::plyRecords[0].E_materiel, board::PAWN_VALUE);
  EXPECT_EQ(search::plyMaterial[0], -board::PAWN_VALUE) << "from black's side, to move";
  EXPECT_EQ(search::plyMaterial[1], -board::PAWN_VALUE);
  EXPECT_EQ(eval::expectedMaterialGain, 0);
  EXPECT_EQ(std::memcmp(&board::plyRecords[1], &board::plyRecords[0], sizeof(board::PlyRecord)), 0);
}

TEST_F(Position, SpecialMovesAreRecognisedFromTheBoard) {
  // The move text gives only squares and perhaps a promotion letter, so the rest must come from
  // the board. In d4e3 the target square is empty, yet capLetter is a pawn, because the e4 pawn is
  // the one taken. A 0 in promo or capLetter means none.
  struct Case {
    const char* line;
    int ply;
    int8_t special;
    uint8_t promo;
    uint8_t capLetter;
    const char* fen;
  };
  const Case cases[] = {
      {"position fen 8/4P2k/8/8/8/8/8/4K3 w - - 0 1 moves e7e8q", 1, board::PROMOTION, board::QUEEN, 0,
       "4Q3/7k/8/8/8/8/8/4K3 b - - 0 1"},
      {"position fen 3r3k/4P3/8/8/8/8/8/4K3 w - - 0 1 moves e7d8n", 1, board::PROMOTION, board::KNIGHT, board::ROOK,
       "3N3k/8/8/8/8/8/8/4K3 b - - 0 1"},
      {"position startpos moves a2a3 d7d5 a3a4 d5d4 e2e4 d4e3", 6, board::EN_PASSANT, 0, board::PAWN,
       "rnbqkbnr/ppp1pppp/8/8/P7/4p3/1PPP1PPP/RNBQKBNR w KQkq - 0 4"},
      {"position startpos moves e2e4 e7e5 g1f3 b8c6 f1c4 f8c5 e1g1", 7, board::CASTLE_WHITE_KING, 0, 0,
       "r1bqk1nr/pppp1ppp/2n5/2b1p3/2B1P3/5N2/PPPP1PPP/RNBQ1RK1 b kq - 5 4"},
      {"position fen r3k3/8/8/8/8/8/8/4K3 b q - 0 1 moves e8c8", 1, board::CASTLE_BLACK_QUEEN, 0, 0,
       "2kr4/8/8/8/8/8/8/4K3 w - - 1 2"},
  };
  for (const Case& c : cases) {
    SetUp();
    EXPECT_EQ(dispatch(c.line), "") << c.line;
    // Stops the test here on a wrong ply, since the next line uses it as an index into the record.
    ASSERT_EQ(board::gamePly, c.ply) << c.line;
    const board::GameMoveRecord& last = board::gameRecord[c.ply];
    EXPECT_EQ(last.special, c.special) << c.line;
    EXPECT_EQ(last.promo, c.promo) << c.line;
    EXPECT_EQ(last.capLetter, c.capLetter) << c.line;
    EXPECT_EQ(board::positionFen(), c.fen) << c.line;
  }
}

TEST_F(Position, TheFirstBadMoveTokenEndsTheListAndIsNamed) {
  struct Case {
    std::string line;
    const char* token;
    int place;
    const char* fen;   // the position at the last legal move
  };
  // The FEN names e3 after the double step even though no black pawn can capture there.
  const char* afterE4 = "rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq e3 0 1";
  const std::string pawnOnE7 = "position fen 8/4P2k/8/8/8/8/8/4K3 w - - 0 1 moves ";
  const char* pawnFen = "8/4P2k/8/8/8/8/8/4K3 w - - 0 1";
  const Case cases[] = {
      {"position startpos moves e2e5", "e2e5", 1, START_FEN},                 // not legal
      {"position startpos moves e2e4 e7", "e7", 2, afterE4},                 // too short
      {"position startpos moves e2e4 e7e5e", "e7e5e", 2, afterE4},           // unknown letter
      {"position startpos moves e2e4 i7i5", "i7i5", 2, afterE4},             // no such square
      {"position startpos moves e2e4 e7e9", "e7e9", 2, afterE4},
      {"position startpos moves e2e4 e2e4", "e2e4", 2, afterE4},             // nothing on e2
      {"position startpos moves e2e4 d2d4", "d2d4", 2, afterE4},             // not the side to move
      {"position startpos moves e2e4q", "e2e4q", 1, START_FEN},              // does not promote
      {"position startpos moves e1g1 e2e4", "e1g1", 1, START_FEN},           // castling through pieces
      {pawnOnE7 + "e7e8", "e7e8", 1, pawnFen},                               // promotion letter missing
      {pawnOnE7 + "e7e8k", "e7e8k", 1, pawnFen},                             // no such promotion
  };
  for (const Case& c : cases) {
    SetUp();
    // The place in the message counts moves from 1, so a bad token at place 2 leaves one move
    // played and gamePly at 1.
    const std::string expected =
        "info string Coup illegal ou mal forme : " + std::string(c.token) + " (coup " + std::to_string(c.place) + ")\n";
    // The added g1f3 would be legal in the start position, so an unchanged FEN there shows that
    // the list ends at the bad token instead of skipping it. The go that follows must still be
    // read.
    EXPECT_EQ(dispatch(c.line + " g1f3 go wtime 5000"), expected) << c.line;
    EXPECT_EQ(board::positionFen(), c.fen) << c.line;
    EXPECT_EQ(board::gamePly, c.place - 1) << c.line;
    EXPECT_EQ(board::newPosition, 1) << "the legal moves stand: " << c.line;
    // The wtime of 5000 milliseconds is stored in seconds.
    EXPECT_EQ(search::clockTime[board::WHITE], 5) << "the rest of the line stands: " << c.line;
  }
}

TEST_F(Position, ARefusedFenChangesNothing) {
  dispatch("position startpos moves e2e4");
  const std::string before = board::positionFen();
  // Three ways to fail: too few ranks, nothing after "fen", and "moves" where the FEN should be.
  // Each one must leave the e2e4 game in place, so the same comparison serves all three.
  for (const char* line : {"position fen rnbqkbnr/ppp/8 w - - 0 1 moves e7e5", "position fen", "position fen moves e7e5"}) {
    // The accepted command above, or an earlier pass, may have left this set.
    board::newPosition = 0;
    const std::string output = dispatch(line);
    // The literal is split after \xE9 because the next letter, e, is also a hex digit and would be
    // read as part of the escape. Only the start of the message is compared.
    EXPECT_EQ(output.rfind("info string FEN refus\xE9""e : ", 0), 0u) << line << ": " << output;
    EXPECT_EQ(board::positionFen(), before) << line;
    EXPECT_EQ(board::gamePly, 1) << line;
    EXPECT_EQ(board::newPosition, 0) << line;
  }
}

// More reversible plies than the repetition history holds: the history is bounded, the game
// record is not.
TEST_F(Position, ReversiblePliesBeyondTheHistoryAreAllPlayed) {
  std::string line = "position fen 7k/8/8/8/8/8/8/K7 w - - 100 1 moves";
  // Each round takes four plies and brings both kings home, so 15 rounds make 60 plies. The FEN's
  // half-move clock goes from 100 to 160 and its move number from 1 to 31.
  for (int i = 0; i < 15; ++i) line += " a1b1 h8g8 b1a1 g8h8";
  EXPECT_EQ(dispatch(line), "");
  EXPECT_EQ(board::gamePly, 60);
  EXPECT_EQ(board::positionFen(), "7k/8/8/8/8/8/8/K7 w - - 160 31");
  EXPECT_EQ(board::gameRecord[60].moveNumber, 30);
  EXPECT_EQ(board::gameRecord[60].colour, 2);
}

// A game of the given length from the standard position, played by legal moves chosen by a
// fixed generator, never into a position without a legal move; returns its moves and leaves
// the board at its end.
std::vector<std::string> randomGame(int plies, uint32_t seed) {
  // Replaces the board the fixture set up, so callers run SetUp again before they dispatch a line.
  board_test::setUpStandard();
  std::vector<std::string> moves;
  while (int(moves.size()) < plies) {
    std::vector<std::string> candidates = board_test::legalMoveTexts();
    std::string chosen;
    // Draws candidates without repeats: the one picked is swapped to the end of the range still
    // open, and the range then shrinks by one. If every candidate fails, chosen stays empty.
    for (size_t left = candidates.size(); left > 0 && chosen.empty(); --left) {
      seed = seed * 1103515245u + 12345u;
      // The upper bits are used because the low bits of such a generator repeat after short
      // cycles.
      const size_t pick = (seed >> 16) % left;
      std::swap(candidates[pick], candidates[left - 1]);
      board_test::SearchLine line;
      // The move is tried on a SearchLine that goes out of scope before the move is played for
      // real. A reply must exist, which rules out mate and stalemate.
      if (line.play(candidates[left - 1]) && !line.legalMoves().empty()) chosen = candidates[left - 1];
    }
    // Ends the game early, so the result can be shorter than plies. The thousand-ply tests check
    // the size for that reason.
    if (chosen.empty() || !board_test::playGameMove(chosen)) break;
    moves.push_back(chosen);
  }
  return moves;
}

std::string joined(const std::vector<std::string>& moves) {
  std::string text;
  for (const std::string& move : moves) text += " " + move;
  return text;
}

TEST_F(Position, AThousandPlyGameIsAppliedWhole) {
  const std::vector<std::string> moves = randomGame(1000, 7);
  ASSERT_EQ(moves.size(), 1000u);
  const std::string endFen = board::positionFen();
  const std::string line = "position startpos moves" + joined(moves);
  // Each move takes at least five characters with its space, so the line has over 5000.
  ASSERT_GT(line.size(), 4000u);

  SetUp();
  EXPECT_EQ(dispatch(line), "");
  EXPECT_EQ(board::gamePly, 1000);
  EXPECT_EQ(board::positionFen(), endFen);
  EXPECT_GE(board::gameRecordCapacity, 1000);
  for (int ply : {1, 500, 501, 1000}) {
    const board::GameMoveRecord& entry = board::gameRecord[ply];
    EXPECT_EQ(entry.ply, ply);
    // The list counts from 0 and the record from 1. Only the first four characters are compared,
    // which leaves out a promotion letter.
    EXPECT_EQ(board::squareText(entry.from) + board::squareText(entry.to), moves[size_t(ply - 1)].substr(0, 4));
  }
}

TEST_F(Position, TheBookIsLeftAtPlyFiftyAndAfterAFen) {
  struct Case {
    std::string line;
    uint8_t bookActive;
  };
  // Seed 3 gives the same game both times, so the 49-ply and 50-ply lines differ by one last move
  // and fix the limit exactly. Building this table moves the board, so SetUp must come after it,
  // inside the loop.
  const Case cases[] = {
      {"position startpos moves e2e4", 1},
      {"position startpos moves" + joined(randomGame(49, 3)), 1},
      {"position startpos moves" + joined(randomGame(50, 3)), 0},
      {"position fen 4k3/8/8/8/8/8/8/4K2R w K - 0 1", 0},
  };
  for (const Case& c : cases) {
    SetUp();
    // Set above the length of the short games: after e2e4 the mark must drop from 10 to at most 1,
    // and after the FEN to 0.
    records::bookPly = 10;
    dispatch(c.line);
    EXPECT_EQ(records::ownBookActive, c.bookActive) << c.line;
    EXPECT_LE(records::bookPly, board::gamePly) << "the book's ply mark is lowered to the game's";
  }
}

// A book left during one game is consulted again in the next game, but not later in the same one.
TEST_F(Position, ANewGameTurnsTheLeftBookBackOn) {
  dispatch("position startpos moves e2e4 e7e5 g1f3 b8c6");
  records::ownBookActive = 0;   // the probe found nothing here
  // Extends the earlier move list, which is what makes it the same game. The d2d4 line below does
  // not continue it.
  dispatch("position startpos moves e2e4 e7e5 g1f3 b8c6 f1b5 a7a6");
  EXPECT_EQ(records::ownBookActive, 0) << "the same game goes on without the book";
  dispatch("position startpos moves d2d4");
  EXPECT_EQ(records::ownBookActive, 1) << "a new game starts with the book on";
  dispatch("position fen 4k3/8/8/8/8/8/8/4K2R w K - 0 1");
  dispatch("position startpos moves e2e4");
  EXPECT_EQ(records::ownBookActive, 1) << "a standard game after a FEN is a new game, whatever its length";
}

TEST_F(Position, APositionWithASearchRequestPendingRewritesTheGameFile) {
  dispatch("position startpos moves e2e4 e7e5 g1f3");
  EXPECT_STREQ(board::gameRecord[3].moveText, "Nf3");
  // Without a pending go the moves are recorded but no file is written, so the file read below
  // comes from the second command.
  EXPECT_FALSE(std::filesystem::exists(here.dir().file(records::pgnFileName)));
  uci::goReceived = 1;
  dispatch("position startpos moves e2e4 e7e5 g1f3");
  const std::string game = here.dir().read(records::pgnFileName);
  // The expected ending is 15 characters long, counting the line break and the final space.
  EXPECT_EQ(game.substr(game.size() - 15), "\n1.e4 e5 2.Nf3 ") << game;
}

// The same game through the engine, given before the first "isready", counted by go perft.
TEST_F(Position, AThousandPlyLineReachesTheEngineWhole) {
  const std::vector<std::string> moves = randomGame(1000, 11);
  ASSERT_EQ(moves.size(), 1000u);
  // Counted in this process while the board still stands at the end of the random game, then
  // compared with the count from the separate engine process.
  const std::string nodes = "Nodes searched: " + std::to_string(board::perft(2));

  testing_support::EngineProcess engine;
  engine.sendLine("uci");
  ASSERT_FALSE(engine.readUntil("uciok").empty());
  engine.sendLine("position startpos moves" + joined(moves));
  engine.sendLine("go perft 2");
  engine.sendLine("isready");
  EXPECT_FALSE(engine.readUntil(nodes).empty()) << "expected " << nodes;
  EXPECT_FALSE(engine.readUntil("readyok").empty());
  engine.sendLine("quit");
  EXPECT_EQ(engine.waitExit(), 0);
}

// A position line costs time in proportion to its length: 30,000 plies of knights going out and
// back (the token table holds at most 32,767 words) are applied in a fraction of a second, not
// the seconds a cost per move that grows with the game would take.
TEST_F(Position, AThirtyThousandPlyLineIsAppliedAtOnce) {
  const char* const cycle[] = {"g1f3", "g8f6", "f3g1", "f6g8"};
  std::string line = "position startpos moves";
  // Four plies restore the start position and 30000 is a multiple of 4, so the game ends there.
  // With the three leading words the line has 30003 words, under the table's limit.
  for (int ply = 0; ply < 30000; ++ply) line += std::string(" ") + cycle[ply % 4];
  testing_support::EngineProcess engine;
  engine.sendLine("uci");
  engine.sendLine("isready");
  // Waits until the engine is up, so its start-up time does not count against the one second
  // allowed below.
  ASSERT_FALSE(engine.readUntil("readyok").empty());
  engine.sendLine(line);
  // Prints the position before the closing readyok, so one read both checks the result and times
  // the whole line.
  engine.sendLine("d");
  engine.sendLine("isready");
  const std::vector<std::string> lines = engine.readUntil("readyok", 1.0);
  ASSERT_FALSE(lines.empty()) << "readyok within a second";
  // The start position again, every ply counted.
  EXPECT_NE(std::find(lines.begin(), lines.end(), "Fen: " + std::string(START_FEN, 53) + "30000 15001"), lines.end());
  engine.sendLine("quit");
  EXPECT_EQ(engine.waitExit(), 0);
}

}  // namespace
