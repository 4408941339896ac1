#!/usr/bin/env bash
# Tests scripts/man-check.sh: the man page as it is passes, and copies of it broken in
# the ways a man page breaks fail, each with the message that names the fault.
set -euo pipefail
cd "$(dirname "$0")/.."
page=doc/tessaryn.6
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

passed=0
failed=0
fail() { echo "man-check-test: $1"; failed=$((failed + 1)); }

if out=$(scripts/man-check.sh "$page" 2>&1); then
  passed=$((passed + 1))
else
  fail "$page fails:"$'\n'"$out"
fi

# name | sed script that breaks the page | what the report must say
cases=(
  'go heading over two source lines|s/^\\fBgo\\fR \(.*\)$/.B go\n\1/|description after heading "go" starts with "['
  'position heading in the macros of old|s/^\\fBposition startpos\\fR .*$/.BR "position startpos" " [" moves\n.IR "move ..." ]/|starts with "move ...]"'
  'a heading of a group set apart from the next|s/^\.TQ$/.TP/|has no description after it'
  'a heading that renders as nothing|s/^\.B stop$/.\\" stop/|renders as nothing'
  'an undefined macro|s/^\.B quit$/.QUIT/|warning: macro'
  'an undefined string|s/^Sets an option/\\*[nothing]&/|warning'
)
for row in "${cases[@]}"; do
  IFS='|' read -r name script expected <<<"$row"
  sed "$script" "$page" >"$tmp/broken.6"
  if cmp -s "$page" "$tmp/broken.6"; then
    fail "$name: the sed script changed nothing"
  elif out=$(scripts/man-check.sh "$tmp/broken.6" 2>&1); then
    fail "$name: passed the check"
  elif [[ $out != *"$expected"* ]]; then
    fail "$name: the report lacks '$expected':"$'\n'"$out"
  else
    passed=$((passed + 1))
  fi
done

echo "man-check-test: $passed passed, $failed failed"
[ "$failed" -eq 0 ]
