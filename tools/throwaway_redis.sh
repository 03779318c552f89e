#!/usr/bin/env bash
# A throwaway Redis server for tests: a new server in a new temp dir that listens on a unix socket in that dir
# only (no TCP port), keeps nothing on disk, and is removed again at the end.
#
#   tools/throwaway_redis.sh        (driven through its standard input and output)
#
# It prints "ready SOCKET" once the server answers PING, then reads commands, one a line:
#   crash   kill the server with SIGKILL (everything it held is gone, as after a crash without persistence)
#   start   start it again on the same socket, then print "ready SOCKET" again
#   stop    (or the end of its input, which is what happens when the test process ends, however it ends)
#           stop the server by its pid, remove the temp dir and exit
# (the command loop is tools/throwaway_server_loop.sh, shared with the other throwaway servers)
# Where redis-server cannot run it prints "error <why>" and exits 1: the tests that need it fail, saying why.
set -u

server=$(command -v redis-server || echo /usr/bin/redis-server)
if [ ! -x "$server" ]; then
  echo "error redis-server is not installed; tools/bootstrap.sh installs it (Debian package redis-server)"
  exit 1
fi
root=$(mktemp -d "${TMPDIR:-/tmp}/td-redis-XXXXXX") || { echo "error cannot make a temp dir"; exit 1; }
socket=$root/redis.sock
pid=""

stop_server() {
  [ -n "$pid" ] || return 0
  kill -TERM "$pid" 2>/dev/null
  for _ in $(seq 1 200); do kill -0 "$pid" 2>/dev/null || break; sleep 0.02; done
  kill -0 "$pid" 2>/dev/null && kill -KILL "$pid" 2>/dev/null
  wait "$pid" 2>/dev/null
  pid=""
}

crash_server() {
  [ -n "$pid" ] || return 0
  kill -KILL "$pid" 2>/dev/null
  wait "$pid" 2>/dev/null
  pid=""
}

start_server() {
  rm -f "$socket"
  "$server" --port 0 --unixsocket "$socket" --unixsocketperm 700 --dir "$root" --save '' --appendonly no \
    --daemonize no --logfile "$root/server.log" --databases 16 </dev/null >/dev/null 2>&1 &
  pid=$!
  for _ in $(seq 1 500); do
    if [ -S "$socket" ] && { [ -z "$(command -v redis-cli)" ] || [ "$(redis-cli -s "$socket" ping 2>/dev/null)" = PONG ]; }; then
      echo "ready $socket"
      return 0
    fi
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.02
  done
  echo "error redis-server did not start: $(tail -n 3 "$root/server.log" 2>/dev/null | tr '\n' ' ')"
  return 1
}

. "$(dirname "${BASH_SOURCE[0]}")/throwaway_server_loop.sh"
throwaway_serve
