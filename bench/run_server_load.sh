#!/usr/bin/env bash
# Load of one tumbledash-server over loopback, beside redis-server on the same machine, with one table of
# figures at the end.
#
#   bench/run_server_load.sh [SERVER_BINARY [DRIVER_BINARY]]
#
# Binaries default to build/release/tumbledash-server and build/release/bench_server_load; nothing is built
# here. Settings through the environment: SESSIONS (idle sessions, default 20000), ROOMS (rooms of four and
# Redis channels with three subscribers, default 1000), RATES (events per second per sender, one fan-out run
# each, default "10 20 40"), BENCH_SECONDS (measured seconds per run, default 10), PAYLOAD (bytes of content, default 32),
# THREADS (the driver's io_contexts, default 2), NODES (2: also compare one node of a cluster with two, on one
# throwaway PostgreSQL and one throwaway Redis; default 1), NODE_CORES (cores each cluster node is pinned to,
# default 0: not pinned; on a machine shared with other work pinned cores may be the busy ones), CLUSTER_RATE
# (events per second per sender of the cluster's fan-out, default 10).
#
# The cluster comparison offers the same load twice: two drivers at once (each SESSIONS idle sessions, then
# each ROOMS rooms at CLUSTER_RATE), first both against one node, then one against each of two nodes. Every
# node is configured alike: its own NODE_CORES cores when pinned, and --max-sessions SESSIONS in the idle round
# (a node's capacity: SESSIONS is capped at this shell's file limit, which is what one process can hold; past
# it a node answers 503 at once instead of leaving sockets in its listen queue). So one node meets the limits
# one server process has, and the second node brings its own. SINGLE=0 skips the rounds of one server alone.
#
# Both servers listen on 127.0.0.1 on free ports and are stopped by their pid on exit. Each run gets a fresh
# tumbledash-server with --hash-cost minimum --durability normal (guest logins hash no password either way) and
# --max-sessions above the count; its --max-rate stays at the default 50 per session, and every sender stays
# under it.
set -eu
root="$(cd "$(dirname "$0")/.." && pwd)"
server="${1:-$root/build/release/tumbledash-server}"
driver="${2:-$root/build/release/bench_server_load}"
sessions="${SESSIONS:-20000}"
rooms="${ROOMS:-1000}"
rates="${RATES:-10 20 40}"
seconds="${BENCH_SECONDS:-10}"
payload="${PAYLOAD:-32}"
threads="${THREADS:-2}"
nodes="${NODES:-1}"

for b in "$server" "$driver"; do
  [ -x "$b" ] || { echo "run_server_load: $b is missing (make release-build, or pass the binaries' paths)" >&2; exit 1; }
done
"$root/tools/bootstrap.sh"  # redis-server is one of its packages
command -v redis-server >/dev/null || { echo "run_server_load: redis-server is not installed" >&2; exit 1; }

# Every session is a socket in the driver and one in the server: raise the file limit as far as allowed.
ulimit -n 65536 2>/dev/null || ulimit -n "$(ulimit -Hn)"
fdlimit="$(ulimit -n)"
note_cap=""
if [ "$fdlimit" != unlimited ] && [ $((sessions + 100)) -gt "$fdlimit" ]; then
  note_cap="asked for $sessions idle sessions; the file limit here is $fdlimit per process (hard limit), so $((fdlimit - 100)) were opened"
  sessions=$((fdlimit - 100))
fi
[ $((4 * rooms + 100)) -le "$fdlimit" ] || { echo "run_server_load: $((4 * rooms)) sockets exceed the file limit $fdlimit" >&2; exit 1; }

work="$(mktemp -d /tmp/td-server-load.XXXXXX)"
server_pid=""
redis_pid=""
stop_pid() {  # pid: TERM, then wait up to 10 s, then KILL
  local pid="$1"
  [ -n "$pid" ] || return 0
  kill -TERM "$pid" 2>/dev/null || return 0
  for _ in $(seq 100); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
  kill -KILL "$pid" 2>/dev/null || true
  wait "$pid" 2>/dev/null || true
}
node_pids=()
cleanup() {
  stop_pid "$server_pid"
  stop_pid "$redis_pid"
  for p in "${node_pids[@]}"; do stop_pid "$p"; done
  rm -rf "$work"
}
trap cleanup EXIT

