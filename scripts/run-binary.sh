#!/usr/bin/env bash
# Runs an engine binary of any platform Tessaryn ships for on this machine: directly,
# under wine (a Windows program) or under qemu-user (a Linux binary for another processor).
# Usage: scripts/run-binary.sh BINARY [ARGS...]
# Environment: WINEPREFIX (default build/wine of the repository, made on first use).
set -euo pipefail
binary=$1
shift

# A Windows program starts with "MZ".
if [ "$(head -c 2 "$binary")" = MZ ]; then
  export WINEPREFIX=${WINEPREFIX:-$(cd "$(dirname "$0")/.." && pwd)/build/wine}
  export WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
  # The first start makes the prefix and says so on standard error: made apart, quietly.
  [ -d "$WINEPREFIX/drive_c" ] || wine wineboot --init >/dev/null 2>&1 || true
  exec wine "$binary" "$@"
fi

# The ELF header's machine field: 3 i386, 62 x86-64, 183 aarch64.
machine=$(od -An -tu2 -j18 -N2 "$binary" | tr -d ' ')
host=$(uname -m)
case "$machine:$host" in
  183:aarch64 | 62:x86_64 | 3:x86_64 | 3:i?86) exec "$binary" "$@" ;;
  183:*) exec qemu-aarch64 "$binary" "$@" ;;
  62:*) exec qemu-x86_64 "$binary" "$@" ;;
  *) echo "run-binary.sh: no way to run $binary (ELF machine $machine) on $host" >&2; exit 1 ;;
esac
