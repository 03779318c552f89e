#!/usr/bin/env bash
# End-to-end: the match simulator's devices play over the network against one real tumbledash-server.
#   run_sim_network.sh SIM_BINARY SERVER_BINARY OUTPUT_DIR
# The server listens on 127.0.0.1, port 0, with a fresh data folder; the simulator plays three two-seat
# matches of two humans (a device each) through it. Checked: the simulator's last line says every match
# finished, none diverged and none hung, and it exits 0; the server exits 0 on SIGTERM.
set -eu
sim=$1 server=$2 out=$3/sim-network
rm -rf "$out"
mkdir -p "$out"
data=$(mktemp -d)
srv_pid=
cleanup() {
  if [ -n "$srv_pid" ]; then kill "$srv_pid" 2>/dev/null || true; wait "$srv_pid" 2>/dev/null || true; fi
  rm -rf "$data"
}
trap cleanup EXIT
fail() { echo "FAIL: $*"; exit 1; }

start=$(date +%s)
"$server" --listen 127.0.0.1:0 --data "$data/server" --hash-cost minimum --durability normal --max-rate 5000 \
  >"$out/server.out" 2>"$out/server.err" &
srv_pid=$!
for _ in $(seq 1 3000); do
  grep -Eq '^listening on 127\.0\.0\.1:[0-9]+ ' "$out/server.out" 2>/dev/null && break
  kill -0 "$srv_pid" 2>/dev/null || { cat "$out/server.err"; fail "the server ended before listening"; }
  sleep 0.02
done
port=$(sed -n 's/^listening on 127\.0\.0\.1:\([0-9]*\) .*/\1/p' "$out/server.out")
[ -n "$port" ] || { cat "$out/server.err"; fail "the server did not start"; }
echo "server on port $port"

rc=0
"$sim" --data "$data/sim" --server "ws://127.0.0.1:$port" --matches 3 --seats 2 --humans 2 >"$out/sim.out" 2>"$out/sim.err" || rc=$?
cat "$out/sim.out"
last=$(tail -n 1 "$out/sim.out")
[ "$last" = "matches: 3, finished: 3, diverged: 0, hung: 0" ] ||
  { tail -n 20 "$out/sim.err"; fail "the simulator's last line is \"$last\""; }
[ "$rc" -eq 0 ] || fail "the simulator exited with status $rc"

kill -TERM "$srv_pid"
src=0
wait "$srv_pid" || src=$?
srv_pid=
[ "$src" -eq 0 ] || { tail -n 20 "$out/server.err"; fail "the server exited with status $src on SIGTERM"; }
echo "passed in $(( $(date +%s) - start )) s"