free_port() { python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])'; }

server_port=""
pin_server=""  # cores for the next server (taskset), empty: any
start_server() {  # name, extra flags...
  local name="$1"
  shift
  mkdir -p "$work/$name"
  ${pin_server:+taskset -c "$pin_server"} "$server" --listen 127.0.0.1:0 --data "$work/$name/data" \
    --hash-cost minimum --durability normal "$@" >"$work/$name/out" 2>"$work/$name/log" &
  server_pid=$!
  for _ in $(seq 100); do
    server_port="$(sed -n 's/^listening on 127\.0\.0\.1:\([0-9]*\) .*/\1/p' "$work/$name/out")"
    [ -n "$server_port" ] && return 0
    kill -0 "$server_pid" 2>/dev/null || break
    sleep 0.1
  done
  echo "run_server_load: tumbledash-server did not start:" >&2
  cat "$work/$name/out" "$work/$name/log" >&2
  exit 1
}
stop_server() { stop_pid "$server_pid"; server_pid=""; }

redis_port=""
start_redis() {
  for _ in 1 2 3 4 5; do
    redis_port="$(free_port)"
    redis-server --bind 127.0.0.1 --port "$redis_port" --save '' --appendonly no --daemonize no \
      --maxclients $((4 * rooms + 100)) >"$work/redis.log" 2>&1 &
    redis_pid=$!
    for _ in $(seq 50); do
      if redis-cli -h 127.0.0.1 -p "$redis_port" ping 2>/dev/null | grep -q PONG; then return 0; fi
      kill -0 "$redis_pid" 2>/dev/null || break
      sleep 0.1
    done
    stop_pid "$redis_pid"
    redis_pid=""
  done
  echo "run_server_load: redis-server did not start:" >&2
  cat "$work/redis.log" >&2
  exit 1
}

# The driver's "result ..." line of a run, and one key=value of it.
results=()
run_driver() {  # label, driver arguments...
  local label="$1"
  shift
  echo "== $label: bench_server_load $*"
  local out="$work/driver.out"
  "$driver" "$@" --threads "$threads" | tee "$out" || true
  results+=("$label $(grep '^result ' "$out" | tail -1)")
}
value() {  # label key
  local line
  for line in "${results[@]}"; do
    if [ "${line%% *}" = "$1" ]; then
      echo "$line" | tr ' ' '\n' | sed -n "s/^$2=//p"
      return
    fi
  done
  echo "-"
}

echo "tumbledash-server: $server"
echo "flags: --hash-cost minimum --durability normal --max-sessions above the run's count; --max-rate default (50/s)"
echo "redis: $(redis-server --version | head -1)"
echo "file limit: $fdlimit; machine: $(nproc) cores"
[ -z "$note_cap" ] || echo "note: $note_cap"

if [ "${SINGLE:-1}" != 0 ]; then
start_server idle --max-sessions $((sessions + 1000))
run_driver idle idle --port "$server_port" --server-pid "$server_pid" --sessions "$sessions"
# A second round on the same server (new accounts): growth again means memory kept per closed session, none
# means the first round's pages are reused.
run_driver idle2 idle --port "$server_port" --server-pid "$server_pid" --sessions "$sessions"
stop_server

start_redis
for rate in $rates; do
  start_server "fanout$rate" --max-sessions $((4 * rooms + 1000))
  run_driver "fanout$rate" fanout --port "$server_port" --rooms "$rooms" --rate "$rate" --seconds "$seconds" \
    --payload "$payload"
  stop_server
  run_driver "redis$rate" redis --port "$redis_port" --rooms "$rooms" --rate "$rate" --seconds "$seconds" \
    --payload "$payload"
done
stop_pid "$redis_pid"
redis_pid=""

