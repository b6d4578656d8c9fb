#!/usr/bin/env bash
# Runs a command against a PostgreSQL cluster of its own: a fresh temporary data folder, a free
# loopback port and a private socket folder, stopped and removed however the command ends. The
# command finds the cluster in SORVANTIK_TEST_DATABASE (an address without the database), psql in
# SORVANTIK_TEST_PSQL, and in SORVANTIK_TEST_PG_RESTART a program that restarts the cluster as an
# operator does (pg_ctl restart -m fast) and returns once it serves again. Exits 3 without running
# anything when PostgreSQL's programs are missing.
set -euo pipefail

BIN="$(ls -d /usr/lib/postgresql/*/bin 2>/dev/null | sort -V | tail -n 1 || true)"
if [ -z "$BIN" ] || [ ! -x "$BIN/initdb" ] || [ ! -x "$BIN/pg_ctl" ] || [ ! -x "$BIN/psql" ]; then
  exit 3
fi

# initdb and pg_ctl refuse root: as root the cluster belongs to the postgres user.
AS=()
if [ "$(id -u)" -eq 0 ]; then
  id postgres >/dev/null 2>&1 || exit 3
  AS=(runuser -u postgres --)
fi

DIR="$(mktemp -d /tmp/sorvantik-pg.XXXXXX)"
cleanup() {
  if [ -f "$DIR/data/postmaster.pid" ]; then
    "${AS[@]}" "$BIN/pg_ctl" -D "$DIR/data" -m immediate -w stop >/dev/null 2>&1 || true
  fi
  rm -rf "$DIR"
}
trap cleanup EXIT
trap 'exit 130' INT
trap 'exit 143' TERM

mkdir -m 0700 "$DIR/socket"
if [ "${#AS[@]}" -gt 0 ]; then
  chown -R postgres "$DIR"
fi
"${AS[@]}" "$BIN/initdb" -D "$DIR/data" -U postgres -A trust -E UTF8 --locale=C --no-sync >"$DIR/initdb.log" 2>&1 \
  || { cat "$DIR/initdb.log" >&2; exit 1; }

# A port nobody listens on; another program may still take it first, so a failed start tries again.
started=""
for _ in 1 2 3 4 5; do
  PORT=$((20000 + RANDOM % 40000))
  if (exec 3<>"/dev/tcp/127.0.0.1/$PORT") 2>/dev/null; then
    continue
  fi
  # Durability is not what these runs test: no flushes.
  if "${AS[@]}" "$BIN/pg_ctl" -D "$DIR/data" -l "$DIR/server.log" -w -t 60 start -o \
    "-c listen_addresses=127.0.0.1 -p $PORT -c unix_socket_directories=$DIR/socket -c fsync=off \
     -c synchronous_commit=off -c full_page_writes=off -c max_connections=300" >/dev/null 2>&1; then
    started=1
    break
  fi
done
if [ -z "$started" ]; then
  echo "PostgreSQL startete nicht:" >&2
  cat "$DIR/server.log" >&2 || true
  exit 1
fi

# pg_ctl restarts with the options the cluster was started with (postmaster.opts).
cat >"$DIR/restart.sh" <<EOF
#!/usr/bin/env bash
exec ${AS[*]} "$BIN/pg_ctl" -D "$DIR/data" -l "$DIR/server.log" -m fast -w -t 60 restart >/dev/null
EOF
chmod 0755 "$DIR/restart.sh"

export SORVANTIK_TEST_DATABASE="postgresql://postgres@127.0.0.1:$PORT/"
export SORVANTIK_TEST_PG_RESTART="$DIR/restart.sh"
export SORVANTIK_TEST_PSQL="$BIN/psql"
"$@"
