#!/usr/bin/env bash
# Runs a command against a real gnome-keyring in a private D-Bus session, with a private HOME
# and XDG_RUNTIME_DIR, so that it never touches the user's own keyring. The keyring daemon ends
# with the session.
#   run_with_private_keyring.sh <test binary> [arguments...]
set -euo pipefail

if [ -z "${SORVANTIK_PRIVATE_KEYRING:-}" ]; then
  for tool in dbus-run-session gnome-keyring-daemon; do
    command -v "$tool" >/dev/null || { echo "$tool fehlt (Pakete dbus, gnome-keyring)" >&2; exit 1; }
  done
  scratch="$(mktemp -d /tmp/sorvantik-keyring.XXXXXX)"
  trap 'rm -rf "$scratch"' EXIT
  mkdir -p "$scratch/home" "$scratch/runtime"
  chmod 0700 "$scratch/runtime"
  status=0
  # Without a display: a locked keyring would otherwise put its unlock prompt on the user's screen
  # and wait there for an answer instead of failing the call the test expects to fail.
  env -u DBUS_SESSION_BUS_ADDRESS -u GNOME_KEYRING_CONTROL -u DISPLAY -u WAYLAND_DISPLAY \
    HOME="$scratch/home" XDG_RUNTIME_DIR="$scratch/runtime" XDG_DATA_HOME="$scratch/home/.local/share" \
    SORVANTIK_PRIVATE_KEYRING=1 \
    dbus-run-session -- "$0" "$@" || status=$?
  exit "$status"
fi

# Inside the private session: create and unlock the login keyring, then serve the Secret Service.
# The daemon takes all of stdin as the password; tests that lock the keyring unlock it with it.
export SORVANTIK_PRIVATE_KEYRING_PASSWORD='sorvantik-test'
printf '%s' "$SORVANTIK_PRIVATE_KEYRING_PASSWORD" | gnome-keyring-daemon --login --daemonize >/dev/null
eval "$(gnome-keyring-daemon --start --components=secrets 2>/dev/null | sed -n 's/^\([A-Z_]*=.*\)$/export \1/p')"
exec "$@"
