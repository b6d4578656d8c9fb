#!/usr/bin/env bash
# Installs what is missing, checks the layers, builds, and runs every test.
set -euo pipefail
ROOT="$(cd "$(dirname "$0")/.." && pwd)"
BUILD_DIR="${SORVANTIK_BUILD_DIR:-$ROOT/build}"

"$ROOT/scripts/deps.sh"
"$ROOT/scripts/check_layers.sh" "$ROOT"
# The build folder keeps the record of files found formatted: only changed files are checked again.
"$ROOT/scripts/check_format.sh" "$ROOT" "$BUILD_DIR/.sorvantik-formatted"
# Line tables only: the tests need file and line in a trace, not a debugger's view of locals.
"$ROOT/scripts/build.sh" -DSORVANTIK_BUILD_TESTS=ON -DSORVANTIK_DEBUG_INFO=lines
export QT_QPA_PLATFORM="${QT_QPA_PLATFORM:-offscreen}"
# A private runtime folder for this run (Qt warns without one when running as root).
if [ -z "${XDG_RUNTIME_DIR:-}" ]; then
  XDG_RUNTIME_DIR="$(mktemp -d /tmp/sorvantik-runtime.XXXXXX)"
  export XDG_RUNTIME_DIR
  trap 'rm -rf "$XDG_RUNTIME_DIR"' EXIT
fi
chmod 0700 "$XDG_RUNTIME_DIR"
cd "$BUILD_DIR"
# One process per test folder (and the checks that every case lies in exactly one folder); the
# entries of single cases, labelled "case", would run everything a second time. Three folders per
# core: much of a folder's time is spent waiting for timers, servers and other threads.
echo "Server-Tests auf SQLite: mit allen Tests (ctest)"
ctest --output-on-failure -LE case -j "$((3 * ${SORVANTIK_JOBS:-$(nproc)}))" --timeout 600
# The server suite once more on PostgreSQL, in a cluster of its own: the suites that reach the
# server's storage.
echo "Server-Tests auf PostgreSQL"
PG_SUITES="-HandlerPool.*:EnvelopeReader.*:WireJson.*:RequestLogCap.*:UntisStandInRulesTest.*"
PG_SUITES+=":ListenerLimits.*:HolidayImportTest.*:ServerStoreThreads.*:JsonScanner.*"
status=0
"$ROOT/scripts/with_postgres.sh" timeout 600 "$BUILD_DIR/tests/sorvantik_server_tests" --gtest_brief=1 \
  --gtest_filter="$PG_SUITES" || status=$?
if [ "$status" -eq 3 ]; then
  echo "PostgreSQL-Programme fehlen (postgresql-15): Server-Tests nur auf SQLite"
elif [ "$status" -ne 0 ]; then
  exit "$status"
else
  # Devices of one account converge over the fixed seeds against the server on PostgreSQL too.
  echo "Konvergenztest der Geräte auf PostgreSQL"
  "$ROOT/scripts/with_postgres.sh" timeout 600 "$BUILD_DIR/tests/sorvantik_app_tests" --gtest_brief=1 \
    --gtest_filter="Devices/SyncConvergenceTest.*"
fi
