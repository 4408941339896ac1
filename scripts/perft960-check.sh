#!/usr/bin/env bash
# Checks the Chess960 move-tree counts of a release binary against the published table
# (tests/data/chess960.epd: 480 positions, Shredder-FEN castling, counts to depth 6),
# through the perft mode, which reads such a FEN under Chess960 rules.
# Usage: scripts/perft960-check.sh ENGINE [DEPTH]   (DEPTH 1 to 6, default 5)
# Environment: JOBS=N positions at a time (default 4).
set -euo pipefail
engine=$1
depth=${2:-5}
jobs=${JOBS:-4}
run="$(dirname "$0")/run-binary.sh"
table="$(dirname "$0")/../tests/data/chess960.epd"
case $depth in [1-6]) ;; *) echo "perft960: depth $depth is not 1 to 6" >&2; exit 2 ;; esac

# One line of the table: the count of the perft mode against the published one, a line
# of its own for a mismatch.
check_line() {
  local fen=${1%% ;*} expected got
  expected=$(sed -n "s/.*;D$depth \([0-9]*\).*/\1/p" <<<"$1")
  got=$("$run" "$engine" perft "$depth" $fen | tr -d '\r' | awk '/^Nodes searched:/ {print $3}')
  [ "$got" = "$expected" ] || echo "perft960 FAILED: depth $depth of '$fen': $got, expected $expected"
}
export -f check_line
export engine depth run

failures=$(xargs -d '\n' -P "$jobs" -I{} bash -c 'check_line "$1"' _ {} <"$table")
if [ -n "$failures" ]; then
  echo "$failures"
  exit 1
fi
echo "perft960: all $(wc -l <"$table") positions match at depth $depth ($engine)"
