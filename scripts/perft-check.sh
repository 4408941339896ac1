#!/usr/bin/env bash
# Checks the legal move-tree counts of a release binary against published tables; a
# binary for Windows or another processor runs under its emulator (scripts/run-binary.sh).
# Usage: scripts/perft-check.sh ENGINE
set -euo pipefail
engine=$1
run="$(dirname "$0")/run-binary.sh"
fail=0
while IFS='|' read -r depth nodes fen; do
  [ -z "$depth" ] && continue
  got=$("$run" "$engine" perft "$depth" $fen | tr -d '\r' | awk '/^Nodes searched:/ {print $3}')
  if [ "$got" != "$nodes" ]; then
    echo "perft FAILED: depth $depth of '$fen': $got, expected $nodes"
    fail=1
  fi
done <<'TABLE'
5|4865609|rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1
4|4085603|r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1
6|11030083|8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - - 0 1
5|15833292|r3k2r/Pppp1ppp/1b3nbN/nP6/BBP1P3/q4N2/Pp1P2PP/R2Q1RK1 w kq - 0 1
4|2103487|rnbq1k1r/pp1Pbppp/2p5/8/2B5/8/PPP1NnPP/RNBQK2R w KQ - 1 8
4|3894594|r4rk1/1pp1qppp/p1np1n2/2b1p1B1/2B1P1b1/P1NP1N2/1PP1QPPP/R4RK1 w - - 0 10
TABLE
[ $fail -eq 0 ] && echo "perft: all counts match ($engine)"
exit $fail
