// Exchange evaluation, the loss test, the threat evaluations, the threat-parry test and the check
// tests, on positions whose answer can be worked out by hand, and the exchange evaluation
// against an exact minimax of the same captures on random positions.
#include "search/tactics.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "board/attacks.h"
#include "board/game.h"
#include "board/legal_moves.h"
#include "board/play.h"
#include "board/setup.h"
#include "board/squares.h"
#include "eval/evaluate.h"
#include "search/search_support.h"
#include "search/state.h"
#include "support/capture.h"

namespace {

using search_test::SearchTest;

// Sets up the FEN; the ply-0 discovered-check candidate is cleared first, as no set-up step
// clears it and a full refresh only writes it when it finds one.
void setUpFen(const std::string& fen) {
  board::discoverPiece[0] = board::NO_SLOT;
  bool taken = false;
  testing_support::captureStdout([&] { taken = board::setupFromFen(fen.c_str()); });
  ASSERT_TRUE(taken) << fen;
}

// Returns the very record that findLegal points to, not a copy. A move that is not legal fails the
// test and yields a shared zeroed record, so the caller can go on without a null pointer.
board::MoveRecord& legalMove(const std::string& text) {
  board::MoveEntry entry{};
  EXPECT_TRUE(search_test::findLegal(text, board::lastGameMove, entry)) << text;
  static board::MoveRecord none{};
  return entry.move == nullptr ? none : *entry.move;
}

// Both results are seen from the side that moves. In these cases a pawn counts 10000, a knight
// 32000, a rook 50000 and a queen 95000, so a queen that takes a pawn and is retaken gives 10000 -
// 95000 = -85000, with result -1.
struct ExchangeCase {
  const char* what;
  const char* fen;
  const char* move;
  int8_t result;
  int32_t value;
};

TEST_F(SearchTest, ExchangeEvaluationGivesTheValueOfTheBestExchange) {
  const ExchangeCase cases[] = {
      {"pawn takes a defended knight", "4k3/8/4p3/3n4/4P3/8/8/4K3 w - - 0 1", "e4d5", 1, 22000},
      {"queen takes a pawn defended by a pawn", "4k3/8/2p5/3p4/8/8/8/3QK3 w - - 0 1", "d1d5", -1, -85000},
      {"rook takes an undefended knight", "4k3/8/8/3n4/8/8/8/3RK3 w - - 0 1", "d1d5", 1, 32000},
      {"rook takes a knight defended by a pawn", "4k3/8/4p3/3n4/8/8/8/3R2K1 w - - 0 1", "d1d5", -1, -18000},
      {"the defender is pinned along its file", "4k3/8/4p3/3n4/8/8/8/3RR1K1 w - - 0 1", "d1d5", 1, 32000},
      {"rook x-rays behind the rook that takes", "3rk3/8/8/3n4/8/8/3R4/3RK3 w - - 0 1", "d2d5", 1, 32000},
      {"queen x-rays behind the rook that takes", "3rk3/8/8/3n4/8/8/3R4/3QK3 w - - 0 1", "d2d5", 1, 32000},
      {"the defender's rook x-rays behind its rook", "3rk3/3r4/8/3n4/8/8/3R4/3RK3 w - - 0 1", "d2d5", -1, -18000},
      {"a bishop pinned on the diagonal retakes along it", "7k/8/3p4/4q3/8/2B2N2/8/K7 w - - 0 1", "f3e5", 1,
       73000},
      {"a bishop pinned along its file never retakes", "2r4k/8/3p4/4q3/8/2B2N2/8/2K5 w - - 0 1", "f3e5", 1,
       63000},
      {"bishop offered to rook and queen, defended by a pawn", "q2r3k/8/8/8/4P3/1B6/8/4K3 w - - 0 1", "b3d5", 0,
       0},
      {"the king retakes an undefended pawn's attacker", "8/8/4k3/3p4/8/8/8/3RK3 w - - 0 1", "d1d5", -1,
       -40000},
      {"the king may not retake a defended piece", "8/8/4k3/3p4/4P3/8/8/3RK3 w - - 0 1", "d1d5", 1, 10000},
      {"quiet promotion to a queen", "7k/P7/8/8/8/8/8/K7 w - - 0 1", "a7a8q", 1, 85000},
      {"promotion onto a guarded square", "1r5k/P7/8/8/8/8/8/K7 w - - 0 1", "a7a8q", -1, -10000},
      {"under-promotion onto a guarded square", "1r5k/P7/8/8/8/8/8/K7 w - - 0 1", "a7a8n", -1, -10000},
      {"under-promotion to a free square", "7k/P7/8/8/8/8/8/K7 w - - 0 1", "a7a8n", 1, 22000},
      {"en passant takes a pawn", "4k3/8/8/3pP3/8/8/8/4K3 w - d6 0 1", "e5d6", 1, 10000},
      {"quiet move onto a square a pawn attacks", "4k3/8/8/8/3p4/8/8/1N2K3 w - - 0 1", "b1c3", -1, -32000},
      {"queens traded, seen from black", "4k3/8/8/3q4/8/8/3Q4/3RK3 b - - 0 1", "d5d2", 0, 0},
  };
  for (const ExchangeCase& c : cases) {
    setUpFen(c.fen);
    EXPECT_EQ(search::exchangeEval(legalMove(c.move)), c.result) << c.what;
    // exchangeValue is a global left by exchangeEval, so it is read before exchangeVerdict runs.
    EXPECT_EQ(search::exchangeValue, c.value) << c.what;
    EXPECT_EQ(search::exchangeVerdict(legalMove(c.move)), c.result) << c.what;
  }
}

// --- The exchange against an exact minimax on random positions ---

// A plain re-walk of the captures on the target: each side in turn takes with its cheapest piece
// that sees the target along a free line (pinned pieces only along their pin, pawns and kings at
// one step, the first found winning a tie), then every side stops where stopping is better.
class ExactExchange {
 public:
  // Lists the values of the pieces that stand on the target in turn, then folds the list from its
  // end. When a rook takes a knight guarded by a pawn, first is 32000 and onTarget is {50000,
  // 10000}; the retaking pawn wins 50000, so the result is 32000 - 50000 = -18000. The move must
  // not have been played yet, as the mover is read from its from-square.
  explicit ExactExchange(const board::MoveRecord& move) : target(move.to) {
    for (int s = 0; s < board::BOARD_SQUARES; ++s) gone[s] = false;
    // Taking the mover off its square opens the line behind it, so a rook or queen doubled there
    // joins the exchange.
    gone[move.from] = true;
    const int8_t colour = board::board[move.from].colour;
    // Colours are +1 and -1, and neighbouring ranks differ by 1 in the square number, so this is
    // the square of the pawn taken in passing, just behind the target.
    if (move.special == board::EN_PASSANT) gone[move.to - colour] = true;
    int32_t first = move.special == board::EN_PASSANT ? board::PAWN_VALUE
                    : (move.capLetter != 0 || move.special == board::PROMOTION) ? move.gain
                                                                                 : 0;
    // A promoted piece is at stake with its new value, not as a pawn.
    std::vector<int32_t> onTarget{move.promo != 0 ? valueOf(move.promo) : board::board[move.from].value};
    // The sides alternate until one has no attacker left. Zero is the end mark, so every piece,
    // kings included, needs a value above 0. Nothing here stops a king from taking on a guarded
    // square; the fold rejects that capture as long as the king is worth more than what it takes.
    for (int8_t side = int8_t(-colour);; side = int8_t(-side)) {
      const int32_t taker = takeCheapest(side);
      if (taker == 0) break;
      onTarget.push_back(taker);
    }
    // gain[k]: what the side making capture k wins from there on when it may stop.
    int32_t later = 0;
    // The maximum with 0 lets a side decline a capture; the move itself is not optional, so result
    // may be negative. When a rook takes a knight and three more rooks follow, onTarget holds
    // 50000 four times, later runs 50000, 0, 50000, and the result is 32000 - 50000 = -18000. With
    // no retaker the list has one entry, the loop is skipped and first stands.
    for (size_t k = onTarget.size() - 1; k >= 1; --k) later = std::max(0, onTarget[k - 1] - later);
    result = first - later;
  }
  int32_t value() const { return result; }