echo
echo "Simulated: signed-in guest sessions (hello, loginWithCustomId); rooms of four (room token, room connect,"
echo "createRoom, three joinRoom) with one sender raising event 50 (a $payload-byte text carrying its send time) and"
echo "three receivers. Not simulated: game rules, bots' moves, chat, leaderboards. Redis: one publisher and three"
echo "SUBSCRIBE connections per channel, PUBLISH of the same $payload-byte content. Latency: send to receipt, one process."
echo
printf '%-46s %18s %14s %12s\n' "figure" "tumbledash-server" "redis-server" "goal"
printf '%-46s %18s %14s %12s\n' "idle sessions held (signed in)" "$(value idle held) of $(value idle asked)" "-" "20000"
printf '%-46s %18s %14s %12s\n' "  KiB per session (VmRSS growth / sessions)" "$(value idle kib_per_session)" "-" "< 16"
printf '%-46s %18s %14s %12s\n' "    of which WebSocket + hello" "$(value idle kib_per_open)" "-" ""
printf '%-46s %18s %14s %12s\n' "    of which guest login" "$(value idle kib_per_login)" "-" ""
printf '%-46s %18s %14s %12s\n' "  VmRSS KiB after all closed (round 1)" "$(value idle rss_closed_kib)" "-" ""
printf '%-46s %18s %14s %12s\n' "  round 2, same server: KiB per session" "$(value idle2 kib_per_session)" "-" ""
for rate in $rates; do
  label="fan-out ${rooms}x(1->3) at ${rate}/s per sender"
  printf '%-46s %18s %14s %12s\n' "$label" "" "" ""
  printf '%-46s %18s %14s %12s\n' "  sends/s" "$(value "fanout$rate" sends_per_s)" "$(value "redis$rate" sends_per_s)" ""
  printf '%-46s %18s %14s %12s\n' "  deliveries/s (expected 3 x sends)" "$(value "fanout$rate" deliveries_per_s)" \
    "$(value "redis$rate" deliveries_per_s)" ">= redis"
  printf '%-46s %18s %14s %12s\n' "  latency p50 ms" "$(value "fanout$rate" p50_ms)" "$(value "redis$rate" p50_ms)" ""
  printf '%-46s %18s %14s %12s\n' "  latency p99 ms" "$(value "fanout$rate" p99_ms)" "$(value "redis$rate" p99_ms)" "< 5"
  printf '%-46s %18s %14s %12s\n' "  latency max ms" "$(value "fanout$rate" max_ms)" "$(value "redis$rate" max_ms)" ""
  printf '%-46s %18s %14s %12s\n' "  failures" "$(value "fanout$rate" failed)" "$(value "redis$rate" failed)" "0"
done
fi

[ "$nodes" = 2 ] || exit 0

# --- One node of a cluster against two: the same load offered to each.
mkfifo "$work/pg.in" "$work/pg.out" "$work/rd.in" "$work/rd.out"
bash "$root/tools/throwaway_postgres.sh" <"$work/pg.in" >"$work/pg.out" &
exec 3>"$work/pg.in"
read -r -t 120 pg_word pg_dir pg_port pg_user <"$work/pg.out" || true
[ "${pg_word:-}" = ready ] || { echo "run_server_load: no throwaway PostgreSQL: ${pg_word:-}" >&2; exit 1; }
bash "$root/tools/throwaway_redis.sh" <"$work/rd.in" >"$work/rd.out" &
exec 4>"$work/rd.in"
read -r -t 60 rd_word rd_socket <"$work/rd.out" || true
[ "${rd_word:-}" = ready ] || { echo "run_server_load: no throwaway Redis: ${rd_word:-}" >&2; exit 1; }
cluster_flags=(--db "postgresql://$pg_user@/postgres?host=$pg_dir&port=$pg_port" --redis "redis+unix://$rd_socket")
node_cores="${NODE_CORES:-0}"
cluster_rate="${CLUSTER_RATE:-10}"
cores_of() {  # node index: its cores, "" when not pinned
  [ "$node_cores" -gt 0 ] || return 0
  local first=$(($1 * node_cores))
  echo "$first-$((first + node_cores - 1))"
}
[ "$node_cores" -eq 0 ] || [ $((2 * node_cores)) -le "$(nproc)" ] ||
  { echo "run_server_load: NODE_CORES=$node_cores: two nodes need $((2 * node_cores)) cores, $(nproc) here" >&2; exit 1; }
