#!/usr/bin/env bash
# Builds the binaries a user downloads into dist/ with `make`, runs each one's bench on
# its platform or emulator (scripts/run-binary.sh) and keeps it only when it prints the
# signature; then the WebAssembly package (make wasm: dist/web/, and its npm tarball),
# kept when its bench under node prints the signature; then writes dist/SHA256SUMS.
# Stops at the first build that fails.
# Environment: MINGW (default x86_64-w64-mingw32-g++-posix), AARCH64_CXX (default
# clang++ --target=aarch64-linux-gnu), JOBS (default: every processor).
set -euo pipefail
cd "$(dirname "$0")/.."
mingw=${MINGW:-x86_64-w64-mingw32-g++-posix}
aarch64=${AARCH64_CXX:-clang++ --target=aarch64-linux-gnu}
jobs=${JOBS:-$(nproc)}
expected=$(cat bench/signature)
export WINEPREFIX
WINEPREFIX=$(mktemp -d)
trap 'WINEDEBUG=-all wineserver -k >/dev/null 2>&1 || true; rm -rf "$WINEPREFIX"' EXIT

# The profile of an x86-64-v3 build is recorded by running it: without AVX2 here it is
# built plainly and checked under qemu-x86_64.
v3_goal=build
grep -qw avx2 /proc/cpuinfo && grep -qw bmi2 /proc/cpuinfo && v3_goal=profile-build

# file name | compiler | ARCH | make goal. The x86 builds are profile-guided (one
# sitting of bench/RESULTS.md: 6 to 12 % more nodes per second for x86-64-v2); the
# Windows ones record their profile under wine.
binaries=(
  "tessaryn-linux-x86-64|g++|generic|profile-build"
  "tessaryn-linux-x86-64-v2|g++|x86-64-v2|profile-build"
  "tessaryn-linux-x86-64-v3|g++|x86-64-v3|$v3_goal"
  "tessaryn-linux-x86-32|g++|x86-32|profile-build"
  "tessaryn-windows-x86-64.exe|$mingw|generic|profile-build"
  "tessaryn-windows-x86-64-v2.exe|$mingw|x86-64-v2|profile-build"
  "tessaryn-linux-aarch64|$aarch64|armv8|build"
)

rm -rf dist
mkdir -p dist
for row in "${binaries[@]}"; do
  IFS='|' read -r name cxx arch goal <<<"$row"
  echo "== $name: make $goal CXX='$cxx' ARCH=$arch"
  make --no-print-directory -j "$jobs" "$goal" CXX="$cxx" ARCH="$arch" EXE="dist/$name" >/dev/null
  run=scripts/run-binary.sh
  [ "$arch" = x86-64-v3 ] && [ "$goal" = build ] && run="qemu-x86_64 -cpu max"
  got=$($run "dist/$name" bench 2>/dev/null | tr -d '\r' | tail -n 1 | awk '{print $1}')
  if [ "$got" != "$expected" ]; then
    rm -f "dist/$name"
    echo "$name: bench gave '$got' nodes, expected $expected: not kept"
    exit 1
  fi
  echo "$name: bench signature $got"
done
echo "== WebAssembly: make wasm"
make --no-print-directory -j "$jobs" wasm >/dev/null
got=$(node dist/web/bin/tessaryn.js bench 2>/dev/null | tail -n 1 | awk '{print $1}')
if [ "$got" != "$expected" ]; then
  rm -rf dist/web
  echo "WebAssembly: bench under node gave '$got' nodes, expected $expected: not kept"
  exit 1
fi
echo "WebAssembly: bench signature $got under node"
(cd dist && npm pack ./web --silent --offline >/dev/null)
# The page as static files for any host, with the engine's browser files beside it.
echo "== the web page: dist/page"
scripts/web.sh build dist/page
(cd dist && sha256sum tessaryn-* web/tessaryn.* >SHA256SUMS)
cat dist/SHA256SUMS
