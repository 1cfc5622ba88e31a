#!/usr/bin/env bash
# Resident memory of the release engine once it has answered "isready" (its tables are built).
set -euo pipefail
engine=${1:-build/release/quillon}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkfifo "$work/in"
(cd "$work" && exec "$OLDPWD/$engine" < in > out) &
pid=$!
exec 3> "$work/in"
printf 'uci\nisready\n' >&3
for _ in $(seq 100); do grep -q readyok "$work/out" 2>/dev/null && break; sleep 0.1; done
grep -E 'VmRSS|VmSize' "/proc/$pid/status"
printf 'quit\n' >&3
exec 3>&-
wait "$pid"
