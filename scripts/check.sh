#!/usr/bin/env bash
# Builds every variant and runs every test: unit and black-box tests on x86-64, 32-bit
# x86, AddressSanitizer+UBSan and ThreadSanitizer builds, deep perft counts and the
# bench signature of both release binaries, the Chess960 perft table on the x86-64 one,
# the compiler-only `make` build, the Windows binary under wine and the aarch64 binary
# under qemu-user, the WebAssembly package under node and in headless Chromium, the web
# page in headless Chromium, clock games against the release binary (alone, as they
# measure real replies), a short match and a short fuzzing run; first the source layout,
# the include layers and the man page.
# Environment: JOBS=N parallel build and test jobs (default: every processor).
set -euo pipefail
cd "$(dirname "$0")/.."
jobs=${JOBS:-$(nproc)}

scripts/deps.sh check

# The layout is the one clang-format 15 gives (.clang-format), which deps.sh installs on
# x86-64; where there is none, format-check.sh says what to install and it is skipped.
if formatter=$(scripts/format-check.sh --which); then
  echo "== source layout ($formatter)"
  scripts/format-check.sh
else
  echo "== source layout: not checked (see the line above)"
fi

echo "== layers: no include from a lower folder of src to a higher one"
scripts/layers-check.sh

echo "== man page"
scripts/man-check.sh
scripts/man-check-test.sh

# A throwaway wine prefix, and its server ended with it.
export WINEPREFIX
WINEPREFIX=$(mktemp -d)
trap 'WINEDEBUG=-all wineserver -k >/dev/null 2>&1 || true; rm -rf "$WINEPREFIX"' EXIT

presets=(release release-32 asan tsan)
for preset in "${presets[@]}"; do
  echo "== build $preset"
  cmake --preset "$preset" >/dev/null
  cmake --build --preset "$preset" -j "$jobs"
done

for preset in "${presets[@]}"; do
  echo "== unit tests: $preset"
  ctest --preset "$preset" -j "$jobs"
done

for preset in release release-32; do
  echo "== perft, bench signature, UCI session: $preset"
  scripts/perft-check.sh "build/$preset/tessaryn"
  scripts/bench-check.sh "build/$preset/tessaryn"
  scripts/uci-check.sh "build/$preset/tessaryn"
done

echo "== Chess960 perft to depth 5: release"
JOBS=$jobs scripts/perft960-check.sh build/release/tessaryn 5

# `make` needs make and a compiler only: CMake, Ninja and apt are shadowed by commands
# that fail, so a build that reached for them would stop.
echo "== the compiler-only make build, with g++ and with clang++"
stubs=build/no-build-tools
mkdir -p "$stubs"
for tool in cmake ninja apt-get apt dpkg; do
  printf '#!/bin/sh\necho "make must not run %s" >&2\nexit 1\n' "$tool" >"$stubs/$tool"
  chmod +x "$stubs/$tool"
done
for cxx in g++ clang++; do
  PATH="$PWD/$stubs:$PATH" make --no-print-directory -j "$jobs" CXX=$cxx EXE=build/tessaryn-make-$cxx >/dev/null
  scripts/bench-check.sh "build/tessaryn-make-$cxx"
  scripts/uci-check.sh "build/tessaryn-make-$cxx"
done

echo "== Windows x86-64 under wine, Linux aarch64 under qemu-user"
make --no-print-directory -j "$jobs" CXX=x86_64-w64-mingw32-g++-posix ARCH=generic EXE=build/tessaryn-windows.exe >/dev/null
make --no-print-directory -j "$jobs" CXX="clang++ --target=aarch64-linux-gnu" EXE=build/tessaryn-aarch64 >/dev/null
for binary in build/tessaryn-windows.exe build/tessaryn-aarch64; do
  scripts/perft-check.sh "$binary"
  scripts/bench-check.sh "$binary"
  scripts/uci-check.sh "$binary"
done

# About 15 s: the build with Emscripten, then its tests (bench signature,
# fixed-depth fingerprints, a UCI session, the packed tarball under node; the same and
# "stop" and "quit" in a Web Worker of a cross-origin isolated page in Chromium).
echo "== WebAssembly: make wasm, the package under node and in headless Chromium"
make --no-print-directory -j "$jobs" wasm >/dev/null
[ -d web/test/node_modules ] || scripts/npm-ci.sh web/test
(cd web/test && node --test node.test.js browser.test.js)

# About a minute: the page over the WebAssembly engine, in Debian's headless Chromium (a
# game, analysis lines against build/release/tessaryn's, the special moves, a clock,
# offline use).
echo "== the web page in headless Chromium"
scripts/web.sh build build/page
(cd page && PAGE_DIR=../build/page TESSARYN=../build/release/tessaryn node --test test/)

# About two and a half minutes: --verbose shows each game's "[ clock game ]" lines as
# they are played.
echo "== clock games on the release build, alone"
ctest --test-dir build/release -L timing -j1 --verbose

echo "== match harness self-test"
[ -d tools/match/node_modules ] || scripts/npm-ci.sh tools/match
(cd tools/match && node --test test/)

echo "== short match against stockfish"
node tools/match/match.js --engine build/release/tessaryn --games 8 --tc 2+0.05 --concurrency 2

echo "== fuzzing: 20 s per target"
scripts/fuzz.sh 20 build/fuzz/check

echo "== all checks passed"
