#!/usr/bin/env bash
# Configures and builds into build/ (Ninja, ccache). Extra arguments go to the configure step.
set -euo pipefail
ROOT="$(cd "$(dirname "$0")/.." && pwd)"
BUILD_DIR="${SORVANTIK_BUILD_DIR:-$ROOT/build}"
JOBS="${SORVANTIK_JOBS:-$(nproc)}"

DEPS_ARGS=()
for arg in "$@"; do
  case "$arg" in
    -DSORVANTIK_SANITIZE=ON | -DSORVANTIK_SANITIZE:BOOL=ON) DEPS_ARGS=(--sanitizer) ;;
  esac
done
"$ROOT/scripts/deps.sh" "${DEPS_ARGS[@]}"
export CCACHE_DIR="${CCACHE_DIR:-$HOME/.cache/ccache}"
# Paths below the project are hashed relative to it, so a clone in another folder reuses the
# compiled files of this one (those built without a precompiled header: see docs/ARCHITECTURE.md).
export CCACHE_BASEDIR="${CCACHE_BASEDIR:-$ROOT}"
export CCACHE_NOHASHDIR="${CCACHE_NOHASHDIR:-1}"
# Configuring takes half a minute of CPU: it is skipped when the folder was configured with the same
# options at the same commit (the build id is the commit). Ninja re-runs CMake by itself when a
# CMakeLists.txt changes or a file appears in a globbed folder.
CONFIGURED="$BUILD_DIR/.sorvantik-configured"
WANTED="$(printf '%s\n' "${SORVANTIK_BUILD_TYPE:-Debug}" "$@"; git -C "$ROOT" rev-parse HEAD 2>/dev/null || true)"
if [ ! -f "$BUILD_DIR/build.ninja" ] || [ ! -f "$CONFIGURED" ] || [ "$(cat "$CONFIGURED")" != "$WANTED" ]; then
  rm -f "$CONFIGURED"
  cmake -S "$ROOT" -B "$BUILD_DIR" -G Ninja -DCMAKE_BUILD_TYPE="${SORVANTIK_BUILD_TYPE:-Debug}" "$@"
  printf '%s\n' "$WANTED" > "$CONFIGURED"
fi
cmake --build "$BUILD_DIR" -j "$JOBS"
