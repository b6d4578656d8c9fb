#!/usr/bin/env bash
# Installs what is missing, builds, and starts the app (under Xvfb when there is no display).
set -euo pipefail
ROOT="$(cd "$(dirname "$0")/.." && pwd)"
BUILD_DIR="${SORVANTIK_BUILD_DIR:-$ROOT/build}"

"$ROOT/scripts/build.sh" -DSORVANTIK_BUILD_TESTS=OFF
export XDG_RUNTIME_DIR="${XDG_RUNTIME_DIR:-$(mktemp -d /tmp/sorvantik-runtime.XXXXXX)}"
chmod 0700 "$XDG_RUNTIME_DIR"

SERVER_PID=""
if [ -x "$BUILD_DIR/server/sorvantik-server" ]; then
  "$BUILD_DIR/server/sorvantik-server" --listen 127.0.0.1 &
  SERVER_PID=$!
  trap '[ -n "$SERVER_PID" ] && kill "$SERVER_PID" 2>/dev/null || true' EXIT
fi

if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  xvfb-run -a -s "-screen 0 1280x1024x24" "$BUILD_DIR/host/sorvantik" "$@"
else
  "$BUILD_DIR/host/sorvantik" "$@"
fi
