#!/usr/bin/env bash
# Installs what is missing, builds, and starts the app (under Xvfb when there is no display).
#   run.sh [--profile NAME] [app arguments...]
# With --profile NAME another app starts beside the first one: its own config and data folder
# (~/.local/share/sorvantik-profiles/NAME), its own private keyring, and the account and WebUntis
# servers the first run started (it starts none of its own).
set -euo pipefail
ROOT="$(cd "$(dirname "$0")/.." && pwd)"
PROFILE=""
if [ "${1:-}" = "--profile" ]; then
  PROFILE="${2:-}"
  if ! [[ "$PROFILE" =~ ^[A-Za-z0-9_-]+$ ]]; then
    echo "--profile braucht einen Namen aus Buchstaben, Ziffern, - und _." >&2
    exit 2
  fi
  shift 2
fi
# Where the first run leaves the addresses of its servers for the profiles.
RUN_STATE="${XDG_RUNTIME_DIR:-/tmp}/sorvantik-run-$(id -u)"
if [ -n "$PROFILE" ]; then
  if [ ! -s "$RUN_STATE/servers" ]; then
    echo "Kein laufender Kontoserver: zuerst ./scripts/run.sh ohne --profile starten." >&2
    exit 1
  fi
  PROFILE_HOME="${XDG_DATA_HOME:-$HOME/.local/share}/sorvantik-profiles/$PROFILE"
  mkdir -p "$PROFILE_HOME/config" "$PROFILE_HOME/data" "$PROFILE_HOME/cache"
  export XDG_CONFIG_HOME="$PROFILE_HOME/config" XDG_DATA_HOME="$PROFILE_HOME/data" XDG_CACHE_HOME="$PROFILE_HOME/cache"
  # shellcheck disable=SC1091
  . "$RUN_STATE/servers"
  export SORVANTIK_ACCOUNT_SERVER SORVANTIK_WEBUNTIS_SERVER
  # A keyring of its own even on a desktop: the desktop's would hand it the first app's keys.
  unset DBUS_SESSION_BUS_ADDRESS
fi
# A folder of its own: the test command builds build/ with other options, and switching between
# the two must not reconfigure either. The app a teacher runs is optimised (a Debug build opens the
# grade matrix twice as slowly) and keeps debug information for a debugger or a profile.
BUILD_DIR="${SORVANTIK_BUILD_DIR:-$ROOT/build-run}"
export SORVANTIK_BUILD_DIR="$BUILD_DIR"
export SORVANTIK_BUILD_TYPE="${SORVANTIK_BUILD_TYPE:-RelWithDebInfo}"

"$ROOT/scripts/build.sh" -DSORVANTIK_BUILD_TESTS=OFF
RUNTIME_MADE=""
if [ -z "${XDG_RUNTIME_DIR:-}" ]; then
  XDG_RUNTIME_DIR="$(mktemp -d /tmp/sorvantik-runtime.XXXXXX)"
  export XDG_RUNTIME_DIR
  RUNTIME_MADE="$XDG_RUNTIME_DIR"
fi
chmod 0700 "$XDG_RUNTIME_DIR"

