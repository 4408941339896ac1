#!/usr/bin/env bash
# Random UCI sessions against the engine of one or more builds (tests/stress/stress_test.cpp).
#
#   tests/stress/stress.sh [-n SEQUENCES] [-s SEED] [-j JOBS] [-B] [PRESET | BUILD_DIR]...
#
# Runs SEQUENCES sessions (default 200) from SEED (default: the test's own) with JOBS
# engines at a time (default 4) for each build, by default the presets release and tsan.
# A PRESET is configured and built first unless -B is given; a BUILD_DIR (any path with
# a slash) is used as it is. ThreadSanitizer builds stop at their first report
# (TSAN_OPTIONS=halt_on_error=1 exitcode=66) and the session fails.
#   tests/stress/stress.sh                      # the short variant, release and tsan
#   tests/stress/stress.sh -n 5000 -s 1 -j 6     # a long one
set -euo pipefail
cd "$(dirname "$0")/../.."

sequences=200 seed="" jobs=4 build=1
while getopts "n:s:j:B" opt; do
  case "$opt" in
    n) sequences=$OPTARG ;;
    s) seed=$OPTARG ;;
    j) jobs=$OPTARG ;;
    B) build=0 ;;
    *) sed -n '2,13p' "$0"; exit 2 ;;
  esac
done
shift $((OPTIND - 1))
targets=("$@")
[ ${#targets[@]} -gt 0 ] || targets=(release tsan)

export TSAN_OPTIONS="${TSAN_OPTIONS:-halt_on_error=1 exitcode=66}"
status=0
for target in "${targets[@]}"; do
  if [[ "$target" == */* ]]; then
    dir=$target
  else
    dir=build/$target
    if [ "$build" = 1 ]; then
      echo "== build $target"
      cmake --preset "$target" >/dev/null
      cmake --build "$dir" --target tessaryn tessaryn_tests
    fi
  fi
  echo "== stress: $dir, $sequences sequences"
  start=$(date +%s)
  if TESSARYN_STRESS_SEQUENCES=$sequences TESSARYN_STRESS_SEED=$seed TESSARYN_STRESS_JOBS=$jobs \
      "$dir/tessaryn_tests" --gtest_filter=Stress.RandomSessions --gtest_brief=1; then
    echo "== stress: $dir passed in $(( $(date +%s) - start )) s"
  else
    echo "== stress: $dir FAILED"
    status=1
  fi
done
exit $status
