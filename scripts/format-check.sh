#!/usr/bin/env bash
# Checks every C++ file under src, tests and bench against .clang-format. Prints the
# files that differ and exits 1 when there are any; changes nothing. Run from anywhere.
#   scripts/format-check.sh           check with clang-format 15
#   scripts/format-check.sh --which   print the clang-format it would run, or why there is none (exit 2)
#   CLANG_FORMAT=path scripts/format-check.sh   check with another clang-format
#
# The layout is the one clang-format 15 gives. Other versions break some lines
# differently (Debian 12's clang-format is 14 and Debian 13's is 19; 19 spaces a pointer
# to member as "T C::* p"), so one version is pinned for Debian 12 and 13 alike: 15.0.0,
# the binary that the npm package clang-format 1.8.0 carries for x86-64 Linux, which
# scripts/deps.sh check installs into build/clang-format from scripts/clang-format's lock
# file. Debian 12's clang-format-15 gives the same layout and is taken when that is missing.
set -euo pipefail
cd "$(dirname "$0")/.."

pinned=build/clang-format/node_modules/clang-format/bin/linux_x64/clang-format

find_formatter() {
    if [ -n "${CLANG_FORMAT:-}" ]; then
        echo "$CLANG_FORMAT"
        return
    fi
    local candidate
    for candidate in "$pinned" clang-format-15 clang-format; do
        if command -v "$candidate" >/dev/null 2>&1 &&
            "$candidate" --version 2>/dev/null | grep 'version 15\.' >/dev/null; then
            echo "$candidate"
            return
        fi
    done
    if [ "$(uname -m)" = x86_64 ]; then
        echo "format-check: clang-format 15 not found: scripts/deps.sh check installs it (the npm package" \
            "clang-format 1.8.0, into $pinned); Debian 12's package clang-format-15 also does" >&2
    else
        echo "format-check: clang-format 15 not found: the npm package clang-format 1.8.0 carries it for" \
            "x86-64 only; install clang-format 15 (Debian 12: package clang-format-15) or set CLANG_FORMAT" >&2
    fi
    return 2
}

formatter=$(find_formatter) || exit 2
if [ "${1:-}" = --which ]; then
    echo "$formatter"
    exit 0
fi

differ=()
while IFS= read -r -d '' file; do
    if ! "$formatter" --style=file "$file" | cmp -s - "$file"; then differ+=("$file"); fi
done < <(find src tests bench -type f \( -name '*.cpp' -o -name '*.h' -o -name '*.hpp' -o -name '*.cc' \) -print0 | sort -z)

if [ ${#differ[@]} -gt 0 ]; then
    echo "format-check: ${#differ[@]} file(s) differ from .clang-format ($formatter):"
    printf '  %s\n' "${differ[@]}"
    exit 1
fi
echo "format-check: every file matches .clang-format"
