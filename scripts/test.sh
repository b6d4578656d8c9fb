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
PG_OUT="$(mktemp -d /tmp/sorvantik-pg-out.XXXXXX)"
OWN_RUNTIME=""
cleanup() {
  rm -rf "$PG_OUT" ${OWN_RUNTIME:+"$OWN_RUNTIME"}
}
trap cleanup EXIT
# A private runtime folder for this run (Qt warns without one when running as root).
if [ -z "${XDG_RUNTIME_DIR:-}" ]; then
  XDG_RUNTIME_DIR="$(mktemp -d /tmp/sorvantik-runtime.XXXXXX)"
  OWN_RUNTIME="$XDG_RUNTIME_DIR"
  export XDG_RUNTIME_DIR
fi
chmod 0700 "$XDG_RUNTIME_DIR"
cd "$BUILD_DIR"

# Beside ctest, each in a PostgreSQL cluster of its own: the server suites that reach the server's
# storage once more, and the devices of one account converging over the fixed seeds against the
# server. Much of all three runs is waiting for servers and timers; their output follows ctest's.
PG_SUITES="-HandlerPool.*:EnvelopeReader.*:WireJson.*:RequestLogCap.*:UntisStandInRulesTest.*"
PG_SUITES+=":ListenerLimits.*:HolidayImportTest.*:ServerStoreThreads.*:JsonScanner.*"
"$ROOT/scripts/with_postgres.sh" timeout 600 "$BUILD_DIR/tests/sorvantik_server_tests" --gtest_brief=1 \
  --gtest_filter="$PG_SUITES" >"$PG_OUT/server.log" 2>&1 &
server_pid=$!
"$ROOT/scripts/with_postgres.sh" timeout 600 "$BUILD_DIR/tests/sorvantik_app_tests" --gtest_brief=1 \
  --gtest_filter="Devices/SyncConvergenceTest.*" >"$PG_OUT/convergence.log" 2>&1 &
convergence_pid=$!

# One process per test folder (and the checks that every case lies in exactly one folder); the
# entries of single cases, labelled "case", would run everything a second time. Three folders per
# core: much of a folder's time is spent waiting for timers, servers and other threads.
echo "Server-Tests auf SQLite: mit allen Tests (ctest)"
ctest_status=0
ctest --output-on-failure -LE case -j "$((3 * ${SORVANTIK_JOBS:-$(nproc)}))" --timeout 600 || ctest_status=$?

server_status=0
wait "$server_pid" || server_status=$?
convergence_status=0
wait "$convergence_pid" || convergence_status=$?
if [ "$server_status" -eq 3 ]; then
  echo "PostgreSQL-Programme fehlen (postgresql-15): Server-Tests nur auf SQLite"
  server_status=0
  convergence_status=0
else
  echo "Server-Tests auf PostgreSQL"
  cat "$PG_OUT/server.log"
  echo "Konvergenztest der Geräte auf PostgreSQL"
  cat "$PG_OUT/convergence.log"
fi
for status in "$ctest_status" "$server_status" "$convergence_status"; do
  if [ "$status" -ne 0 ]; then
    exit "$status"
  fi
done
