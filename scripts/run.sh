#!/usr/bin/env bash
# Installs what is missing, builds, and starts the app (under Xvfb when there is no display).
set -euo pipefail
ROOT="$(cd "$(dirname "$0")/.." && pwd)"
BUILD_DIR="${SORVANTIK_BUILD_DIR:-$ROOT/build}"

"$ROOT/scripts/build.sh" -DSORVANTIK_BUILD_TESTS=OFF
RUNTIME_MADE=""
if [ -z "${XDG_RUNTIME_DIR:-}" ]; then
  XDG_RUNTIME_DIR="$(mktemp -d /tmp/sorvantik-runtime.XXXXXX)"
  export XDG_RUNTIME_DIR
  RUNTIME_MADE="$XDG_RUNTIME_DIR"
fi
chmod 0700 "$XDG_RUNTIME_DIR"

SERVER_PID=""
cleanup() {
  if [ -n "$SERVER_PID" ]; then kill "$SERVER_PID" 2>/dev/null || true; fi
  if [ -n "$RUNTIME_MADE" ]; then rm -rf "$RUNTIME_MADE"; fi
}
trap cleanup EXIT
if [ -x "$BUILD_DIR/server/sorvantik-server" ]; then
  "$BUILD_DIR/server/sorvantik-server" --listen 127.0.0.1 &
  SERVER_PID=$!
fi

if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  xvfb-run -a -s "-screen 0 1280x1024x24" "$BUILD_DIR/host/sorvantik" "$@"
else
  "$BUILD_DIR/host/sorvantik" "$@"
fi
