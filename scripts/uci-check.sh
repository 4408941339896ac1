#!/usr/bin/env bash
# A short UCI session with a binary of any platform (through scripts/run-binary.sh), as a
# GUI would hold it: uci, isready, a position with moves, a timed search with isready
# answered during it, an infinite search that waits for stop, the same commands with
# CR LF line ends, the Syzygy tables of tests/data/syzygy read and a root answered from
# them (a build without the tables' library fails here), and quit with exit status 0.
# Every answer is awaited with a timeout.
# Usage: scripts/uci-check.sh ENGINE
set -euo pipefail
engine=$(cd "$(dirname "$1")" && pwd)/$(basename "$1")
here=$(cd "$(dirname "$0")" && pwd)
# The tables by a path relative to the repository, which wine reads as well.
cd "$here/.."
log=$(mktemp)
trap 'rm -f "$log"' EXIT

fail() {
  echo "uci session FAILED ($engine): $1; the session so far:"
  cat "$log"
  exit 1
}

# The legal moves of a position, from the binary's own perft.
legal_moves() { "$here/run-binary.sh" "$engine" perft 1 "$1" | tr -d '\r' | sed -n 's/^\([a-h][1-8][a-h][1-8][qrbn]\{0,1\}\): 1$/\1/p'; }

# timeout ends an engine that does not quit; it then exits 124.
coproc ENGINE { exec timeout 120 "$here/run-binary.sh" "$engine" 2>&1; }
pid=$ENGINE_PID

send() {
  echo "> $1" >>"$log"
  printf '%s\n' "$1" >&"${ENGINE[1]}"
}
# Reads lines until one starts with $1, within $2 seconds; leaves that line in $line.
expect() {
  local deadline=$((SECONDS + $2))
  while [ $SECONDS -lt $deadline ]; do
    if IFS= read -r -t $((deadline - SECONDS)) line <&"${ENGINE[0]}"; then
      line=${line%$'\r'}
      echo "< $line" >>"$log"
      [[ "$line" == "$1"* ]] && return 0
    else
      break
    fi
  done
  fail "no line starting '$1' within $2 s"
}
# Logs what the engine has written until it pauses for half a second (at most 5 s).
drain() {
  local deadline=$((SECONDS + 5))
  while [ $SECONDS -lt $deadline ] && IFS= read -r -t 0.5 line <&"${ENGINE[0]}"; do
    echo "< ${line%$'\r'}" >>"$log"
  done
}
# The bestmove of the search just started must be one of the legal moves in $1.
expect_legal_bestmove() {
  expect bestmove "$2"
  local move=${line#bestmove }
  move=${move%% *}
  grep -qx -- "$move" <<<"$1" || fail "bestmove '$move' is not legal here"
}

after_e4e5="rnbqkbnr/pppp1ppp/8/4p3/4P3/8/PPPP1PPP/RNBQKBNR w KQkq e6 0 2"
white_moves=$(legal_moves "$after_e4e5")
[ "$(wc -l <<<"$white_moves")" -eq 29 ] || fail "perft 1 does not list the 29 moves after e4 e5"

# Wine makes its prefix on the first start, which can take a while.
expect "Tessaryn" 60
send uci
expect "id name Tessaryn" 10
expect uciok 10
send isready
expect readyok 10

send "position startpos moves e2e4 e7e5"
send "go movetime 1000"
send isready
# readyok comes at once, long before the search ends.
expect readyok 2
grep -q '^< bestmove' "$log" && fail "the timed search ended before isready was answered"
expect_legal_bestmove "$white_moves" 10

send "go infinite"
expect "info depth" 10
sleep 1
drain
grep -q '^< bestmove' <(tail -n +"$(grep -n '^> go infinite' "$log" | cut -d: -f1)" "$log") &&
  fail "the infinite search answered before stop"
send stop
expect_legal_bestmove "$white_moves" 5

# Windows GUIs write CR LF: the same commands, the same answers.
send $'isready\r'
expect readyok 5
send $'position startpos moves e2e4 e7e5\r'
send $'go depth 4\r'
expect_legal_bestmove "$white_moves" 20

# The tables: the option is declared, the files counted, a root of them answered at once.
grep -q '^< option name SyzygyPath type string default <empty>$' "$log" ||
  fail "no SyzygyPath option: built without Debian's fathom source (scripts/deps.sh fetches it)"
send "setoption name SyzygyPath value tests/data/syzygy"
expect "info string" 10
[ "$line" = "info string 70 tablebase files found, up to 4 pieces" ] || fail "the tables were not read"
send "position fen 8/8/8/8/8/4k3/8/KQ6 w - - 0 1"
send "go depth 30"
expect "info depth" 10
[ "$line" = "info depth 1 score cp 19000 nodes 0 tbhits 1 pv b1f5 e3d4" ] || fail "the root was not answered from the tables"
expect "bestmove b1f5" 5

send quit
exec {ENGINE[1]}>&-
status=0
wait "$pid" || status=$?
[ $status -eq 0 ] || fail "exit status $status after quit"
echo "uci session: passed ($engine)"
