#!/usr/bin/env bash
# Checks the include rule between the folders of src: a file includes headers of its
# own folder and of the folders below it, never of a folder above it. The folders,
# lowest first; each may use every folder before it in the list:
layers=(board eval search agent uci)
# Prints every include that breaks the rule as "file:line: text (why)", and every
# source file outside these folders, and exits 1 when there is any; changes nothing.
# Includes in angle brackets count when they name one of the folders (<board/bits.h>);
# other ones are the system's. Run from anywhere:
#   scripts/layers-check.sh [SOURCE_DIR]    (default: src)
set -euo pipefail
cd "$(dirname "$0")/.."
root=${1:-src}
root=${root%/}

# The position of a folder in the list, or -1 when it is none of them.
level() {
    local i
    for i in "${!layers[@]}"; do
        if [ "${layers[$i]}" = "$1" ]; then
            echo "$i"
            return
        fi
    done
    echo -1
}

include_pattern='^[[:space:]]*#[[:space:]]*include[[:space:]]*["<]'
quoted_pattern='^[[:space:]]*#[[:space:]]*include[[:space:]]*"'
problems=0
report() {
    echo "$1"
    problems=$((problems + 1))
}

while IFS= read -r -d '' file; do
    relative=${file#"$root"/}
    folder=${relative%%/*}
    if [ "$folder" = "$relative" ] || [ "$(level "$folder")" -lt 0 ]; then
        report "$file: outside the folders ${layers[*]}"
        continue
    fi
    own=$(level "$folder")
    while IFS= read -r hit; do
        number=${hit%%:*}
        text=${hit#*:}
        # The first path element of the included name, and whether it is quoted.
        target=$(sed -E "s/${include_pattern}([^\">]*).*/\\1/" <<<"$text")
        quoted=0
        [[ "$text" =~ $quoted_pattern ]] && quoted=1
        [[ "$target" == */* ]] || continue  # a header beside the file, or a system one
        used=${target%%/*}
        other=$(level "$used")
        if [ "$other" -lt 0 ]; then
            [ "$quoted" = 1 ] && report "$file:$number: $text (\"$used\" is none of the folders ${layers[*]})"
        elif [ "$other" -gt "$own" ]; then
            report "$file:$number: $text ($folder is below $used)"
        fi
    done < <(grep -nE "$include_pattern" "$file" || true)
done < <(find "$root" -type f \( -name '*.cpp' -o -name '*.h' -o -name '*.hpp' -o -name '*.cc' \) -print0 | sort -z)

if [ "$problems" -gt 0 ]; then
    echo "layers-check: $problems include(s) or file(s) break the order ${layers[*]}"
    exit 1
fi
echo "layers-check: every include of $root keeps the order ${layers[*]}"
