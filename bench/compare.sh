#!/usr/bin/env bash
# Compares the speed of two or more engine binaries by their `bench`, run interleaved
# (A B C, then B C A, ...) on one processor core, so that the machine's drift falls on
# every binary alike. Prints each binary's minimum, median and maximum nps, and its
# median ratio to the first binary within the same round (the figure to trust on a
# busy machine). Every run must give the same node count, or the script stops.
# Usage: bench/compare.sh [-n ROUNDS] [-c CORE] [-a 'BENCH ARGS'] BINARY BINARY...
#   -n ROUNDS     runs of each binary (default 10)
#   -c CORE       the core to pin to with taskset (default: the idlest core over one
#                 second before the runs; -c '' runs unpinned)
#   -a ARGS       arguments after `bench` (default none: the signature run)
# Environment: KEEP=FILE keeps the raw runs there (round, binary index, nodes, nps).
# Example: bench/compare.sh -n 20 /tmp/tessaryn-main ./tessaryn
set -euo pipefail
rounds=10
core=auto
bench_args=""
while getopts "n:c:a:" opt; do
  case $opt in
    n) rounds=$OPTARG ;;
    c) core=$OPTARG ;;
    a) bench_args=$OPTARG ;;
    *) sed -n '2,14s/^# \{0,1\}//p' "$0" >&2; exit 2 ;;
  esac
done
shift $((OPTIND - 1))
if [ $# -lt 2 ]; then
  sed -n '2,14s/^# \{0,1\}//p' "$0" >&2
  exit 2
fi
binaries=("$@")
for binary in "${binaries[@]}"; do
  [ -x "$binary" ] || { echo "compare.sh: $binary is not an executable" >&2; exit 2; }
done
# The core with the most idle time over one second (/proc/stat: user nice system idle).
idlest_core() {
  local before
  before=$(grep '^cpu[0-9]' /proc/stat)
  sleep 1
  { echo "$before"; grep '^cpu[0-9]' /proc/stat; } | awk '
    { idle = $5 + $6; if ($1 in first) { d = idle - first[$1]; if (best == "" || d > most) { most = d; best = $1 } } else first[$1] = idle }
    END { sub("cpu", "", best); print best }'
}
[ "$core" = auto ] && core=$(idlest_core)
pin=()
[ -n "$core" ] && pin=(taskset -c "$core")
run_binary="$(dirname "$0")/../scripts/run-binary.sh"

# One line per run: round, binary index, nodes, nps.
results=$(mktemp)
trap '[ -n "${KEEP:-}" ] && cp "$results" "$KEEP"; rm -f "$results"' EXIT
count=${#binaries[@]}
nodes_seen=""
for ((round = 0; round < rounds; round++)); do
  for ((k = 0; k < count; k++)); do
    i=$(((round + k) % count))
    # shellcheck disable=SC2086 # the bench arguments are split on purpose
    last=$("${pin[@]}" "$run_binary" "${binaries[i]}" bench $bench_args 2>/dev/null | tr -d '\r' | tail -n 1)
    read -r nodes word nps _ <<<"$last"
    if [ "$word" != nodes ] || [ -z "$nps" ]; then
      echo "compare.sh: ${binaries[i]} printed no bench result ('$last')" >&2
      exit 1
    fi
    if [ -z "$nodes_seen" ]; then
      nodes_seen=$nodes
    elif [ "$nodes" != "$nodes_seen" ]; then
      echo "compare.sh: ${binaries[i]} searched $nodes nodes, another run $nodes_seen" >&2
      exit 1
    fi
    echo "$round $i $nodes $nps" >>"$results"
  done
  printf '.' >&2
done
echo >&2

echo "$nodes_seen nodes a run, $rounds rounds${core:+, core $core}"
printf '%-40s %10s %10s %10s %22s\n' binary "min nps" "median" "max" "ratio to first: median"
# The median of the numbers on standard input, one a line.
median() { sort -g | awk '{ v[NR] = $1 } END { printf "%.6f\n", (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }
for ((i = 0; i < count; i++)); do
  own=$(awk -v i="$i" '$2 == i { print $4 }' "$results" | sort -n)
  # This binary's nps against the first binary's in the same round.
  ratios=$(awk -v i="$i" '{ nps[$1 " " $2] = $4; rounds[$1] = 1 }
    END { for (r in rounds) printf "%.4f\n", nps[r " " i] / nps[r " 0"] }' "$results" | sort -g)
  printf '%-40s %10d %10.0f %10d %10.3f (%.3f-%.3f)\n' "${binaries[i]}" "$(head -n 1 <<<"$own")" \
    "$(median <<<"$own")" "$(tail -n 1 <<<"$own")" "$(median <<<"$ratios")" \
    "$(head -n 1 <<<"$ratios")" "$(tail -n 1 <<<"$ratios")"
done
