#!/bin/sh
# Plays Quillon against another engine in xboard, with polyglot as Quillon's UCI adapter, on a
# virtual display: the check that the engine works in a real GUI. Needs xboard, polyglot and
# xvfb (apt-get install xboard polyglot xvfb) and an xboard engine to play (phalanx by default;
# fairymax 5.0b exits at the start of its first game under xboard here, whatever its opponent).
#
# usage: tools/xboard_match.sh [-b quillon] [-o opponent] [-g games] [-t minutes:seconds] [-i inc]
#                              [-d outdir]
# Writes into outdir (a new temporary folder by default): games.pgn (xboard's record of the
# match), xboard.debug (everything xboard and the engines said to each other), polyglot.log,
# engine/ (Quillon's working directory: quillon.txt, Chess.pgn, Error_log.txt), and
# screen.xwd and screen.png, the virtual screen near the end of the last game with the engine
# output window (when x11-apps and netpbm are installed).
# Then it prints the results, how many of Quillon's thinking lines (depth, score, time, nodes,
# pv) xboard received, and fails when a game did not end normally or none arrived.
set -eu

here=$(cd "$(dirname "$0")/.." && pwd)
quillon=$here/build/release/quillon
opponent=/usr/games/phalanx
games=2
tc=1:00
inc=0.5
out=

while getopts b:o:g:t:i:d: flag; do
  case $flag in
    b) quillon=$OPTARG ;;
    o) opponent=$OPTARG ;;
    g) games=$OPTARG ;;
    t) tc=$OPTARG ;;
    i) inc=$OPTARG ;;
    d) out=$OPTARG ;;
    *) sed -n 2,15p "$0"; exit 2 ;;
  esac
done

for tool in xboard polyglot xvfb-run; do
  command -v $tool >/dev/null || [ -x /usr/games/$tool ] || { echo "$tool is missing: apt-get install xboard polyglot xvfb"; exit 2; }
done
PATH=$PATH:/usr/games
[ -x "$quillon" ] || { echo "no engine at $quillon (make release)"; exit 2; }
quillon=$(cd "$(dirname "$quillon")" && pwd)/$(basename "$quillon")

[ -n "$out" ] || out=$(mktemp -d /tmp/quillon-xboard-XXXXXX)
mkdir -p "$out/engine" "$out/opponent"
out=$(cd "$out" && pwd)
cp "$here/data/quillon.txt" "$out/engine/quillon.txt"

# The whole match runs in one xboard on a screen of its own; the display ends with it.
xvfb-run -a -s "-screen 0 1280x1024x24" sh -c '
  out=$1; shift
  xboard "$@" &
  board=$!
  # The screen is taken while xboard shows the last game and its engine output window.
  while kill -0 $board 2>/dev/null; do
    command -v xwd >/dev/null && xwd -root -silent > "$out/screen.xwd.new" 2>/dev/null && mv "$out/screen.xwd.new" "$out/screen.xwd"
    sleep 2
  done
  wait $board
' sh "$out" \
  -fcp "polyglot -noini -ec $quillon -ed $out/engine -log true -lf $out/polyglot.log" -fd "$out/engine" \
  -scp "$opponent" -sd "$out/opponent" -defaultHashSize 16 \
  -matchMode true -matchGames "$games" -tc "$tc" -inc "$inc" -ponderNextMove false \
  -showThinking true -engineOutputUp true -autoCallFlag true -popupExitMessage false \
  -saveGameFile "$out/games.pgn" -debugMode true -nameOfDebugFile "$out/xboard.debug" \
  >"$out/xboard.out" 2>&1 || true

if [ -f "$out/screen.xwd" ] && command -v xwdtopnm >/dev/null; then
  xwdtopnm "$out/screen.xwd" 2>/dev/null | pnmtopng > "$out/screen.png" 2>/dev/null || true
fi
echo "output in $out"
grep -E '^\[(White|Black|Result) ' "$out/games.pgn" | paste - - - || true
# The end of each game as xboard wrote it: a mate, resignation, draw rule or flag fall.
grep -oE '\{[^}]*\} (1-0|0-1|1/2-1/2)' "$out/games.pgn" || true
thinking=$(grep -acE '^[0-9]+ <first : +[0-9]+ +[-+]?[0-9]+ +[0-9]+ +[0-9]+ +([NBRQK]?[a-h]?[1-8]?x?[a-h][1-8]|O-O)' \
  "$out/xboard.debug" || true)
echo "Quillon thinking lines with a pv received by xboard: $thinking"
ended=$(grep -cE '^\[Result "(1-0|0-1|1/2-1/2)"\]' "$out/games.pgn" || true)
[ "$ended" -eq "$games" ] && [ "$thinking" -gt 0 ]