 private:
  static int32_t valueOf(uint8_t letter) {
    switch (letter) {
      case board::KNIGHT: return board::KNIGHT_VALUE;
      case board::BISHOP: return board::BISHOP_VALUE;
      case board::ROOK: return board::ROOK_VALUE;
      default: return board::QUEEN_VALUE;
    }
  }

  // The offset runs from the target out to the piece, so a pawn's capture directions appear with
  // their signs reversed. Pins come from the current ply record and stay as they were before the
  // exchange, whatever pieces leave the board during the walk.
  bool sees(int square, int offset, bool jump, int steps) const {
    const board::SquareRecord& at = board::board[square];
    const int pin = board::plyRecords[board::searchPly].pinDir[at.slot];
    const int line = std::abs(offset);
    // A pin direction has no sign, hence the comparison with the absolute offset. A pinned knight
    // is refused outright, since no jump stays on the pin line.
    if (pin != 0 && (pin != line || at.occupant == board::KNIGHT)) return false;
    switch (at.occupant) {
      case board::KNIGHT: return jump;
      case board::PAWN: return !jump && steps == 1 && (offset == -11 * at.colour || offset == 9 * at.colour);
      case board::BISHOP: return !jump && (line == 9 || line == 11);
      case board::ROOK: return !jump && (line == 1 || line == 10);
      case board::QUEEN: return !jump;
      default: return !jump && steps == 1;
    }
  }