node_ports=()
start_nodes() {  # name, node count, extra flags...
  local name="$1" count="$2" i
  shift 2
  node_pids=() node_ports=()
  for ((i = 0; i < count; i++)); do
    pin_server="$(cores_of $i)"
    start_server "$name-$i" "${cluster_flags[@]}" --node-id "n$i" ${pin_server:+--threads "$node_cores"} "$@"
    node_pids+=("$server_pid") node_ports+=("$server_port")
  done
  pin_server="" server_pid=""
}
stop_nodes() { local p; for p in "${node_pids[@]}"; do stop_pid "$p"; done; node_pids=(); }
# Two drivers at once; driver i goes to node i of the running nodes (both to node 0 when one runs).
run_pair() {  # label, driver arguments (%PORT% and %PID% stand for its node's)...
  local label="$1" i n args a
  shift
  echo "== $label: two bench_server_load $* at once on ${#node_pids[@]} node(s)"
  for i in 0 1; do
    n=$((i % ${#node_pids[@]}))
    args=()
    for a in "$@"; do a=${a//%PORT%/${node_ports[$n]}}; args+=("${a//%PID%/${node_pids[$n]}}"); done
    "$driver" "${args[@]}" --threads "$threads" >"$work/pair$i.out" 2>&1 &
    eval "driver$i=\$!"
  done
  wait "$driver0" || true
  wait "$driver1" || true
  for i in 0 1; do
    sed "s/^/[driver $i] /" "$work/pair$i.out"
    results+=("$label$i $(grep '^result ' "$work/pair$i.out" | tail -1)")
  done
}
sum() { awk -v a="$(value "$1"0 "$2")" -v b="$(value "$1"1 "$2")" 'BEGIN { print a + b }'; }
maxof() { awk -v a="$(value "$1"0 "$2")" -v b="$(value "$1"1 "$2")" 'BEGIN { print (a > b ? a : b) }'; }

for count in 1 2; do
  start_nodes "idle$count" "$count" --max-sessions "$sessions"
  run_pair "cidle$count" idle --port %PORT% --server-pid %PID% --sessions "$sessions"
  stop_nodes
  start_nodes "fan$count" "$count" --max-sessions $((8 * rooms + 1000))
  run_pair "cfan$count" fanout --port %PORT% --rooms "$rooms" --rate "$cluster_rate" --seconds "$seconds" \
    --payload "$payload"
  stop_nodes
done

echo
echo "One PostgreSQL (accounts), one Redis (lobby, leases, bus), on this one machine. The same load both times:"
echo "two drivers at once, $sessions idle sessions each, then $rooms rooms each at $cluster_rate events/s per sender."
echo "Nodes pinned to ${node_cores} cores each (0: not pinned); --max-sessions $sessions per node (file limit"
echo "per process $fdlimit); load average at the end: $(cut -d' ' -f1-3 /proc/loadavg)."
printf '%-46s %16s %16s\n' "figure" "one node" "two nodes"
printf '%-46s %16s %16s\n' "idle sessions held (signed in), of $((2 * sessions))" "$(sum cidle1 held)" "$(sum cidle2 held)"
printf '%-46s %16s %16s\n' "  sessions refused or failed" "$(sum cidle1 failed)" "$(sum cidle2 failed)"
printf '%-46s %16s %16s\n' "fan-out: sends/s offered" "$((2 * rooms * cluster_rate))" "$((2 * rooms * cluster_rate))"
printf '%-46s %16s %16s\n' "  sends/s made" "$(sum cfan1 sends_per_s)" "$(sum cfan2 sends_per_s)"
printf '%-46s %16s %16s\n' "  deliveries/s (expected 3 x sends offered)" "$(sum cfan1 deliveries_per_s)" \
  "$(sum cfan2 deliveries_per_s)"
printf '%-46s %16s %16s\n' "  latency p99 ms (worse driver)" "$(maxof cfan1 p99_ms)" "$(maxof cfan2 p99_ms)"
printf '%-46s %16s %16s\n' "  latency max ms (worse driver)" "$(maxof cfan1 max_ms)" "$(maxof cfan2 max_ms)"
printf '%-46s %16s %16s\n' "  failures" "$(sum cfan1 failed)" "$(sum cfan2 failed)"
