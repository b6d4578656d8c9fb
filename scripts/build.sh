#!/usr/bin/env bash
# Configures and builds into build/ (Ninja, ccache). Extra arguments go to the configure step.
set -euo pipefail
ROOT="$(cd "$(dirname "$0")/.." && pwd)"
BUILD_DIR="${SORVANTIK_BUILD_DIR:-$ROOT/build}"
JOBS="${SORVANTIK_JOBS:-$(nproc)}"

"$ROOT/scripts/deps.sh"
export CCACHE_DIR="${CCACHE_DIR:-$HOME/.cache/ccache}"
cmake -S "$ROOT" -B "$BUILD_DIR" -G Ninja -DCMAKE_BUILD_TYPE="${SORVANTIK_BUILD_TYPE:-Debug}" "$@"
cmake --build "$BUILD_DIR" -j "$JOBS"
