#!/usr/bin/env bash
# Plays the engine's match campaign with the match runner against the distribution's engines
# and keeps each match's summary, PGN, JSON and I/O transcript.
#
#   tools/match_campaign.sh -e ENGINE -r RUNNER_DIR -o OUT_DIR [-j GAMES_AT_ONCE] STAGE...
#
# Stages: tc10 (100 games at 10+0.1 against each of fairymax, hoichess, sjeng, phalanx and
# gnuchess), tc2 (40 each at 2+0.02), tc1 (20 each at 1+0.01), ponder (50 each at 10+0.1 with
# pondering against toga2 and glaurung), movetime, nodes, depth (50 games each; Toga II
# ignores "go nodes" and Phalanx may search past "sd", so the nodes games are against Glaurung
# and Stockfish, the depth games against Fairy-Max and HoiChess).
# Then: python3 tools/match_figures.py OUT_DIR/*.log
set -euo pipefail

engine=
runner=
out=
jobs=$(( $(nproc) / 2 ))
while getopts "e:r:o:j:" flag; do
  case $flag in
    e) engine=$(realpath "$OPTARG") ;;
    r) runner=$(realpath "$OPTARG") ;;
    o) out=$OPTARG ;;
    j) jobs=$OPTARG ;;
    *) sed -n '2,12p' "$0"; exit 2 ;;
  esac
done
shift $((OPTIND - 1))
if [[ -z $engine || -z $runner || -z $out || $# -eq 0 ]]; then
  sed -n '2,12p' "$0"; exit 2
fi
mkdir -p "$out"
out=$(realpath "$out")
openings=$runner/openings.epd
[[ -f $openings ]] || openings=$(dirname "$runner")/shared/match/openings.epd

# name, command, protocol
opponents=(
  "fairymax|/usr/games/fairymax|xboard"
  "hoichess|/usr/games/hoichess -x|xboard"
  "sjeng|/usr/games/sjeng|xboard"
  "phalanx|/usr/games/phalanx|xboard"
  "gnuchess|/usr/games/gnuchess --uci|uci"
)

# match NAME OPPONENT_ENTRY CONCURRENCY RUNNER_ARGS...
match() {
  local name=$1 entry=$2 at_once=$3
  shift 3
  local opp cmd proto
  IFS='|' read -r opp cmd proto <<<"$entry"
  echo "== $name: $opp $*"
  (cd "$runner" && node match.mjs --engine1 "$engine" --engine2 "$cmd" --proto2 "$proto" \
    --openings "$openings" --concurrency "$at_once" \
    --pgn "$out/$name-$opp.pgn" --json "$out/$name-$opp.json" --log "$out/$name-$opp.log" "$@") \
    >"$out/$name-$opp.txt" 2>&1 || true
  sed -n '/^Score of/,$p' "$out/$name-$opp.txt"
}

for stage in "$@"; do
  case $stage in
    tc10) for o in "${opponents[@]}"; do match tc10 "$o" "$jobs" --games 100 --tc 10+0.1; done ;;
    tc2) for o in "${opponents[@]}"; do match tc2 "$o" "$jobs" --games 40 --tc 2+0.02; done ;;
    tc1) for o in "${opponents[@]}"; do match tc1 "$o" "$jobs" --games 20 --tc 1+0.01; done ;;
    ponder)
      # Each pondering game keeps both engines busy, so half as many at once.
      for o in "toga2|/usr/games/toga2|uci" "glaurung|/usr/games/glaurung|uci"; do
        match ponder "$o" $(( (jobs + 1) / 2 )) --games 50 --tc 10+0.1 --ponder
      done ;;
    movetime)
      match movetime "toga2|/usr/games/toga2|uci" "$jobs" --games 25 --movetime 200
      match movetime "gnuchess|/usr/games/gnuchess --uci|uci" "$jobs" --games 25 --movetime 200 ;;
    nodes)
      match nodes "stockfish|/usr/games/stockfish|uci" "$jobs" --games 25 --nodes 20000
      match nodes "glaurung|/usr/games/glaurung|uci" "$jobs" --games 25 --nodes 20000 ;;
    depth)
      match depth "fairymax|/usr/games/fairymax|xboard" "$jobs" --games 25 --depth 5
      match depth "hoichess|/usr/games/hoichess -x|xboard" "$jobs" --games 25 --depth 5 ;;
    *) echo "unknown stage $stage" >&2; exit 2 ;;
  esac
done
