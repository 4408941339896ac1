#!/bin/sh
# Installs the harness's locked dependencies when missing, then runs a match.
# Arguments go to match.js (see --help).
set -e
here=$(cd "$(dirname "$0")" && pwd)
if [ ! -f "$here/node_modules/chess.js/package.json" ]; then
  (cd "$here" && npm ci --no-audit --no-fund --loglevel=error >&2)
fi
exec node "$here/match.js" "$@"
