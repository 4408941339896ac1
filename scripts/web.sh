#!/usr/bin/env bash
# The board to play and analyse on in a browser (page/), over the WebAssembly engine.
#   scripts/web.sh             builds what is missing and serves the page on
#                              http://127.0.0.1:$PORT/ (PORT default 8080; HOST default
#                              127.0.0.1, HOST=0.0.0.0 for other machines) with the two
#                              cross-origin isolation headers
#   scripts/web.sh build DIR   only builds the page into DIR, as static files for any host
# What is missing: the engine's browser files (make wasm writes them into dist/web, anew
# when a source changed) and the page's npm packages (installed from
# page/package-lock.json, anew when it changed). JOBS: make's parallel jobs.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
mode=${1:-serve}

scripts/deps.sh web

# make rebuilds only what changed since the last build.
echo "== the WebAssembly engine (make wasm)"
make --no-print-directory -j "${JOBS:-$(nproc)}" wasm >/dev/null

stamp=page/node_modules/.lock-installed
if ! cmp -s page/package-lock.json "$stamp"; then
  echo "== the page's npm packages (npm ci in page/)"
  scripts/npm-ci.sh page
  cp page/package-lock.json "$stamp"
fi

case $mode in
  build)
    [ $# -eq 2 ] || { echo "usage: scripts/web.sh build DIR" >&2; exit 2; }
    node page/build.js "$2" dist/web
    ;;
  serve)
    node page/build.js build/page dist/web
    exec node page/serve.js build/page
    ;;
  *)
    echo "usage: scripts/web.sh [build DIR]" >&2
    exit 2
    ;;
esac