  // Removes the side's cheapest attacker and returns its value; 0 when it has none.
  int32_t takeCheapest(int8_t colour) {
    // The first eight entries are knight jumps and the rest are sliding directions, an order that
    // r < 8 relies on. Steps of 1 and 10 follow files and ranks, 9 and 11 the diagonals. The order
    // also settles ties, as a later piece must be strictly cheaper to replace the best.
    constexpr int OFFSETS[16] = {12, 21, 19, 8, -12, -21, -19, -8, 1, -1, 11, -11, 10, -10, 9, -9};
    int best = -1;
    int32_t bestValue = 0;
    for (int r = 0; r < 16; ++r) {
      const bool jump = r < 8;
      for (int steps = 1, s = target + OFFSETS[r];; ++steps, s += OFFSETS[r]) {
        if (!board::isPlayable(s)) break;
        const board::SquareRecord& at = board::board[s];
        // A piece that has left counts as an empty square, so the ray looks through it to a slider
        // behind. A jump has no second step and ends here.
        if (at.occupant == 0 || gone[s]) {
          if (jump) break;
          continue;
        }
        if (at.colour == colour && sees(s, OFFSETS[r], jump, steps) && (best < 0 || at.value < bestValue)) {
          best = s;
          bestValue = at.value;
        }
        // The first piece still standing blocks the ray, even one that cannot capture on the
        // target.
        break;
      }
    }
    if (best >= 0) gone[best] = true;
    return bestValue;
  }

