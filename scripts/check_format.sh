#!/usr/bin/env bash
# Fails when a C++ file differs from what clang-format makes of it (.clang-format at the root).
# Usage: scripts/check_format.sh [repository root] [record file]
# With a record file (the test command keeps one in its build folder), files found formatted are
# written down with their content hash, and a later run checks only files that changed since: the
# same content, path, clang-format and .clang-format give the same answer.
set -euo pipefail
ROOT="${1:-$(cd "$(dirname "$0")/.." && pwd)}"
RECORD="${2:-}"
cd "$ROOT"
report="$(mktemp)"
all="$(mktemp)"
todo="$(mktemp)"
trap 'rm -f "$report" "$all" "$todo"' EXIT
find app packages host server bench tests -name build -prune -o \( -name '*.cpp' -o -name '*.h' \) -print0 \
    2>/dev/null | xargs -0 -r sha1sum | LC_ALL=C sort -k2 > "$all"
count="$(wc -l < "$all")"
key="$(clang-format --version) $(sha1sum < .clang-format)"
if [ -n "$RECORD" ] && [ -f "$RECORD" ] && [ "$(head -n 1 "$RECORD")" = "$key" ]; then
  # Lines of "hash  path" not in the record: new or changed files.
  tail -n +2 "$RECORD" | LC_ALL=C sort | LC_ALL=C comm -23 <(LC_ALL=C sort "$all") - > "$todo"
else
  cp "$all" "$todo"
fi
# Files in batches across all cores; clang-format names each file that would change.
cut -c43- "$todo" | tr '\n' '\0' \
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
if [ -n "$RECORD" ]; then
  mkdir -p "$(dirname "$RECORD")"
  { echo "$key"; cat "$all"; } > "$RECORD.tmp"
  mv "$RECORD.tmp" "$RECORD"
fi
echo "Formatierung geprüft: ${count} Dateien ($(wc -l < "$todo") neu oder geändert)."
