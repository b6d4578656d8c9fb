#!/usr/bin/env bash
# Fails when an include crosses a layer: the domain packages stay free of the App, the host, the
# UI and network modules of Qt and SQLite; the App never reaches into the host; the server stands
# on the packages alone; only packages/crypto calls the cryptography libraries.
# Usage: scripts/check_layers.sh [repository root]
set -euo pipefail
ROOT="${1:-$(cd "$(dirname "$0")/.." && pwd)}"
cd "$ROOT"

QT_INCLUDE="$(dirname "$(find /usr/include -maxdepth 3 -type d -name QtCore -path '*qt6*' | head -n1)")"
if [ -z "$QT_INCLUDE" ] || [ ! -d "$QT_INCLUDE" ]; then
  echo "check_layers: Qt 6 headers not found" >&2
  exit 2
fi

# Every header a forbidden Qt module offers, by the name an include would use.
forbidden_qt() {
  for module in QtGui QtQuick QtQml QtNetwork; do
    echo "$module"
    (cd "$QT_INCLUDE/$module" && find . -maxdepth 1 -type f -printf '%f\n')
  done | sort -u
}

failures=0
report() {
  echo "Schichtverletzung: $1"
  failures=$((failures + 1))
}

# include lines of the given folders as "file:line:header"
includes() {
  grep -rnE --include='*.h' --include='*.cpp' '^[[:space:]]*#[[:space:]]*include[[:space:]]*[<"]' "$@" \
    | sed -E 's/^([^:]+:[0-9]+):[[:space:]]*#[[:space:]]*include[[:space:]]*[<"]([^>"]+)[>"].*/\1:\2/'
}

QT_NAMES="$(mktemp)"
trap 'rm -f "$QT_NAMES"' EXIT
forbidden_qt > "$QT_NAMES"

while IFS= read -r line; do
  report "$line"
done < <(includes packages | awk -F: -v names="$QT_NAMES" '
  BEGIN { while ((getline name < names) > 0) qt[name] = 1 }
  {
    header = $3; where = $1 ":" $2; module = header; sub(/\/.*/, "", module)
    if (header ~ /^(app|host|server)\//) print where " bindet " header " ein (packages/ kennt App, Host und Server nicht)"
    else if (header ~ /^sqlite3(ext)?\.h$/) print where " bindet " header " ein (packages/ ist frei von SQLite)"
    else if ((header ~ /\// && module in qt) || header in qt) print where " bindet " header " ein (Qt-Modul nur in app/)"
  }')
while IFS= read -r entry; do
  report "${entry%:*} bindet ${entry##*:} ein (app/ kennt den Host nicht)"
done < <(includes app | grep -E ':host/[^:]*$' || true)
while IFS= read -r entry; do
  report "${entry%:*} bindet ${entry##*:} ein (server/ kennt App und Host nicht)"
done < <(includes server | grep -E ':(app|host)/[^:]*$' || true)

while IFS= read -r entry; do
  case "$entry" in
    packages/crypto/*) ;;
    *) report "${entry%:*} bindet ${entry##*:} ein (nur packages/crypto ruft OpenSSL, libsodium und libargon2)" ;;
  esac
done < <(includes packages app host server bench tests 2>/dev/null \
           | grep -E ':(openssl/[^:]*|sodium(/[^:]*)?\.h|sodium|argon2\.h)$' || true)

if [ "$failures" -gt 0 ]; then
  echo "$failures Schichtverletzung(en)."
  exit 1
fi
echo "Schichten geprüft: keine Verletzung."
