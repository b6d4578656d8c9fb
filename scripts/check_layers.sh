#!/usr/bin/env bash
# Fails when an include crosses a layer: the domain packages stay free of the App, the host, the
# UI and network modules of Qt and SQLite; the App never reaches into the host; the server stands
# on the packages alone; app/core and app/shared never reach into app/features, app/core/providers
# never into app/core/settings or app/core/school_year; only packages/crypto calls the cryptography
# libraries; QML binds no German text.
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
# Inside the App the core and the shared widgets stand below the features: a feature's provider
# that the core reads is declared in app/core/providers (a port) and defined by the feature. Tests
# may put both together.
while IFS= read -r entry; do
  report "${entry%:*} bindet ${entry##*:} ein (app/core und app/shared kennen app/features nicht)"
done < <(includes app/core app/shared | grep -v '/tests/' | grep -E ':app/features/[^:]*$' || true)
# The settings and the school year stand on the providers: what the providers (the holidays among
# them) read of them is declared in app/core/providers and defined by them.
while IFS= read -r entry; do
  report "${entry%:*} bindet ${entry##*:} ein (app/core/providers kennt app/core/settings und app/core/school_year nicht)"
done < <(includes app/core/providers | grep -v '/tests/' | grep -E ':app/core/(settings|school_year)/[^:]*$' || true)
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

# QML holds no German text: a text, title, name, label or placeholder bound to a literal word is
# refused; its view-model hands the text over (docs/ARCHITECTURE.md, "Add a screen").
while IFS= read -r line; do
  report "${line%%:*}:$(echo "$line" | cut -d: -f2) bindet deutschen Text im QML (der Text kommt aus dem View-Model)"
done < <(grep -rnE --include='*.qml' \
           '^[[:space:]]*([A-Za-z]+\.)?(text|title|name|placeholderText|label|description)[[:space:]]*:[[:space:]]*"[A-ZÄÖÜ][a-zäöüß]+' \
           app 2>/dev/null || true)

# The co_await rule (docs/ARCHITECTURE.md, "Async rules"): GCC 12 destroys some temporaries of a
# suspending co_await expression twice. Refused inside the expression (up to its ';'): an aggregate
# built there (a type name other than Q… followed by '{'), a lambda with copied captures, and any
# '?:' (the check cannot see whether it chooses a class value). Name the value before the co_await.
read -r -d '' UNSAFE_CO_AWAIT <<'PERL' || true
for my $file (@ARGV) {
  open my $fh, "<", $file or next; local $/; my $code = <$fh>; close $fh;
  next unless $code =~ /\bco_await\b/;
  $code =~ s{//[^\n]*}{}g;
  $code =~ s{/\*.*?\*/}{ my $c = $&; $c =~ s/[^\n]//g; $c }gse;
  $code =~ s{"(?:[^"\\\n]|\\.)*"}{""}g;
  while ($code =~ /\bco_await\b/g) {
    my $start = pos($code);
    my $line = 1 + (substr($code, 0, $start) =~ tr/\n//);
    my ($expr) = substr($code, $start) =~ /^([^;]*)/s;
    my @forms;
    push @forms, "ein Aggregat" if $expr =~ /(?<![\w:])(?!Q[A-Z])[A-Z]\w*\s*\{/;
    while ($expr =~ /(?:^|[(,=\s])\[([^\]]*)\]\s*(?:\(|\{|mutable)/g) {
      my @copied = grep { /^\s*(?:=|\*this|[A-Za-z_]\w*(?:\s*=.*)?)\s*$/ && !/^\s*this\s*$/ } split /,/, $1;
      if (@copied) { push @forms, "ein Lambda mit kopierten Captures"; last; }
    }
    push @forms, "ein ?:" if $expr =~ /\?(?:[^:]|::)*:(?!:)/;
    print "$file:$line: co_await über " . join(" und ", @forms) . " (vorher benennen)\n" if @forms;
  }
}
PERL
while IFS= read -r line; do
  report "$line"
done < <(find packages app host server bench tests \( -name '*.cpp' -o -name '*.h' \) -print0 2>/dev/null \
           | sort -z | xargs -0 perl -e "$UNSAFE_CO_AWAIT")

if [ "$failures" -gt 0 ]; then
  echo "$failures Schichtverletzung(en)."
  exit 1
fi
echo "Schichten geprüft: keine Verletzung."
