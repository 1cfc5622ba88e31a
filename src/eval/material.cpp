// Terms that depend on the material alone or on the kings: the phase, the material draw test and
// the endgame king activity.
#include <algorithm>
#include <cstdlib>

#include "eval/evaluate.h"

namespace eval {

namespace {

using board::BLACK;
using board::WHITE;


constexpr int32_t WINNING_PIECES = 70000;      // more than this in pieces is never reduced
constexpr int32_t TWO_KNIGHTS = 2 * board::KNIGHT_VALUE;
constexpr int32_t MATING_PIECES = 40000;       // less than this in pieces cannot mate
constexpr int32_t WINNING_MARGIN = 50000;      // a smaller lead in pieces cannot win

// Centralisation of the kings in an ending with even material, by rank or file 1..8.
constexpr int32_t WHITE_KING_RANK[9] = {0, -100, 0, 100, 200, 300, 500, 300, 0};
constexpr int32_t BLACK_KING_RANK[9] = {0, 0, -300, -500, -300, -200, -100, 0, 100};
constexpr int32_t WHITE_KING_FILE[9] = {0, 0, 10, 30, 50, 50, 30, 10, 0};
constexpr int32_t BLACK_KING_FILE[9] = {0, 0, -10, -30, -50, -50, -30, -10, 0};

constexpr int32_t FAR_KINGS_PER_SQUARE = -1000;   // d >= 4, per square of distance
constexpr int32_t CLOSE_KINGS = 200;              // d = 2
constexpr int FAR_KINGS = 4;
constexpr int CLOSE_DISTANCE = 2;
constexpr int32_t EDGE_HI_WEIGHT = 35;
constexpr int32_t DRIVE_TO_EDGE = 20;
constexpr int32_t STRONG_KING_OFF_EDGE = 50;

struct EdgeMeasure {
  int hi;
  int lo;
};

// 1 in the centre, 7 on the edge, for the file and the rank of a square.
EdgeMeasure edgeMeasure(const board::PieceEntry& king) {
  const int a = std::abs(2 * king.file - 9);
  const int b = std::abs(2 * king.rank - 9);
  return {std::max(a, b), std::min(a, b)};
}

}  // namespace

int32_t materialDrawCode(const board::PlyRecord& record) {
  const int32_t w = record.E_materiel_pieces[WHITE];
  const int32_t b = record.E_materiel_pieces[BLACK];
  const int32_t wp = record.E_materiel_pions[WHITE];
  const int32_t bp = record.E_materiel_pions[BLACK];
  if (w > WINNING_PIECES || b > WINNING_PIECES) return DRAW_NONE;
  const bool whiteCannotWin =
      wp == 0 && (w == TWO_KNIGHTS || w < MATING_PIECES || w - b < WINNING_MARGIN);
  const bool blackCannotWin =
      bp == 0 && (b == TWO_KNIGHTS || b < MATING_PIECES || b - w < WINNING_MARGIN);
  if ((wp == 0 && bp == 0 && std::abs(w - b) < WINNING_MARGIN) ||
      (whiteCannotWin && blackCannotWin)) {
    return w >= MATING_PIECES || b >= MATING_PIECES ? DRAWISH : DEAD_DRAW;
  }
  if (blackCannotWin) return BLACK_CANNOT_WIN;
  if (whiteCannotWin) return WHITE_CANNOT_WIN;
  return DRAW_NONE;
}

int32_t kingActivity(const board::PlyRecord& record) {
  if (record.phase != PHASE_ENDING) return 0;
  const board::PieceEntry& whiteKing = board::pieceList[board::kingIndex[WHITE]];
  const board::PieceEntry& blackKing = board::pieceList[board::kingIndex[BLACK]];
  if (record.E_materiel == 0) {
    return WHITE_KING_RANK[whiteKing.rank] + BLACK_KING_RANK[blackKing.rank] +
           WHITE_KING_FILE[whiteKing.file] + BLACK_KING_FILE[blackKing.file];
  }
  const int s = record.E_materiel > 0 ? 1 : -1;
  const board::PieceEntry& strongKing = s > 0 ? whiteKing : blackKing;
  const board::PieceEntry& weakKing = s > 0 ? blackKing : whiteKing;

  const int d = std::max(std::abs(whiteKing.file - blackKing.file),
                         std::abs(whiteKing.rank - blackKing.rank));
  int32_t distanceTerm = 0;
  if (d >= FAR_KINGS) distanceTerm = FAR_KINGS_PER_SQUARE * d * s;
  else if (d == CLOSE_DISTANCE) distanceTerm = CLOSE_KINGS * s;

  const EdgeMeasure weak = edgeMeasure(weakKing);
  const EdgeMeasure strong = edgeMeasure(strongKing);
  const int32_t edgeTerm = strong.hi < weak.hi
                               ? (EDGE_HI_WEIGHT * weak.hi + weak.lo) * DRIVE_TO_EDGE * s
                               : -(strong.lo + 2 * strong.hi) * STRONG_KING_OFF_EDGE * s;
  return edgeTerm + distanceTerm - KING_DISTANCE_WEIGHT * s * eval::kingDistanceRef;
}

}  // namespace eval