SERVER_PID=""
PORTS_FILE=""
UNTIS_PID=""
UNTIS_PORTS=""
cleanup() {
  if [ -n "$SERVER_PID" ]; then
    kill "$SERVER_PID" 2>/dev/null || true
    rm -f "$RUN_STATE/servers"
  fi
  if [ -n "$UNTIS_PID" ]; then kill "$UNTIS_PID" 2>/dev/null || true; fi
  if [ -n "$RUNTIME_MADE" ]; then rm -rf "$RUNTIME_MADE"; fi
  if [ -n "$PORTS_FILE" ]; then rm -f "$PORTS_FILE"; fi
  if [ -n "$UNTIS_PORTS" ]; then rm -f "$UNTIS_PORTS"; fi
}
trap cleanup EXIT
# The port of a server's first line {"port":…} in the file, once it is there (empty when none came).
port_of() {
  for _ in $(seq 1 100); do
    [ -s "$1" ] && break
    sleep 0.1
  done
  sed -n 's/.*"port":\([0-9]*\).*/\1/p' "$1" | head -n 1
}
if [ -z "$PROFILE" ] && [ -x "$BUILD_DIR/server/sorvantik-server" ]; then
  SERVER_DATA="${SORVANTIK_SERVER_DATA:-${XDG_DATA_HOME:-$HOME/.local/share}/sorvantik-server}"
  # The server asks for the versions of the legal texts the app ships.
  # The shipped documents are the one source of these dates ("fassung", YYYY-MM-DD).
  legal_version() {
    local version
    version="$(sed -n 's/^[[:space:]]*"fassung"[[:space:]]*:[[:space:]]*"\([0-9]\{4\}-[0-9]\{2\}-[0-9]\{2\}\)".*/\1/p' \
      "$ROOT/assets/legal/$1.json" 2>/dev/null | head -n 1)"
    if [ -z "$version" ]; then
      echo "assets/legal/$1.json nennt keine Fassung (YYYY-MM-DD)." >&2
      exit 1
    fi
    echo "$version"
  }
  TERMS_VERSION="$(legal_version agb)"
  PRIVACY_VERSION="$(legal_version datenschutz)"
  IMPRESSUM_VERSION="$(legal_version impressum)"
  PORTS_FILE="$(mktemp)"
  "$BUILD_DIR/server/sorvantik-server" --listen 127.0.0.1 --port 0 --data-dir "$SERVER_DATA" \
    --ensure-local-account --terms-version "$TERMS_VERSION" \
    --privacy-version "$PRIVACY_VERSION" --impressum-version "$IMPRESSUM_VERSION" \
    > "$PORTS_FILE" &
  SERVER_PID=$!
  PORT="$(port_of "$PORTS_FILE")"
  if [ -z "$PORT" ]; then
    echo "Der Kontoserver ist nicht gestartet." >&2
    exit 1
  fi
  # A loopback http address is the only run-time override the app accepts.
  export SORVANTIK_ACCOUNT_SERVER="http://127.0.0.1:$PORT"
fi

# Our WebUntis stand-in with the demo school; its accounts get passwords of this installation,
# kept in its data folder. It names the demo login once on start.
if [ -z "$PROFILE" ] && [ -x "$BUILD_DIR/server/webuntis/sorvantik-webuntis" ]; then
  UNTIS_DATA="${SORVANTIK_WEBUNTIS_DATA:-${XDG_DATA_HOME:-$HOME/.local/share}/sorvantik-webuntis}"
  UNTIS_PORTS="$(mktemp)"
  "$BUILD_DIR/server/webuntis/sorvantik-webuntis" --port 0 --data-dir "$UNTIS_DATA" --print-login > "$UNTIS_PORTS" &
  UNTIS_PID=$!
  UNTIS_PORT="$(port_of "$UNTIS_PORTS")"
  if [ -z "$UNTIS_PORT" ]; then
    echo "Die WebUntis-Nachbildung ist nicht gestartet." >&2
    exit 1
  fi
  # As for the account server: only a loopback http address overrides the build's WebUntis domain.
  export SORVANTIK_WEBUNTIS_SERVER="http://127.0.0.1:$UNTIS_PORT"
fi

if [ -z "$PROFILE" ] && [ -n "${SORVANTIK_ACCOUNT_SERVER:-}" ]; then
  mkdir -p "$RUN_STATE"
  chmod 0700 "$RUN_STATE"
  printf 'SORVANTIK_ACCOUNT_SERVER=%q\nSORVANTIK_WEBUNTIS_SERVER=%q\n' "$SORVANTIK_ACCOUNT_SERVER" \
    "${SORVANTIK_WEBUNTIS_SERVER:-}" > "$RUN_STATE/servers"
fi

# Without a desktop session there is no Secret Service: the app then gets one for this run.
KEYRING="$ROOT/scripts/session_keyring.sh"
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  xvfb-run -a -s "-screen 0 1280x1024x24" "$KEYRING" "$BUILD_DIR/host/sorvantik" "$@"
else
  "$KEYRING" "$BUILD_DIR/host/sorvantik" "$@"
fi
