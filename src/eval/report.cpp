// The console's term-by-term view of the evaluation of the game position.
#include <cstdarg>
#include <cstdio>
#include <string>
#include <vector>

#include "base/output.h"
#include "eval/evaluate.h"

namespace eval {

namespace {

constexpr int32_t UNITS_PER_CENTIPAWN = 100;   // one pawn is 10000
// Includes the terminating null, so a report line keeps at most 159 characters.
constexpr int LINE_CAPACITY = 160;
// Index into board::plyRecords and the ply given to evaluateTerms, so both read the same record
// whatever searchPly is.
constexpr int GAME_POSITION = 0;

// Indexed by the phase number, so the order must follow it: updatePhase gives 3 when neither side
// has pieces left.
const char* const PHASE_NAMES[4] = {"opening", "middle game", "ending", "kings and pawns"};
// Indexed directly by the draw code, which must stay within 0..4; a new code needs its name here
// at the same position.
const char* const DRAW_CODE_NAMES[5] = {"DRAW_NONE", "BLACK_CANNOT_WIN", "WHITE_CANNOT_WIN",
                                        "DRAWISH", "DEAD_DRAW"};
const char* const KPK_NAMES[5] = {"none", "king ahead of the pawn", "key square", "sixth rank",
                                  "won"};

class Lines {
 public:
  // Adds one line; the format is printf's.
  void add(const char* format, ...) __attribute__((format(printf, 2, 3))) {
    // vsnprintf cuts a longer line at the buffer's size instead of overrunning it, and lines_ then
    // keeps its own copy of the text.
    char text[LINE_CAPACITY];
    va_list args;
    va_start(args, format);
    std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    lines_.emplace_back(text);
  }
  const std::vector<std::string>& lines() const { return lines_; }

 private:
  std::vector<std::string> lines_;
};

const char* sideName(int side) { return side == board::WHITE ? "White" : "Black"; }

// The weighted products are worked out here from the raw terms, so a change to how the evaluation
// applies these weights has to be repeated here.
void openingLines(const EvalTerms& t, Lines& out) {
  out.add("  E_position      %8d  x%d = %d", t.position, POSITION_WEIGHT,
          POSITION_WEIGHT * t.position);
  out.add("  E_tower         %8d  x%d = %d", t.tower, POSITION_WEIGHT * TOWER_WEIGHT,
          POSITION_WEIGHT * TOWER_WEIGHT * t.tower);
  out.add("  pawnScore       %8d", t.pawnScore);
  out.add("  E_developpement %8d  development %d, ramp %d%% = %d", t.developpement,
          t.development, t.developmentRamp, t.developmentScaled);
  out.add("  E_mob           %8d  mobility %d, ramp %d%%, x%d = %d", t.mob, t.mobility,
          t.mobilityRamp, MOBILITY_WEIGHT, t.mobilityScaled);
  out.add("  castle          %8d  White %d, Black %d", t.castleWhite + t.castleBlack,
          t.castleWhite, t.castleBlack);
  out.add("  attack          %8d  on White %d, on Black %d", t.attackOnWhite + t.attackOnBlack,
          t.attackOnWhite, t.attackOnBlack);
  out.add("  positional sum  %8d  after the fade and the clamp %d", t.positional,
          t.positionalFinal);
  out.add("  bishop patterns %8d", t.bishopPatterns);
  out.add("  pawn surplus    %8d", t.pawnSurplus);
  out.add("  king activity   %8d  (ending only)", t.kingActivity);
  // Asked of the game position's record directly, where endingLines shows the code held in the
  // terms.
  const int32_t drawCode = materialDrawCode(board::plyRecords[GAME_POSITION]);
  out.add("  draw code       %8d  %s (ending only)", drawCode, DRAW_CODE_NAMES[drawCode]);
}

void endingLines(const EvalTerms& t, Lines& out) {
  out.add("  E_position      %8d  x%d = %d", t.position, ENDING_POSITION_WEIGHT,
          ENDING_POSITION_WEIGHT * t.position);
  out.add("  pawnScore       %8d", t.pawnScore);
  out.add("  attack          %8d  on White %d, on Black %d", t.attackOnWhite + t.attackOnBlack,
          t.attackOnWhite, t.attackOnBlack);
  out.add("  king activity   %8d", t.kingActivity);
  out.add("  ending sum      %8d", t.endingSum);
  out.add("  draw code       %8d  %s", t.drawCode, DRAW_CODE_NAMES[t.drawCode]);
}

void pawnEndingLines(const EvalTerms& t, Lines& out) {
  const PawnEndingTerms& p = t.pawnEnding;
  out.add("  E_position      %8d", t.position);
  out.add("  pawnScore       %8d", t.pawnScore);
  out.add("  stronger side   %8s", sideName(p.strongSide));
  out.add("  pawn mass       %8d", p.pawnMass);
  out.add("  opposition      %8d", p.opposition);
  // The no-winner value has to be caught first, because sideName calls everything other than WHITE
  // "Black".
  if (p.raceWinner == NO_RACE_WINNER) out.add("  race            %8d  no winner", p.race);
  else out.add("  race            %8d  won by %s", p.race, sideName(p.raceWinner));
  out.add("  passed pair     %8d", p.passedPair);
  out.add("  KPK             %8d  code %d, %s", p.kpk, p.kpkCode, KPK_NAMES[p.kpkCode]);
  out.add("  king distance   %8d", p.kingDistance);
  if (p.rookPawnDraw) out.add("  rook-pawn draw: the score is 0");
}

// Evaluates once, then formats from the filled terms; both public functions take their lines from
// here, so their wording cannot differ.
std::vector<std::string> reportLines() {
  EvalTerms t;
  evaluateTerms(GAME_POSITION, t);
  Lines out;
  out.add("Evaluation of the game position, White's point of view (pawn = 10000)");
  // The mask keeps the name lookup inside the four-entry table, while the number printed beside it
  // is the unmasked phase.
  out.add("  phase           %8d  %s, game ply %d, %d plies since a capture or pawn move",
          t.phase, PHASE_NAMES[t.phase & 3], t.nodeGamePly, t.reversiblePlies);
  out.add("  E_materiel      %8d", t.materiel);
  // The last branch takes every remaining phase, so opening and middle game share one layout.
  if (t.phase == PHASE_PAWNS_ONLY) pawnEndingLines(t, out);
  else if (t.phase == PHASE_ENDING) endingLines(t, out);
  else openingLines(t, out);
  // Integer division drops the fraction toward zero: 12399 shows as +123 cp, -12399 as -123 and
  // -99 as +0.
  out.add("  total           %8d  %+d cp", t.total, t.total / UNITS_PER_CENTIPAWN);
  return out.lines();
}

}  // namespace

// Returns the report as one text without printing it, each line with its own prefix and newline.
std::string evaluationReport() {
  std::string text;
  for (const std::string& line : reportLines()) text += "info string " + line + "\n";
  return text;
}

void printEvaluation() {
  // Only "string " is prepended here, unlike the full prefix and newline in evaluationReport; the
  // temporary string lives until the call returns.
  for (const std::string& line : reportLines()) base::info(("string " + line).c_str());
}

}  // namespace eval
