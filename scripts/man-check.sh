#!/usr/bin/env bash
# Checks that a man page (default doc/tessaryn.6) renders cleanly:
#  - groff, with every warning on, and man -l (man-db, as a reader opens the page) print
#    no warning;
#  - every heading of a tagged paragraph (.TP or .TQ: a command, an option, a mode)
#    renders on a line of its own, whole, with its description after it: on the next
#    line, or beside it where man sets a heading narrower than the indent. A heading
#    written over two source lines puts its second half into the description, which
#    then starts with "[", a lowercase word or the like instead of a sentence.
# The page is laid out 250 columns wide for the headings, so that none wraps.
# Prints what is wrong and exits 1; exits 2 when groff or man is missing.
#   scripts/man-check.sh [PAGE]
set -euo pipefail
page=$(realpath "${1:-$(dirname "$0")/../doc/tessaryn.6}")

for tool in groff:groff-base man:man-db; do
  if ! command -v "${tool%%:*}" >/dev/null 2>&1; then
    echo "man-check: ${tool%%:*} not found (Debian package ${tool#*:}; scripts/deps.sh check installs it)" >&2
    exit 2
  fi
done

tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
export LC_ALL=C.UTF-8
# Plain text, neither bold nor underlined, with long lines.
render() { groff -man -Tutf8 -P-cbou -rLL=250n "$@"; }

failed=0
groff -man -Tutf8 -ww -z "$page" 2>"$tmp/warnings" || true
# --warnings=w passes -ww on to groff; the page is read through man-db's own pipeline.
MANWIDTH=80 man --warnings=w -l -P cat "$page" 2>>"$tmp/warnings" >/dev/null || true
if [ -s "$tmp/warnings" ]; then
  echo "man-check: $page renders with warnings:"
  sed 's/^/  /' "$tmp/warnings"
  failed=1
fi

# Each heading's source line, after "T " for a heading that a .TQ follows (its group goes
# on) and "L " for the last of a group, rendered alone in a section as the page is.
awk '/^\.(TP|TQ)([ \t]|$)/ { if (h != "") print (/^\.TQ/ ? "T " : "L ") h; getline h; next }
     h != "" { print "L " h; h = "" }
     END { if (h != "") print "L " h }' "$page" >"$tmp/headings.src"
: >"$tmp/headings"
while IFS= read -r line; do
  text=$(printf '.TH T 1\n.SH S\n%s\n.br\n@@\n' "${line#? }" | render | awk 'seen && /^ *@@$/ { exit } seen && NF { print; exit } /^S$/ { seen = 1 }')
  printf '%s\t%s\t%s\n' "${line%% *}" "$text" "${line#? }" >>"$tmp/headings"
done <"$tmp/headings.src"
if [ ! -s "$tmp/headings" ]; then
  echo "man-check: $page has no .TP heading"
  exit 1
fi

render "$page" >"$tmp/page"
# Finds each heading in order: a line that is the heading alone, or the heading, two
# spaces or more (one after a heading of six columns) and its description. The description starts as a sentence does (a
# capital, a digit or a quotation mark), on that line or the next one.
awk -F '\t' '
  function trim(s) { sub(/^ +/, "", s); return s }
  function sentence(s) { return s ~ /^[A-Z0-9"]/ }
  function clip(s) { return length(s) > 40 ? substr(s, 1, 40) "..." : s }
  NR == FNR { kind[++n] = $1; text[n] = $2; source[n] = $3; next }
  { line[++lines] = $0 }
  END {
    at = 1
    for (k = 1; k <= n; k++) {
      if (trim(text[k]) == "") {
        printf "man-check: a heading renders as nothing (source: %s)\n", source[k]
        bad = 1; continue
      }
      found = 0
      for (i = at; i <= lines; i++) {
        rest = substr(line[i], length(text[k]) + 1)
        # A heading one column narrower than the indent (7) has one space before its
        # description.
        beside = length(trim(text[k])) == 6 ? "^ [^ ]" : "^  "
        if (substr(line[i], 1, length(text[k])) == text[k] && (rest == "" || rest ~ beside)) { found = 1; break }
      }
      if (!found) {
        printf "man-check: heading \"%s\" does not render on a line of its own (source: %s)\n", trim(text[k]), source[k]
        bad = 1; continue
      }
      at = i + 1
      rest = trim(rest)
      after = i < lines ? trim(line[i + 1]) : ""
      if (kind[k] == "T") {
        next_heading = trim(text[k + 1])
        if (rest != "" || substr(after, 1, length(next_heading)) != next_heading) {
          printf "man-check: heading \"%s\" is not followed by the next heading of its group, \"%s\"\n", trim(text[k]), next_heading
          bad = 1
        }
      } else if (rest == "" && after == "") {
        printf "man-check: heading \"%s\" has no description after it\n", trim(text[k])
        bad = 1
      } else if (rest != "" ? !sentence(rest) : !sentence(after)) {
        printf "man-check: the description after heading \"%s\" starts with \"%s\": part of the heading on the next source line? (source: %s)\n", trim(text[k]), clip(rest != "" ? rest : after), source[k]
        bad = 1
      }
    }
    exit bad
  }' "$tmp/headings" "$tmp/page" || failed=1

if [ "$failed" -ne 0 ]; then exit 1; fi
echo "man-check: $(basename "$page") renders without warnings, $(wc -l <"$tmp/headings") headings each on a line of its own"
