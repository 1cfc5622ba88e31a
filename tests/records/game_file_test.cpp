#include "records/game_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "records/records_fixture.h"
#include "records/replace_file.h"
#include "support/capture.h"

namespace {

using records_test::GameFixture;
using records_test::sq;

std::string header(int plies) {
  return "[Event \"\"]\n[Site \"\"]\n[Date \"\"]\n[Round \"\"]\n[White \"\"]\n[Black \"\"]\n"
         "[Result \"\"]\n[ECO \"\"]\n[PlyCount \"" +
         std::to_string(plies) + "\"]\n";
}

std::string moves(const GameFixture& game) {
  return records::gameFileText(game.record.data(), board::gamePly)
      .substr(header(board::gamePly).size());
}

std::string readFile(const std::string& name) {
  std::ifstream in(name, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

std::string tail(const std::string& text, const std::string& like) {
  return text.size() < like.size() ? text : text.substr(text.size() - like.size());
}

// Knights out and back: four plies that leave the position as it was.
constexpr const char* KNIGHT_SHUFFLE = "g1f3 g8f6 f3g1 f6g8 ";

TEST(GameFile, WritesTheTagsAnEmptyLineAndABlankAfterEveryMove) {
  GameFixture game;
  EXPECT_EQ(records::gameFileText(game.record.data(), 0), header(0));
  game.playLine("e2e4 e7e5 g1f3");
  EXPECT_EQ(records::gameFileText(game.record.data(), 3), header(3) + "\n1.e4 e5 2.Nf3 ");
}

TEST(GameFile, StartsANewLineEveryTwelvePlies) {
  GameFixture game;
  std::string line;
  for (int i = 0; i < 3; ++i) line += KNIGHT_SHUFFLE;
  game.playLine(line + "e2e4");
  EXPECT_EQ(moves(game), "\n1.Nf3 Nf6 2.Ng1 Ng8 3.Nf3 Nf6 4.Ng1 Ng8 5.Nf3 Nf6 6.Ng1 Ng8 \n7.e4 ");
}

TEST(GameFile, WritesResultMarksAndMovelessEntries) {
  GameFixture game;
  std::string line;
  for (int i = 0; i < 9; ++i) line += KNIGHT_SHUFFLE;
  game.playLine(line);
  game.play("d1", "h5");  // ply 37; the board need not be legal for the writer
  game.record[37].mark = board::MARK_WHITE_MATES;
  const std::string white = moves(game);
  EXPECT_EQ(tail(white, "\n19.Qh5# 1-0 "), "\n19.Qh5# 1-0 ");

  game.record[37].mark = board::MARK_STALEMATE;
  EXPECT_EQ(tail(moves(game), "\n19.Qh5 1/2-1/2 "), "\n19.Qh5 1/2-1/2 ");

  game.record[37].mark = board::MARK_BLACK_MATES;
  game.record[37].from = game.record[37].to = 0;  // an entry without a move keeps only its mark
  const std::string black = moves(game);
  EXPECT_EQ(tail(black, "Ng8 \n# 0-1 "), "Ng8 \n# 0-1 ");
}

TEST(GameFile, DisambiguatesByRuleBAndFollowsPromotedPieces) {
  GameFixture game;
  std::memset(board::letterBoard, 0, sizeof(board::letterBoard));
  board::letterBoard[sq("b1")] = int8_t(board::KNIGHT);
  board::letterBoard[sq("f3")] = int8_t(board::KNIGHT);
  board::letterBoard[sq("a1")] = int8_t(board::ROOK);
  board::letterBoard[sq("a5")] = int8_t(board::ROOK);
  board::letterBoard[sq("a6")] = int8_t(board::QUEEN);
  board::letterBoard[sq("h1")] = int8_t(board::KING);
  board::letterBoard[sq("e2")] = int8_t(-board::PAWN);
  board::letterBoard[sq("h8")] = int8_t(-board::KING);
  game.play("b1", "d2");
  game.play("e2", "e1", board::PROMOTION, board::QUEEN);
  game.play("a1", "a3");
  game.play("e1", "e6");  // the white queen on a6 reaches e6 too, but is not black
  EXPECT_EQ(moves(game), "\n1.Nbd2 e1=Q 2.R1a3 Qe6 ");
  EXPECT_STREQ(game.record[1].moveText, "Nbd2");
  EXPECT_STREQ(game.record[4].moveText, "Qe6");
}

TEST(GameFile, ASetUpGameCarriesItsFenAndItsMoveNumbers) {
  GameFixture game;
  board::standardStart = 0;
  board::startFen = "rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq e3 0 12";
  board::letterBoard[sq("e2")] = 0;
  board::letterBoard[sq("e4")] = int8_t(board::PAWN);
  std::string line = "e7e5 ";
  for (int i = 0; i < 3; ++i) line += "g1f3 b8c6 f3g1 c6b8 ";
  game.playLine(line);
  const std::string text = records::gameFileText(game.record.data(), board::gamePly);
  EXPECT_EQ(text, header(13) + "[SetUp \"1\"]\n[FEN \"" + board::startFen +
                      "\"]\n\n12... e5 13.Nf3 Nc6 14.Ng1 Nb8 15.Nf3 Nc6 16.Ng1 Nb8 17.Nf3 Nc6 "
                      "\n18.Ng1 Nb8 ");

  board::startFen = "8/8/8/8/8/8/8/K6k w - - 0 40";  // white first: numbers only
  game.record.assign(game.record.size(), {});
  board::gamePly = 0;
  std::memset(board::letterBoard, 0, sizeof(board::letterBoard));
  board::letterBoard[sq("a1")] = int8_t(board::KING);
  board::letterBoard[sq("h1")] = int8_t(-board::KING);
  game.playLine("a1a2");
  EXPECT_EQ(records::gameFileText(game.record.data(), 1).substr(header(1).size()),
            "[SetUp \"1\"]\n[FEN \"" + board::startFen + "\"]\n\n40.Ka2 ");
}

TEST(RecordMoveText, GivesAnEnPassantCaptureThePawnTakesPawnForm) {
  GameFixture game;
  game.playLine("e2e4 a7a6 e4e5 d7d5");
  game.play("e5", "d6", board::EN_PASSANT, 0, board::PAWN);
  EXPECT_STREQ(game.record[5].moveText, "ed");
  game.play("c7", "d6", 0, 0, board::PAWN);
  EXPECT_STREQ(game.record[6].moveText, "cd");
  EXPECT_EQ(moves(game), "\n1.e4 a6 2.e5 d5 3.ed cd ");
}

// Black pawns on e5 and e4 after d2-d4: e5xd4 and e4xd3 en passant both take a pawn on the d
// file, so the two-file text would stand for either; the game file writes the capture in full,
// and the move text, which the book compares, keeps its short form. A capture that only one
// pawn can make keeps the two files.
TEST(GameFile, APawnTakesPawnTextThatFitsTwoCapturesIsWrittenInFull) {
  struct Case {
    const char* from;
    const char* to;
    int8_t special;
    const char* written;
  };
  const Case cases[] = {
      {"e4", "d3", board::EN_PASSANT, "exd3"},
      {"e5", "d4", 0, "exd4"},
  };
  for (const Case& c : cases) {
    GameFixture game;
    game.playLine("g1f3 d7d5 e2e4");
    game.play("d5", "e4", 0, 0, board::PAWN);
    game.playLine("f3g1 e7e5 d2d4");
    game.play(c.from, c.to, c.special, 0, board::PAWN);
    EXPECT_EQ(moves(game), std::string("\n1.Nf3 d5 2.e4 de 3.Ng1 e5 4.d4 ") + c.written + " ") << c.written;
    EXPECT_STREQ(game.record[8].moveText, "ed");
  }
}

TEST(WriteGameFile, ReplacesTheFileAndReturnsItsDescriptor) {
  testing_support::InTempDir temp;
  GameFixture game;
  game.playLine("e2e4 e7e5");
  int16_t fd = records::openGameFile("Chess.pgn");
  ASSERT_GE(fd, 0);
  fd = records::writeGameFile(fd, "Chess.pgn", game.record.data(), board::gamePly);
  ASSERT_GE(fd, 0);
  EXPECT_EQ(readFile("Chess.pgn"), header(2) + "\n1.e4 e5 ");
  game.playLine("g1f3");
  fd = records::writeGameFile(fd, "Chess.pgn", game.record.data(), board::gamePly);
  ASSERT_GE(fd, 0);
  EXPECT_EQ(readFile("Chess.pgn"), header(3) + "\n1.e4 e5 2.Nf3 ");
  EXPECT_FALSE(std::filesystem::exists("Chess.pgn.tmp"));
  ::close(fd);
}

// The game file is rewritten after every move of the engine, when the GUI may already have sent
// the next go: a flush to a busy disk took half a second there and lost games on time. Its
// replacement by rename already survives the engine being killed, so it is not flushed.
int flushes = 0;

TEST(WriteGameFile, TheGameFileIsReplacedWithoutAFlushToDisk) {
  testing_support::InTempDir temp;
  GameFixture game;
  game.playLine("e2e4 e7e5");
  flushes = 0;
  records::flushToDisk = [](int) { return ++flushes, 0; };
  const int16_t fd = records::writeGameFile(-1, "Chess.pgn", game.record.data(), board::gamePly);
  records::flushToDisk = ::fsync;
  ASSERT_GE(fd, 0);
  EXPECT_EQ(flushes, 0);
  EXPECT_EQ(readFile("Chess.pgn"), header(2) + "\n1.e4 e5 ");
  ::close(fd);
}

TEST(WriteGameFile, AFailureBeforeTheRenameKeepsTheOldGame) {
  testing_support::InTempDir temp;
  GameFixture game;
  game.playLine("e2e4 e7e5");
  int16_t fd = records::writeGameFile(-1, "Chess.pgn", game.record.data(), board::gamePly);
  ASSERT_GE(fd, 0);
  const std::string before = readFile("Chess.pgn");

  game.playLine("g1f3");
  records::failBeforeRename = [](const char*) { return true; };
  const std::string out = testing_support::captureStdout(
      [&] { fd = records::writeGameFile(fd, "Chess.pgn", game.record.data(), board::gamePly); });
  records::failBeforeRename = nullptr;
  EXPECT_EQ(fd, -1);
  EXPECT_EQ(out, "info string Err I_012 !\n");
  EXPECT_EQ(readFile("Chess.pgn"), before);
  EXPECT_FALSE(std::filesystem::exists("Chess.pgn.tmp"));

  // The next rewrite tries again.
  fd = records::writeGameFile(fd, "Chess.pgn", game.record.data(), board::gamePly);
  EXPECT_GE(fd, 0);
  EXPECT_EQ(readFile("Chess.pgn"), header(3) + "\n1.e4 e5 2.Nf3 ");
  ::close(fd);
}

// As a GUI's user keeps it: the engine's folder links its game file into a folder of games.
TEST(WriteGameFile, TheEngineRewritesALinkedGameFileAtItsTargetWithItsMode) {
  testing_support::TempDir games;
  testing_support::EngineProcess engine;
  games.write("quillon-games.pgn", "");
  ASSERT_EQ(::chmod(games.file("quillon-games.pgn").c_str(), 0644), 0);
  std::filesystem::create_symlink(games.file("quillon-games.pgn"), engine.dir() + "/Chess.pgn");
  // A position without a legal move ends the game, and the engine writes its record.
  engine.send("uci\nisready\nposition fen 7k/6Q1/6K1/8/8/8/8/8 b - - 0 1\ngo depth 1\n");
  ASSERT_FALSE(engine.readUntil("bestmove 0000").empty());
  engine.sendLine("isready");
  ASSERT_FALSE(engine.readUntil("readyok").empty());
  EXPECT_NE(games.read("quillon-games.pgn").find("[FEN \"7k/6Q1/6K1/8/8/8/8/8 b - - 0 1\"]"), std::string::npos);
  EXPECT_TRUE(std::filesystem::is_symlink(engine.dir() + "/Chess.pgn"));
  struct stat status{};
  ASSERT_EQ(::stat(games.file("quillon-games.pgn").c_str(), &status), 0);
  EXPECT_EQ(status.st_mode & 0777, 0644u);
  engine.sendLine("quit");
  EXPECT_EQ(engine.waitExit(), 0);
}

TEST(OpenGameFile, ReportsAFileThatCannotBeCreated) {
  testing_support::InTempDir temp;
  int16_t fd = 0;
  const std::string out =
      testing_support::captureStdout([&] { fd = records::openGameFile("missing/Chess.pgn"); });
  EXPECT_EQ(fd, -1);
  EXPECT_EQ(out, "info string Err I_007 - Fichier inexistant !\n") << "one line: no stray \"!\" line";
}

}  // namespace
