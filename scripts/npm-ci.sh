#!/usr/bin/env bash
# Installs the npm packages of a folder's lock file (npm ci) without npm's progress
# noise; when npm fails, says what failed and shows npm's own error lines instead of
# stopping silently. npm fetches the packages from its registry (registry.npmjs.org,
# or the one ~/.npmrc names), so this needs the network.
# Usage: scripts/npm-ci.sh FOLDER
set -euo pipefail
dir=$1
log=$(mktemp)
trap 'rm -f "$log"' EXIT
if ! (cd "$dir" && npm ci --no-audit --no-fund --loglevel=error) >"$log" 2>&1; then
  echo "npm ci in $dir failed; it fetches packages from the npm registry, which must be reachable. npm said:" >&2
  grep -E '^npm (ERR!|error)' "$log" | grep -vE '^npm (ERR!|error) +at ' | head -n 12 >&2 || cat "$log" >&2
  exit 1
fi
