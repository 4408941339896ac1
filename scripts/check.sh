#!/usr/bin/env bash
# Builds every variant and runs every test: unit and black-box tests on x86-64, 32-bit
# x86, AddressSanitizer+UBSan and ThreadSanitizer builds, deep perft counts and the
# bench signature of both release binaries, clock games against the release binary
# (alone, as they measure real replies), a short match and a short fuzzing run.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/deps.sh check

presets=(release release-32 asan tsan)
for preset in "${presets[@]}"; do
  echo "== build $preset"
  cmake --preset "$preset" >/dev/null
  cmake --build --preset "$preset"
done

for preset in "${presets[@]}"; do
  echo "== unit tests: $preset"
  ctest --preset "$preset" -j "$(nproc)"
done

for preset in release release-32; do
  echo "== perft: $preset"
  scripts/perft-check.sh "build/$preset/tessaryn"
  echo "== bench signature: $preset"
  scripts/bench-check.sh "build/$preset/tessaryn"
done

echo "== bench signature: the default make build"
make --no-print-directory build EXE=build/tessaryn-make >/dev/null
scripts/bench-check.sh build/tessaryn-make

echo "== clock games on the release build, alone"
ctest --test-dir build/release -L timing -j1 --output-on-failure

echo "== match harness self-test"
(cd tools/match && { [ -d node_modules ] || npm ci --silent --no-audit --no-fund; } && node --test test/)

echo "== short match against stockfish"
node tools/match/match.js --engine build/release/tessaryn --games 8 --tc 2+0.05 --concurrency 2

echo "== fuzzing: 20 s per target"
scripts/fuzz.sh 20 build/fuzz/check

echo "== all checks passed"
