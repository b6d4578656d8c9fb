#!/usr/bin/env bash
# Fails when a C++ file differs from what clang-format makes of it (.clang-format at the root).
# Usage: scripts/check_format.sh [repository root]
set -euo pipefail
ROOT="${1:-$(cd "$(dirname "$0")/.." && pwd)}"
cd "$ROOT"
report="$(mktemp)"
trap 'rm -f "$report"' EXIT
count="$(find app packages host server bench tests -name build -prune -o \( -name '*.cpp' -o -name '*.h' \) -print \
         2>/dev/null | wc -l)"
# Files in batches across all cores; clang-format names each file that would change.
find app packages host server bench tests -name build -prune -o \( -name '*.cpp' -o -name '*.h' \) -print0 \
    2>/dev/null \
  | xargs -0 -r -n 40 -P "$(nproc)" clang-format --style=file --dry-run --Werror 2>"$report" || true
mapfile -t unformatted < <(grep -o '^[^:]*:[0-9]*:[0-9]*: error' "$report" | cut -d: -f1 | sort -u)
if [ ${#unformatted[@]} -gt 0 ]; then
  printf 'Nicht formatiert (clang-format -i <Datei>): %s\n' "${unformatted[@]}"
  exit 1
fi
if grep -q . "$report"; then
  cat "$report" >&2
  exit 1
fi
echo "Formatierung geprüft: ${count} Dateien."
