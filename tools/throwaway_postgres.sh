#!/usr/bin/env bash
# A throwaway PostgreSQL server for tests: a new cluster in a new temp dir that listens on a unix socket in that
# dir only (no TCP port), trusted connections, removed again at the end.
#
#   tools/throwaway_postgres.sh        (driven through its standard input and output)
#
# It prints "ready SOCKET_DIR PORT USER" once the server takes connections, then reads commands, one a line:
#   crash   kill every server process with SIGKILL (no shutdown, no checkpoint), as a machine or OOM crash would
#   start   start the server again on the same data (crash recovery runs), then print "ready ..." again
#   stop    (or the end of its input, which is what happens when the test process ends, however it ends)
#           stop the server by its pid, remove the temp dir and exit
# (the command loop is tools/throwaway_server_loop.sh, shared with the other throwaway servers)
# Without the PostgreSQL server binaries it prints "skip <why>" and exits 77. Errors print "error <why>", exit 1.
# PostgreSQL refuses to run as root: as root the server runs as the `postgres` user, which then owns the dir.
set -u

bindir=${TD_PG_BINDIR:-}
if [ -z "$bindir" ]; then
  for d in /usr/lib/postgresql/*/bin; do [ -x "$d/postgres" ] && [ -x "$d/initdb" ] && bindir=$d; done
fi
if [ -z "$bindir" ] || [ ! -x "$bindir/postgres" ]; then
  echo "skip the PostgreSQL server binaries are not installed (/usr/lib/postgresql/*/bin); tools/bootstrap.sh installs them"
  exit 77
fi

port=5432  # only names the socket file: the server listens on no TCP port
root=$(mktemp -d "${TMPDIR:-/tmp}/td-pg-XXXXXX") || { echo "error cannot make a temp dir"; exit 1; }
if [ "$(id -u)" -eq 0 ]; then
  if ! id postgres >/dev/null 2>&1; then echo "error running as root but there is no postgres user"; rm -rf "$root"; exit 1; fi
  chown postgres: "$root"
  as=(runuser -u postgres --)
  user=postgres
else
  as=()
  user=$(id -un)
fi

pm=""  # the postmaster's pid

stop_server() {
  [ -n "$pm" ] || return 0
  kill -INT "$pm" 2>/dev/null  # fast shutdown: open sessions are ended, the data is checkpointed
  for _ in $(seq 1 300); do kill -0 "$pm" 2>/dev/null || break; sleep 0.05; done
  kill -0 "$pm" 2>/dev/null && kill -KILL "$pm" 2>/dev/null
  wait 2>/dev/null
  pm=""
}

crash_server() {
  [ -n "$pm" ] || return 0
  local children
  children=$(pgrep -P "$pm" || true)
  kill -KILL "$pm" $children 2>/dev/null
  for _ in $(seq 1 200); do
    local alive=0
    for p in $pm $children; do kill -0 "$p" 2>/dev/null && alive=1; done
    [ $alive -eq 0 ] && break
    sleep 0.05
  done
  wait 2>/dev/null
  pm=""
}

start_server() {
  "${as[@]}" "$bindir/postgres" -D "$root/data" -k "$root" -p "$port" -c listen_addresses='' \
    -c shared_buffers=16MB -c max_connections=50 -c synchronous_commit=on -c fsync=on \
    >>"$root/server.log" 2>&1 </dev/null &
  for _ in $(seq 1 600); do
    if "$bindir/pg_isready" -q -h "$root" -p "$port" 2>/dev/null && [ -s "$root/data/postmaster.pid" ]; then
      pm=$(head -n 1 "$root/data/postmaster.pid")
      echo "ready $root $port $user"
      return 0
    fi
    sleep 0.05
  done
  echo "error the server did not start: $(tail -n 3 "$root/server.log" | tr '\n' ' ')"
  return 1
}

. "$(dirname "${BASH_SOURCE[0]}")/throwaway_server_loop.sh"
if ! "${as[@]}" "$bindir/initdb" -D "$root/data" -U "$user" -A trust -E UTF8 --locale=C -N >"$root/initdb.log" 2>&1; then
  echo "error initdb failed: $(tail -n 3 "$root/initdb.log" | tr '\n' ' ')"
  rm -rf "$root"
  exit 1
fi
throwaway_serve
