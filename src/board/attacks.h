// King ray scans, square attacks, the legality test, the knight-fork test and threat lines.
#pragma once

#include <cassert>
#include <cstdint>

#include "board/squares.h"
#include "board/state.h"

namespace board {

constexpr char BISHOP_RULE = 'F';  // the king scan's rule on the diagonal steps
constexpr char ROOK_RULE = 'T';    // and on the file and rank steps
constexpr int THREAT_LINES = 4;
constexpr int THREAT_LINE_LENGTH = 8;  // up to seven squares, then 99

// Context of the attack test's scan, set by isSquareAttacked: the square whose attackers are
// counted and the colour and side of the king it stands for.
struct KingScan {
  int8_t origin;
  int8_t colour;
  int8_t side;
};

extern KingScan kingScan;
extern int8_t attackCount;       // attackers counted by the last attack test or scan
extern int32_t forkTargetValue;  // lowest value counted by the last knight-fork test
extern uint64_t threatSquares[PLY_RECORDS];
extern int8_t threatLines[PLY_RECORDS][THREAT_LINES][THREAT_LINE_LENGTH];

// Counts in attackCount the enemy piece first met from kingScan.origin along the ray in step d
// when it attacks the origin (rule: the kind of slider that moves along the ray).
void kingRayScan(char rule, int8_t d);

// Rescans the side's king along the ray in step d: the king's check masks and the pins of its
// pieces in the record, checkers found (the refresh's check state) and the discovered-check
// candidate of searchPly.
void rescanKingRay(int8_t side, PlyRecord& record, int8_t d);

// rescanKingRay along every king step, in the order -9, 9, -11, 11, -1, 1, -10, 10, from empty
// masks and with the pins of the side's pieces cleared first.
void scanAllKingRays(int8_t side, PlyRecord& record);

// Names in discoverPiece and discoverDir of searchPly a piece of the side to move that alone
// stands between the enemy king and a slider of its own side on that slider's line, if any.
void seekDiscoverCandidate();

// Number of pieces of the side not to move that attack the square; the side to move's own
// king is transparent.
int8_t isSquareAttacked(int8_t square);

// Whether a piece of the side not to move attacks the square of the bit, the side to move's own
// king being transparent; the test of isSquareAttacked that stops at the first attacker and
// leaves the check state's globals alone.
bool attackedBySideNotToMove(int bit);

// isLegal's results, and what it leaves in flagB of a refused move (the candidate tables of the
// search keep that value in their `legal` field).
constexpr int8_t LEGAL = 1;
constexpr int8_t ILLEGAL = 0;
constexpr int8_t REFUSED_FLAG = -1;

// isLegal for the moves of a pinned piece, en passant and castling.
int8_t isLegalByRules(MoveRecord& record, uint8_t checkState, int8_t kingSlot, int8_t pinStep,
                      const MoveEntry& lastMove, int8_t& flagA, int8_t& flagB);

// 1 if the side to move may play the pseudo-legal record; sets both flags to 1 on success and
// flagB to -1 on failure. For en passant it also sets the record's capSlot. The moves tested
// most, a king's step (most of a count's tests) and another unpinned piece's move in check (most
// of the search's), are answered without a call of their own.
inline int8_t isLegal(MoveRecord& record, uint8_t checkState, int8_t kingSlot, int8_t pinStep,
                      const MoveEntry& lastMove, int8_t& flagA, int8_t& flagB) {
  if (pinStep != 0 || record.special == EN_PASSANT || isCastling(record.special))
    return isLegalByRules(record, checkState, kingSlot, pinStep, lastMove, flagA, flagB);
  bool legal;
  if (record.letter == KING)
    legal = !attackedBySideNotToMove(record.toBit);
  else  // in check only a capture of the checker or an interposition, never in a double check
    legal = checkState == NOT_IN_CHECK ||
            (checkState != DOUBLE_CHECK && (evasionMask[searchPly] >> record.toBit & 1) != 0);
  assert(([&] {
    int8_t a = 0, b = 0;
    return isLegalByRules(record, checkState, kingSlot, pinStep, lastMove, a, b) == (legal ? LEGAL : ILLEGAL);
  })());
  if (!legal) {
    flagB = REFUSED_FLAG;
    return ILLEGAL;
  }
  flagA = flagB = 1;
  return LEGAL;
}

// True if a knight of the colour on the square would attack enemy pieces worth 10 or more. From
// two plies below selectiveStartPly (where the selective line began) on, a knight an enemy pawn
// guards there forks nothing.
bool knightForkTest(int8_t colour, int8_t square, int8_t selectiveStartPly);

// Fills threatLines and threatSquares of searchPly for the lines through the square.
void scanThreatLines(int8_t square);

}  // namespace board
