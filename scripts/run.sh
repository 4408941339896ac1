#!/usr/bin/env bash
# Builds the optimised engine as ./tessaryn and runs it (arguments are passed on).
set -euo pipefail
cd "$(dirname "$0")/.."
# Neither the installer nor the build may read the engine's input: a GUI or a pipe may
# have written its first commands already.
scripts/deps.sh build </dev/null
make --no-print-directory -j "${JOBS:-$(nproc)}" build </dev/null >&2
exec ./tessaryn "$@"
