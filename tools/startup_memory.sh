#!/usr/bin/env bash
# Time from launch to "readyok" and resident memory of the release engine once it has answered
# "isready" (its tables are built).
set -euo pipefail
engine=$(realpath "${1:-build/release/quillon}")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkfifo "$work/in"
start=$(date +%s%N)
(cd "$work" && exec "$engine" < in > out) &
pid=$!
exec 3> "$work/in"
printf 'uci\nisready\n' >&3
until grep -q readyok "$work/out" 2>/dev/null; do
  kill -0 "$pid" 2>/dev/null || { echo "the engine ended before readyok"; exit 1; }
  sleep 0.001
done
end=$(date +%s%N)
echo "readyok after $(( (end - start) / 1000000 )) ms"
grep -E 'VmRSS|VmSize' "/proc/$pid/status"
printf 'quit\n' >&3
exec 3>&-
wait "$pid"
