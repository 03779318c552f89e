# Sourced by the package checks: runs a tumbledash-server command, waits for its "listening on" line, asks
# GET /healthz on that address and stops the server with SIGTERM, which must end it with status 0.
#   probe_server WORK_DIR COMMAND...
# Sets probe_address (where it listened); returns 1 with the reason in probe_error. The server's output
# stays in WORK_DIR/server.out and server.err; probe_pid names it while it runs (for the caller's exit trap).
probe_pid= probe_address= probe_error=
probe_server() {
  local work=$1 answer status=0
  shift
  probe_address= probe_error=
  "$@" >"$work/server.out" 2>"$work/server.err" &
  probe_pid=$!
  for _ in $(seq 300); do
    probe_address=$(sed -n 's/^listening on \([0-9.]*:[0-9]*\) .*/\1/p' "$work/server.out")
    [ -n "$probe_address" ] && break
    kill -0 "$probe_pid" 2>/dev/null || break
    sleep 0.1
  done
  if [ -z "$probe_address" ]; then
    kill "$probe_pid" 2>/dev/null || true
    probe_pid=
    probe_error="the server did not start: $(cat "$work/server.out" "$work/server.err")"
    return 1
  fi
  exec 3<>"/dev/tcp/${probe_address%:*}/${probe_address##*:}"
  printf 'GET /healthz HTTP/1.1\r\nHost: %s\r\nConnection: close\r\n\r\n' "$probe_address" >&3
  answer=$(cat <&3)
  exec 3<&-
  kill -TERM "$probe_pid"
  wait "$probe_pid" || status=$?
  probe_pid=
  if [[ "$answer" != "HTTP/1.1 200 "*$'\r\n\r\n'"ok"* ]]; then
    probe_error="GET /healthz answered: $answer"
    return 1
  fi
  if [ "$status" -ne 0 ]; then
    probe_error="the server ended with status $status after SIGTERM: $(cat "$work/server.err")"
    return 1
  fi
}
