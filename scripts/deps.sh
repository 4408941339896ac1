#!/usr/bin/env bash
# Installs what the build needs on Debian, or, when not root, prints the one
# apt-get line to run. Usage: scripts/deps.sh build|check
set -euo pipefail

want=()
need_cmd() { command -v "$1" >/dev/null 2>&1 || want+=("$2"); }
need_file() { [ -e "$1" ] || want+=("$2"); }

need_cmd make make
need_cmd g++ g++
need_cmd cmake cmake
need_cmd ninja ninja-build
if [ "${1:-build}" = check ]; then
  need_file /usr/lib/gcc/x86_64-linux-gnu/12/32/libstdc++.a g++-multilib
  need_file /usr/src/googletest/CMakeLists.txt googletest
  need_cmd clang++ clang
  need_file /usr/lib/llvm-14/lib/clang/14.0.6/lib/linux/libclang_rt.fuzzer-x86_64.a libclang-rt-14-dev
  need_file /usr/include/benchmark/benchmark.h libbenchmark-dev
  need_cmd node nodejs
  need_cmd npm npm
  [ -x /usr/games/stockfish ] || command -v stockfish >/dev/null 2>&1 || want+=(stockfish)
fi

[ ${#want[@]} -eq 0 ] && exit 0
if [ "$(id -u)" -eq 0 ]; then
  export DEBIAN_FRONTEND=noninteractive
  apt-get update -qq
  apt-get install -y -qq "${want[@]}" >/dev/null
else
  echo "Missing packages. Run as root:"
  echo "  apt-get install -y ${want[*]}"
  exit 1
fi
