#!/usr/bin/env bash
# Builds the libFuzzer targets (preset "fuzz") and runs each of them for a while on a
# copy of its seed corpus; fails on the first crash, hang, leak or sanitizer report.
# Usage: scripts/fuzz.sh [SECONDS_PER_TARGET] [OUTDIR]
#   SECONDS_PER_TARGET  default 20 (the three targets take about a minute)
#   OUTDIR              default build/fuzz/run; holds corpus/<target> (the seeds plus
#                       what the run found), <target>.log and any crash-*/timeout-* files
# Environment: FUZZ_JOBS=N runs N processes per target (default 1);
#              FUZZ_TARGETS="fen moves" runs only some targets.
set -euo pipefail
cd "$(dirname "$0")/.."

seconds=${1:-20}
outdir=${2:-build/fuzz/run}
jobs=${FUZZ_JOBS:-1}
targets=${FUZZ_TARGETS:-fen moves commands}

cmake --preset fuzz >/dev/null
cmake --build --preset fuzz

mkdir -p "$outdir"
status=0
for t in $targets; do
  corpus="$outdir/corpus/$t"
  mkdir -p "$corpus"
  cp -n tests/fuzz/corpus/"$t"/* "$corpus"/
  log="$outdir/$t.log"
  echo "== fuzz $t: ${seconds}s, $jobs job(s), log $log"
  # -timeout: one input may take at most 10 s; -rss_limit_mb: the tables of the commands
  # target stay below 4 MB, so 2 GB only trips on a real leak or runaway allocation.
  args=(-max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -max_len=4096
        -artifact_prefix="$outdir/$t-" -print_final_stats=1)
  if [ "$jobs" -gt 1 ]; then
    args+=(-fork="$jobs" -ignore_crashes=0)
  fi
  if ! build/fuzz/fuzz_"$t" "${args[@]}" "$corpus" >"$log" 2>&1; then
    echo "fuzz $t FAILED; the end of $log:"
    tail -n 40 "$log"
    status=1
    continue
  fi
  # The final coverage line (one process: "#N DONE cov: ..."; -fork: "#N: cov: ...").
  grep -E '^#[0-9]+(:|[[:space:]]+DONE) +cov:' "$log" | tail -n 1 || true
done
[ $status -eq 0 ] && echo "== fuzzing passed"
exit $status
