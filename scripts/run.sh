#!/usr/bin/env bash
# Builds the optimised engine as ./tessaryn and runs it (arguments are passed on).
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/deps.sh build
make --no-print-directory -j "${JOBS:-$(nproc)}" build >&2
exec ./tessaryn "$@"
