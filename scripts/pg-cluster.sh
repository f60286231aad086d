#!/usr/bin/env bash
# A throw-away PostgreSQL cluster for the tests of the shared map database: initdb under a temporary
# folder as an unprivileged user, listening on a Unix socket in that folder only (no TCP port), with
# a database "orbis" that has PostGIS when it is installed.
#
#   eval "$(scripts/pg-cluster.sh start)"   # exports ORBIS_TEST_PG (a libpq address) and ORBIS_PG_CLUSTER
#   scripts/pg-cluster.sh stop "$ORBIS_PG_CLUSTER"
#
# start prints only those exports to stdout and fails when the server cannot be started; the tests
# then skip. The server runs with fsync off (nothing in it outlives the run); ORBIS_PG_FSYNC=on
# keeps it on, for timings comparable with a real server.
set -euo pipefail

bin=$(ls -d /usr/lib/postgresql/*/bin 2>/dev/null | sort -V | tail -n 1 || true)

as_owner() {
  if [ "$(id -u)" -eq 0 ]; then
    runuser -u nobody -- "$@"
  else
    "$@"
  fi
}

case "${1:-}" in
start)
  if [ -z "$bin" ] || [ ! -x "$bin/initdb" ]; then
    echo "pg-cluster: PostgreSQL server binaries not found (package postgresql-15)" >&2
    exit 1
  fi
  # In /tmp whatever TMPDIR says: the unprivileged owner must reach it, and a socket path has a
  # short length limit.
  dir=$(mktemp -d /tmp/orbis-pg.XXXXXX)
  owner=$(id -un)
  if [ "$(id -u)" -eq 0 ]; then
    owner=nobody
    chown nobody "$dir"
  fi
  chmod 700 "$dir"
  if ! as_owner "$bin/initdb" -D "$dir/data" -U "$owner" --auth=trust --encoding=UTF8 --locale=C \
      >"$dir/initdb.log" 2>&1; then
    cat "$dir/initdb.log" >&2
    rm -rf "$dir"
    exit 1
  fi
  if ! as_owner "$bin/pg_ctl" -D "$dir/data" -l "$dir/server.log" -w -t 60 start \
      -o "-c listen_addresses='' -c unix_socket_directories='$dir' -c fsync=${ORBIS_PG_FSYNC:-off} -c max_connections=40" \
      >/dev/null 2>&1; then
    cat "$dir/server.log" >&2 || true
    rm -rf "$dir"
    exit 1
  fi
  as_owner "$bin/createdb" -h "$dir" -U "$owner" orbis
  # PostGIS is optional: without it the database works, only the geometry columns are missing.
  as_owner "$bin/psql" -q -h "$dir" -U "$owner" -d orbis -c "CREATE EXTENSION IF NOT EXISTS postgis" \
      >/dev/null 2>&1 || echo "pg-cluster: PostGIS is not installed; geometry columns are left out" >&2
  echo "export ORBIS_PG_CLUSTER='$dir'"
  echo "export ORBIS_TEST_PG='postgresql:///orbis?host=$dir&user=$owner'"
  ;;
stop)
  dir=${2:-${ORBIS_PG_CLUSTER:-}}
  case "$dir" in
  */orbis-pg.*) ;;
  *)
    echo "pg-cluster: stop needs the folder start made" >&2
    exit 1
    ;;
  esac
  if [ -d "$dir/data" ] && [ -n "$bin" ]; then
    as_owner "$bin/pg_ctl" -D "$dir/data" -m immediate -w stop >/dev/null 2>&1 || true
  fi
  rm -rf "$dir"
  ;;
*)
  echo "usage: $0 start | stop DIR" >&2
  exit 2
  ;;
esac
