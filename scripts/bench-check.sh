#!/usr/bin/env bash
# The node count of `bench` is the engine's signature: any change to the search tree,
# undefined behaviour or platform dependence shows up as a different number.
# A binary for Windows or another processor runs under its emulator (scripts/run-binary.sh).
# Usage: scripts/bench-check.sh ENGINE
set -euo pipefail
expected=$(cat "$(dirname "$0")/../bench/signature")
got=$("$(dirname "$0")/run-binary.sh" "$1" bench 2>/dev/null | tr -d '\r' | tail -n 1 | awk '{print $1}')
if [ "$got" != "$expected" ]; then
  echo "bench signature FAILED ($1): $got nodes, expected $expected"
  exit 1
fi
echo "bench signature: $got ($1)"
