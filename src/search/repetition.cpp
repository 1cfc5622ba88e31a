#include "search/repetition.h"

#include "board/game.h"
#include "board/state.h"

namespace search {

namespace {

// Occurrences of the newest position found so far: all of them, and those inside the line.
struct Occurrences {
  int total = 0;
  int inLine = 0;
};

// A piece followed back through the history: whether it stood on its square after entry i.
struct TrackedPiece {
  int8_t square;
  uint8_t letter;
  int8_t sign;
  bool present = true;

  // Steps from the position after the entry to the one before it.
  void stepBack(const board::RepetitionEntry& entry) {
    if (entry.from == square && entry.letter == letter && entry.sign == sign) present = true;
    if (entry.to == square) present = false;
  }
};

// First pass: every earlier position with the same side to move in which the piece that just
// moved stood where it stands now is marked as a candidate occurrence.
Occurrences markCandidates(int top, int lineStart, int low) {
  const board::RepetitionEntry& newest = board::gameHistory[top];
  TrackedPiece moved{newest.to, newest.letter, newest.sign};
  Occurrences found;
  for (int i = top; i >= low; --i) {
    board::RepetitionEntry& entry = board::gameHistory[i];
    if (moved.present && entry.sign == newest.sign) {
      entry.repeatMark = 1;
      ++found.total;
      if (i >= lineStart) ++found.inLine;
    } else {
      entry.repeatMark = 0;
    }
    moved.stepBack(entry);
  }
  return found;
}

// Second pass: a candidate in which some other piece (pawns cannot have moved) stood elsewhere
// is no occurrence. Stops once fewer than two occurrences remain.
void dropMismatches(int top, int lineStart, int low, Occurrences& found) {
  for (const board::PieceEntry& piece : board::pieceList) {
    if (piece.letter == 0 || piece.letter == board::PAWN) continue;
    TrackedPiece tracked{piece.square, piece.letter, piece.colour};
    for (int i = top; i >= low; --i) {
      board::RepetitionEntry& entry = board::gameHistory[i];
      if (entry.repeatMark == 1 && !tracked.present) {
        entry.repeatMark = 0;
        --found.total;
        if (i >= lineStart) --found.inLine;
        if (found.total < 2) return;
      }
      tracked.stepBack(entry);
    }
  }
}

}  // namespace

uint8_t scanRepetition(int16_t lastIrr) {
  // 1. Too few plies since the last irreversible move to repeat: answered by repetition.
  // 2. Where the line and the game history lie in the history.
  const int top = board::gamePly - board::historyBase + board::searchPly;
  const int lineStart = top - board::searchPly + 1;
  const int low = lastIrr - board::historyBase;
  // A line that has run past the history holds no entries to compare.
  if (top >= board::GAME_HISTORY_SIZE || low < 0) return 0;
  // 3. The entries that may repeat the position.
  Occurrences found = markCandidates(top, lineStart, low);
  // 4. Those whose moves do not bring it back are dropped.
  if (found.total > 1) dropMismatches(top, lineStart, low, found);
  // 5. The verdict: a draw by repetition, a repetition in the line, or none.
  const int game = found.total - found.inLine;
  if (game >= 3 || (game == 2 && found.inLine == 1)) return 3;
  if (found.inLine > 1) return 2;
  if (game > 0 && found.inLine > 0) return 1;
  return 0;
}

}  // namespace search
