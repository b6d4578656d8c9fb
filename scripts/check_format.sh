#!/usr/bin/env bash
# Fails when a C++ file differs from what clang-format makes of it (.clang-format at the root).
# Usage: scripts/check_format.sh [repository root]
set -euo pipefail
ROOT="${1:-$(cd "$(dirname "$0")/.." && pwd)}"
cd "$ROOT"
mapfile -t files < <(find app packages host server bench tests -name build -prune -o \
                       \( -name '*.cpp' -o -name '*.h' \) -print 2>/dev/null | sort)
unformatted=()
for file in "${files[@]}"; do
  if ! clang-format --style=file "$file" | cmp -s - "$file"; then
    unformatted+=("$file")
  fi
done
if [ ${#unformatted[@]} -gt 0 ]; then
  printf 'Nicht formatiert (clang-format -i <Datei>): %s\n' "${unformatted[@]}"
  exit 1
fi
echo "Formatierung geprüft: ${#files[@]} Dateien."
