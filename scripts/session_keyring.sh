#!/usr/bin/env bash
# Runs a command with a Secret Service when the machine has no desktop session (no session bus),
# as on a bare server under Xvfb: a private D-Bus session with a gnome-keyring that lives only for
# this run. Its keyring file sits in a temporary folder under a random password that is never
# written anywhere, so nothing of the keychain outlives the run; the app then asks to sign in again
# on its next start. With a desktop session the command runs as it is, against the desktop's keyring.
#   session_keyring.sh <command> [arguments...]
set -euo pipefail

if [ -z "${SORVANTIK_SESSION_KEYRING:-}" ]; then
  if [ -n "${DBUS_SESSION_BUS_ADDRESS:-}" ]; then
    exec "$@"
  fi
  for tool in dbus-run-session gnome-keyring-daemon; do
    command -v "$tool" >/dev/null || { echo "$tool fehlt (Pakete dbus, gnome-keyring)" >&2; exit 1; }
  done
  scratch="$(mktemp -d /tmp/sorvantik-session-keyring.XXXXXX)"
  trap 'rm -rf "$scratch"' EXIT
  chmod 0700 "$scratch"
  status=0
  SORVANTIK_SESSION_KEYRING="$scratch" dbus-run-session -- "$0" "$@" || status=$?
  exit "$status"
fi

# Inside the private session: only the keyring daemon keeps its files in the temporary folder.
head -c 32 /dev/urandom | base64 | tr -d '\n' |
  XDG_DATA_HOME="$SORVANTIK_SESSION_KEYRING" gnome-keyring-daemon --login --daemonize >/dev/null
eval "$(XDG_DATA_HOME="$SORVANTIK_SESSION_KEYRING" gnome-keyring-daemon --start --components=secrets 2>/dev/null |
  sed -n 's/^\([A-Z_]*=.*\)$/export \1/p')"
unset SORVANTIK_SESSION_KEYRING
exec "$@"
