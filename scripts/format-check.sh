#!/usr/bin/env bash
# Checks every C++ file under src, tests and bench against .clang-format. Prints the
# files that differ and exits 1 when there are any; changes nothing. Run from anywhere.
#   CLANG_FORMAT=clang-format-14 scripts/format-check.sh
set -euo pipefail
cd "$(dirname "$0")/.."

formatter=${CLANG_FORMAT:-}
if [ -z "$formatter" ]; then
    for candidate in clang-format-14 clang-format; do
        if command -v "$candidate" >/dev/null 2>&1; then formatter=$candidate; break; fi
    done
fi
if [ -z "$formatter" ]; then
    echo "format-check: clang-format not found (set CLANG_FORMAT)" >&2
    exit 2
fi

differ=()
while IFS= read -r -d '' file; do
    if ! "$formatter" --style=file "$file" | cmp -s - "$file"; then differ+=("$file"); fi
done < <(find src tests bench -type f \( -name '*.cpp' -o -name '*.h' -o -name '*.hpp' -o -name '*.cc' \) -print0 | sort -z)

if [ ${#differ[@]} -gt 0 ]; then
    echo "format-check: ${#differ[@]} file(s) differ from .clang-format:"
    printf '  %s\n' "${differ[@]}"
    exit 1
fi
echo "format-check: every file matches .clang-format"