  int8_t target;
  // Marks the squares whose piece has left during the walk, so the engine's own board is never
  // written.
  bool gone[board::BOARD_SQUARES];
  int32_t result = 0;
};

// A random legal position with pieces crowded round the centre, where exchanges are long.
std::string randomCrowdedFen(std::mt19937& random) {
  // Pawns are three letters in seven for each colour. The draw below uses indices 0 to 13, which
  // must follow the length of this string.
  const char pieces[] = "PPPNBRQpppnbrq";
  char squares[8][8];
  for (auto& rank : squares) std::fill(rank, rank + 8, '.');
  // Draws again until the square is free. This ends because even the smallest area, the 24 squares
  // open to pawns, is larger than the 16 pieces placed at most.
  const auto place = [&](char piece, int fileLow, int fileHigh, int rankLow, int rankHigh) {
    for (;;) {
      const int file = std::uniform_int_distribution<int>(fileLow, fileHigh)(random);
      const int rank = std::uniform_int_distribution<int>(rankLow, rankHigh)(random);
      if (squares[rank][file] != '.') continue;
      squares[rank][file] = piece;
      return;
    }
  };
  // The kings may land anywhere, even in check; the test drops such positions.
  place('K', 0, 7, 0, 7);
  place('k', 0, 7, 0, 7);
  const int count = std::uniform_int_distribution<int>(6, 14)(random);
  for (int i = 0; i < count; ++i) {
    const char piece = pieces[std::uniform_int_distribution<int>(0, 13)(random)];
    const bool pawn = piece == 'P' || piece == 'p';
    place(piece, 1, 6, pawn ? 2 : 1, pawn ? 5 : 6);
  }
  std::string fen;
  for (int rank = 7; rank >= 0; --rank) {
    // FEN writes a run of empty squares as one digit, at most 8, so the count is flushed before
    // each piece and again at the end of the rank.
    int empty = 0;
    for (int file = 0; file < 8; ++file) {
      if (squares[rank][file] == '.') {
        ++empty;
        continue;
      }
      if (empty > 0) fen += char('0' + empty);
      empty = 0;
      fen += squares[rank][file];
    }
    if (empty > 0) fen += char('0' + empty);
    if (rank > 0) fen += '/';
  }
  return fen + (random() % 2 == 0 ? " w - - 0 1" : " b - - 0 1");
}

TEST_F(SearchTest, ExchangeEvaluationMatchesAnExactMinimaxOfTheCaptures) {
  // The fixed seed repeats the same positions on every run with the same standard library; the
  // distributions may draw differently under another one.
  std::mt19937 random(20240611);
  int compared = 0;
  for (int position = 0; position < 1200; ++position) {
    const std::string fen = randomCrowdedFen(random);
    bool taken = false;
    testing_support::captureStdout([&] { taken = board::setupFromFen(fen.c_str()); });
    // Positions whose side not to move stands in check are not positions of a game.
    if (!taken || board::inCheck[0] != 0) continue;
    // The side is flipped so that the attack test can be asked about the king of the side that is
    // not to move. It has to be flipped back before the legal moves are generated.
    board::sideToMove = int8_t(1 - board::sideToMove);
    const bool passive = board::isSquareAttacked(board::pieceList[board::kingIndex[board::sideToMove]].square);
    board::sideToMove = int8_t(1 - board::sideToMove);
    if (passive) continue;
    board::forEachLegalMove(board::lastGameMove, [&](const board::MoveEntry& entry) {
      const board::MoveRecord& move = *entry.move;
      const int32_t exact = ExactExchange(move).value();
      // The verdict has a dead band of half a pawn on either side: -18000 gives -1, 10000 gives 1,
      // and anything from -5000 to 5000 counts as even.
      const int8_t verdict = exact < -5000 ? -1 : exact > 5000 ? 1 : 0;
      // The verdict alone, which may stop early, is asked of quiet moves too.
      EXPECT_EQ(search::exchangeVerdict(move), verdict) << fen << ' ' << board::moveText(move);
      // This leaves the lambda only, so the walk goes on with the next move. Quiet moves are not
      // checked for their exact value and do not count as compared.
      if (move.capLetter == 0 && move.special != board::PROMOTION) return;
      const int8_t result = search::exchangeEval(move);
      EXPECT_EQ(search::exchangeValue, exact) << fen << ' ' << board::moveText(move);
      EXPECT_EQ(result, verdict) << fen << ' ' << board::moveText(move);
      ++compared;
    });
  }
  // Guards against a test that passes because nearly all positions were dropped.
  EXPECT_GT(compared, 1000);
}

// --- Loss test and threats ---

TEST_F(SearchTest, PieceLostWeighsTheCapturesOnItsSquare) {
  // Each case asks about a white piece with white to move, and lost is -1 or 0. A defended knight
  // attacked by a pawn is lost, since 32000 goes for 10000; a defended rook attacked by a rook is
  // not, since the trade is even.
  struct LossCase {
    const char* what;
    const char* fen;
    int8_t square;
    int8_t lost;
  };
  const LossCase cases[] = {
      {"undefended knight attacked by a rook", "4k3/8/8/3N4/8/8/7K/3r4 w - - 0 1", board::D5, -1},
      {"knight attacked by a pawn, defended", "4k3/8/2p5/3N4/4P3/8/8/4K3 w - - 0 1", board::D5, -1},
      {"pawn attacked by a knight, defended by a pawn", "4k3/8/2n5/4P3/3P4/8/8/4K3 w - - 0 1", board::E5, 0},
      {"rook attacked by a rook, defended", "4k3/8/8/3r4/8/8/3R4/3RK3 w - - 0 1", board::D2, 0},
      {"nothing attacks it", "4k3/8/8/8/8/8/3R4/4K3 w - - 0 1", board::D2, 0},
  };
  for (const LossCase& c : cases) {
    setUpFen(c.fen);
    EXPECT_EQ(search::pieceLost(c.square), c.lost) << c.what;
  }
}

TEST_F(SearchTest, ThreatsCountThePiecesTheOpponentWouldWin) {
  // A side has sixteen consecutive slots, so its last one is the first plus 15.
  constexpr int8_t BLACK_LAST_SLOT = board::BLACK_FIRST_SLOT + 15;
  // The black bishop on d4 attacks the rook on f2 (defended by the king) and the knight on c3
  // (undefended): one fork square, both lost.
  setUpFen("4k3/8/8/8/3b4/2N5/5R2/6K1 w - - 0 1");
  // The results come back in globals, so they are checked before the next evaluation overwrites
  // them.
  search::threatCount(board::BLACK_FIRST_SLOT, BLACK_LAST_SLOT);
  EXPECT_EQ(search::threatPawns, 0);
  EXPECT_EQ(search::threatPieces, 2);
  EXPECT_EQ(search::threatLargest, board::ROOK_VALUE);
  uint64_t lost = 0;
  search::threatEval(board::BLACK_FIRST_SLOT, BLACK_LAST_SLOT, &lost);
  EXPECT_EQ(search::threatPieces, 2);
  EXPECT_EQ(search::threatSquare, board::F2);
  EXPECT_EQ(search::threatSlot, board::board[board::F2].slot);
  // The mask has one bit for each lost piece, at its slot number; the cast keeps the shift in 64
  // bits.
  EXPECT_EQ(lost, (uint64_t(1) << board::board[board::F2].slot) | (uint64_t(1) << board::board[board::C3].slot));

  // A knight forking rook and queen makes two fork squares: the count leaves that to the null
  // move; the full-width evaluation finds both lost, the queen the largest.
  setUpFen("4k3/8/8/8/3Q4/8/2n5/R6K w - - 0 1");
  search::threatCount(board::BLACK_FIRST_SLOT, BLACK_LAST_SLOT);
  EXPECT_EQ(search::threatPieces, 0);
  search::threatEval(board::BLACK_FIRST_SLOT, BLACK_LAST_SLOT, &lost);
  EXPECT_EQ(search::threatPieces, 2);
  EXPECT_EQ(search::threatLargest, board::QUEEN_VALUE);
  EXPECT_EQ(search::threatSquare, board::D4);

  // A single attacked piece is no threat for the count.
  setUpFen("4k3/8/8/8/3b4/2N5/8/6K1 w - - 0 1");
  search::threatCount(board::BLACK_FIRST_SLOT, BLACK_LAST_SLOT);
  EXPECT_EQ(search::threatPieces, 0);
}

TEST_F(SearchTest, ParryingMovesAttackTheThreatSquare) {
  struct ParryCase {
    const char* what;
    const char* move;
    uint8_t parries;
  };
  // The white knight on e4 is the threatened piece.
  const ParryCase cases[] = {
      {"bishop onto the e4 diagonal", "f1d3", 1},
      {"bishop onto a diagonal its own knight blocks", "f1g2", 0},
      {"knight a jump away", "f3g5", 1},
      {"pawn one step diagonally behind", "d2d3", 1},
      {"pawn that stops beside", "d2d4", 0},
      {"rook onto the rank", "a1a4", 1},
      {"queen onto the file from off it", "h4e7", 1},
      {"queen sliding along the rank it already held", "h4g4", 0},
  };
  setUpFen("4k3/8/8/8/4N2Q/5N2/1P1P1P2/R1B1KB2 w - - 0 1");
  // One scan of the lines through e4 serves all cases, because the moves are only judged and never
  // played, so the position stays the same.
  board::scanThreatLines(board::E4);
  for (const ParryCase& c : cases) {
    board::MoveEntry entry{};
    // findLegal is called directly here so that a move missing from the position is reported and
    // skipped, instead of being judged on a blank record.
    if (!search_test::findLegal(c.move, board::lastGameMove, entry)) {
      ADD_FAILURE() << c.what << ": " << c.move << " is not legal";
      continue;
    }
    EXPECT_EQ(search::parriesThreat(board::E4, *entry.move), c.parries) << c.what;
  }
}

TEST_F(SearchTest, CheckTestsSeeDirectDiscoveredAndCastlingChecks) {
  // The check has to be foreseen from the position before the move. In the castling case the king
  // goes to g1 and the rook lands on f1, facing the king on f8. The bishop that leaves e2 for d3
  // opens the e-file for the rook, while a pawn going from e2 to e3 or e4 still blocks it.
  struct CheckCase {
    const char* what;
    const char* fen;
    const char* move;
    uint8_t check;
  };
  const CheckCase cases[] = {
      {"knight check", "4k3/8/8/8/8/8/8/4KN2 w - - 0 1", "f1d2", 0},
      {"knight check", "4k3/8/8/5N2/8/8/8/4K3 w - - 0 1", "f5d6", 1},
      {"bishop check", "4k3/8/8/8/8/8/8/4KB2 w - - 0 1", "f1b5", 1},
      {"rook check on the file", "4k3/8/8/8/8/8/8/R3K3 w - - 0 1", "a1a8", 1},
      {"pawn check", "4k3/8/8/3P4/8/8/8/4K3 w - - 0 1", "d5d6", 0},
      {"pawn check", "4k3/8/3P4/8/8/8/8/4K3 w - - 0 1", "d6d7", 1},
      {"promotion to a queen checks along the rank", "k7/4P3/8/8/8/8/8/4K3 w - - 0 1", "e7e8q", 1},
      {"promotion to a knight does not", "k7/4P3/8/8/8/8/8/4K3 w - - 0 1", "e7e8n", 0},
      {"castling rook checks on f1", "5k2/8/8/8/8/8/8/4K2R w K - 0 1", "e1g1", 1},
      {"a plain king move is no castling check", "8/8/8/3k4/8/8/8/4K3 w - - 0 1", "e1e2", 0},
      {"bishop uncovers the rook", "4k3/8/8/8/8/8/4B3/4RK2 w - - 0 1", "e2d3", 1},
      {"pawn capture uncovers the rook", "4k3/8/8/8/8/3p4/4P3/4RK2 w - - 0 1", "e2d3", 1},
      {"pawn step along the file keeps it covered", "4k3/8/8/8/8/8/4P3/4RK2 w - - 0 1", "e2e3", 0},
      {"pawn double step along the file keeps it covered", "4k3/8/8/8/8/8/4P3/4RK2 w - - 0 1", "e2e4", 0},
  };
  for (const CheckCase& c : cases) {
    setUpFen(c.fen);
    EXPECT_EQ(search::givesCheck(legalMove(c.move)), c.check) << c.what << ' ' << c.move;
  }
}

TEST_F(SearchTest, SameMoveComparesSquaresPromotionAndSpecial) {
  setUpFen("k7/4P3/8/8/8/8/8/4K3 w - - 0 1");
  // This is a copy because its special field is changed below; through a reference the change
  // would reach the generated record itself.
  board::MoveRecord queen = legalMove("e7e8q");
  const board::MoveRecord& knight = legalMove("e7e8n");
  EXPECT_EQ(search::sameMove(queen, legalMove("e7e8q")), 1);
  EXPECT_EQ(search::sameMove(queen, knight), 0);
  // Squares and promotion piece still agree, so only the special field can make the moves differ.
  queen.special = board::SPECIAL_NONE;
  EXPECT_EQ(search::sameMove(queen, legalMove("e7e8q")), 0);
}

TEST_F(SearchTest, KingDistanceCountsFilesAndRanks) {
  setUpFen("8/8/8/8/1k6/8/8/6K1 w - - 0 1");
  search::kingDistance();
  // The kings on b4 and g1 are five files and three ranks apart. The expected distance is the sum,
  // 8, not the larger of the two, which would be the number of king steps.
  EXPECT_EQ(eval::kingDistanceRef, 5 + 3);
}

}  // namespace
