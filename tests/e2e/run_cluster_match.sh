#!/usr/bin/env bash
# End-to-end: two tumbledash-server nodes on one throwaway PostgreSQL and one throwaway Redis
# (tools/throwaway_postgres.sh, tools/throwaway_redis.sh: unix sockets in temp dirs, stopped at the end).
#   run_cluster_match.sh GAME_BINARY SERVER_BINARY four-table|friends|node-killed OUTPUT_DIR
# four-table:  four real game processes, two connected to each node, choose the same four-seat Quick table
#              (stake 500) and must end in one room (no bots), play it to the result windows (exactly one of
#              them first), and every record and the coins leaderboard read through either node must agree.
#              The games are held (SIGSTOP) at the menu and let go one at a time until each has joined, so
#              the first one's wait for humans cannot end in bots; the attempt is repeated once if a game
#              still made a room of its own.
# friends:     two players, one on each node, befriend each other through the backend; each sees the other
#              come online through the chat service, an invitation from node A's player reaches node B's, and
#              B sees A go offline when A's socket closes (tests/e2e/ws_probe.py).
# node-killed: a two-seat match on each node and an open table held on node A; node A is killed with
#              SIGKILL: its two games show the connection-lost window, the match on node B plays on to its
#              result windows, and once the lease (3 s) has run out a player searching on node B is never
#              offered node A's table (neither listed nor matched).
# Where PostgreSQL or Redis cannot start here the test fails and says why.
set -eu
game=$1 server=$2 mode=$3 out=$4/cluster-$3
case "$mode" in four-table|friends|node-killed) ;; *) echo "unknown mode $mode"; exit 2 ;; esac
here=$(cd "$(dirname "$0")" && pwd)
tools=$here/../../tools
probe="python3 $here/ws_probe.py"
command -v python3 >/dev/null || { echo "FAIL: python3 is not installed (tools/bootstrap.sh installs it)"; exit 1; }
rm -rf "$out"
mkdir -p "$out"
work=$(mktemp -d)
pids=()
lease_ms=3000
cleanup() {
  for p in "${pids[@]}"; do kill -CONT "$p" 2>/dev/null || true; kill "$p" 2>/dev/null || true; done
  for p in "${pids[@]}"; do wait "$p" 2>/dev/null || true; done
  exec 3>&- 5>&- 2>/dev/null || true  # the throwaway servers stop when their input ends
  wait 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT
export LSAN_OPTIONS=${LSAN_OPTIONS:-}
. "$(dirname "$0")/wait_lib.sh"

# --- the shared engines
mkfifo "$work/pg.in" "$work/pg.out" "$work/redis.in" "$work/redis.out"
bash "$tools/throwaway_postgres.sh" <"$work/pg.in" >"$work/pg.out" &
exec 3>"$work/pg.in"
read -r -t 120 pg_word pg_dir pg_port pg_user <"$work/pg.out" || true
[ "${pg_word:-}" = ready ] || fail "no throwaway PostgreSQL: ${pg_word:-} $pg_dir $pg_port $pg_user"
db="postgresql://$pg_user@/postgres?host=$pg_dir&port=$pg_port"
bash "$tools/throwaway_redis.sh" <"$work/redis.in" >"$work/redis.out" &
exec 5>"$work/redis.in"
read -r -t 60 redis_word redis_socket <"$work/redis.out" || true
[ "${redis_word:-}" = ready ] || fail "no throwaway Redis: ${redis_word:-} ${redis_socket:-}"
redis="redis+unix://$redis_socket"

start_node() {  # start_node NAME -> node_pid, node_port
  "$server" --listen 127.0.0.1:0 --db "$db" --redis "$redis" --node-id "$1" --lease-ms "$lease_ms" \
    --hash-cost minimum --max-rate 2000 >"$out/node-$1.out" 2>"$out/node-$1.err" &
  node_pid=$!
  pids+=("$node_pid")
  waitline "$out/node-$1.out" '^listening on 127\.0\.0\.1:[0-9]+ ' 120 "$node_pid" ||
    { cat "$out/node-$1.err"; fail "node $1 did not start"; }
  node_port=$(sed -n 's/^listening on 127\.0\.0\.1:\([0-9]*\) .*/\1/p' "$out/node-$1.out")
}
start_node a; pidA=$node_pid portA=$node_port
start_node b; pidB=$node_pid portB=$node_port
urlA=ws://127.0.0.1:$portA urlB=ws://127.0.0.1:$portB
echo "node a on $portA, node b on $portB, one PostgreSQL, one Redis"
start=$(date +%s)

stop_node() {  # stop_node PID NAME: SIGTERM drains and must exit 0
  kill -TERM "$1"
  local rc=0
  wait "$1" || rc=$?
  [ "$rc" -eq 0 ] || { tail -n 20 "$out/node-$2.err"; fail "node $2 exited with status $rc on SIGTERM"; }
}

if [ "$mode" = friends ]; then
  $probe friends "$urlA" "$urlB" | tee "$out/friends.txt"
  [ "${PIPESTATUS[0]}" -eq 0 ] || fail "the friends on two nodes did not meet"
  stop_node "$pidA" a
  stop_node "$pidB" b
  echo "passed in $(( $(date +%s) - start )) s"
  exit 0
fi

# --- game scripts (as in run_network_match.sh)
signin='waitfor GuestLoginButton 600
tap GuestLoginButton
waitfor TwoPlayersButton 600
waittext Guest 600
tap CookiesDialog/OkButton
# The runner holds the game here (2 s real at 15 times).
wait 30'
hold_line_re="script: line $(printf '%s\n' "$signin" | wc -l): wait 30"
first_line_re='GameScene/GameGUI/GameFinishWindow/Window/Row0/Highlight'
result_checks='waitfor GameScene/GameGUI/GameFinishWindow/Window 3600
wait 1
expect RESULTS
screenshot result.png
# Passes only in the game whose window puts its own player first.
waitfor GameScene/GameGUI/GameFinishWindow/Window/Row0/Highlight 2
quit 0'
lost_checks='waitfor ConnectionLostDialog/Canvas 3600
expect "Connection lost"
screenshot connection-lost.png
quit 0'
write_script() {  # FILE BUTTON ENDING
  cat >"$1" <<EOS
$signin
tap $2
waitfor GameConfiguration/Panel/PlayButton 600
tap GameConfiguration/Panel/ModeToggles/Quick
waittext 500 60
tap GameConfiguration/Panel/PlayButton
waitfor MatchPlayersCanvas 600
autoplay on
waitfor GameSpecific 1800
$3
EOS
}
start_game() {  # NAME SCRIPT PORT SEED -> game_pid
  mkdir -p "$run/$1"
  # A session of its own: a held (stopped) game must not be in a process group that the kernel hangs up
  # when the group is orphaned under a test runner.
  setsid "$game" --headless --speed 15 --script "$2" --server "ws://127.0.0.1:$3" --data "$run/$1" --seed "$4" \
    --screenshots "$run/$1" >"$run/$1.console" 2>&1 &
  game_pid=$!
  pids+=("$game_pid")
  : >>"$run/$1/tumbledash.log"
}
player_id() { sed -n 's/^\[tumbledash\] PlayFabId: \([0-9A-F]*\)$/\1/p' "$1" | head -n 1; }
hold() {  # hold NAMES...: each started game is stopped (SIGSTOP) as soon as it is at the menu
  local g t=0 left=("$@") next
  while [ ${#left[@]} -gt 0 ]; do
    next=()
    for g in "${left[@]}"; do
      if grep -Eq -- "$hold_line_re" "$run/$g/tumbledash.log" 2>/dev/null; then kill -STOP "${gpid[$g]}"
      elif kill -0 "${gpid[$g]}" 2>/dev/null; then next+=("$g")
      else fail "game $g ended before the menu"; fi
    done
    left=("${next[@]}")
    sleep 0.02
    t=$((t + 1))
    [ "$t" -lt 45000 ] || fail "games ${left[*]} did not reach the menu"
  done
}
# meet NAMES...: the held games are let go one at a time until each is in the room; returns 2 when a later
# one made a room of its own.
meet() {
  local first=1 g log pid
  for g in "$@"; do
    log=$run/$g/tumbledash.log pid=${gpid[$g]}
    kill -CONT "$pid"
    waitline "$log" '^\[tumbledash\] (OnJoinedRoom|Create Room)' 900 "$pid" || fail "game $g joined no room"
    if [ $first -eq 0 ] && grep -q '^\[tumbledash\] Create Room' "$log"; then
      echo "game $g did not find the others' room and made its own"
      return 2
    fi
    waitline "$log" '^\[tumbledash\] OnJoinedRoom' 900 "$pid" || fail "game $g entered no room"
    first=0
    kill -STOP "$pid"
  done
  for g in "$@"; do kill -CONT "${gpid[$g]}"; done
  return 0
}
declare -A gpid nodeport
finished_first() {  # GAME STATUS: 0 first, 1 another place; fails on anything else
  local log=$run/$1/tumbledash.log
  [ "$2" -eq 0 ] && return 0
  grep -q "script: line [0-9]*: waitfor $first_line_re 2:" "$log" && return 1
  cat "$run/$1.console"; tail -n 40 "$log"
  fail "game $1 ended with status $2 before its result window"
}

if [ "$mode" = four-table ]; then
  attempt_four() {
    run=$work/attempt$1
    mkdir -p "$run"
    local g
    for g in a1 a2 b1 b2; do
      write_script "$run/$g.script" FourPlayersButton "$result_checks"
      nodeport[$g]=$portA; [ "${g:0:1}" = b ] && nodeport[$g]=$portB
    done
    local seed=10
    for g in a1 b1 a2 b2; do start_game "$g" "$run/$g.script" "${nodeport[$g]}" $((seed += 11)); gpid[$g]=$game_pid; done
    hold a1 b1 a2 b2
    meet a1 b1 a2 b2 || { for g in a1 a2 b1 b2; do kill -CONT "${gpid[$g]}"; kill "${gpid[$g]}"; wait "${gpid[$g]}" 2>/dev/null || true; done; return 2; }
  }
  rc=0
  attempt_four 1 || rc=$?
  if [ "$rc" -eq 2 ]; then rc=0; attempt_four 2 || rc=$?; [ "$rc" -eq 0 ] || fail "the four games did not meet in two attempts"; fi
  firsts=0
  for g in a1 a2 b1 b2; do
    st=0; wait "${gpid[$g]}" || st=$?
    if finished_first "$g" "$st"; then firsts=$((firsts + 1)); fi
  done
  [ "$firsts" -eq 1 ] || fail "$firsts result windows put their own player first"
  ids=()
  for g in a1 a2 b1 b2; do
    log=$run/$g/tumbledash.log
    if grep -Eq '_BOT|Add Bots|Close room - add bots' "$log"; then fail "game $g played with a bot"; fi
    ids+=("$(player_id "$log")")
  done
  for g in a1 a2 b1 b2; do
    for id in "${ids[@]}"; do
      [ "$id" = "$(player_id "$run/$g/tumbledash.log")" ] && continue
      grep -q "Get player data request: $id\$" "$run/$g/tumbledash.log" || fail "game $g never met player $id"
    done
  done
  echo "one room of four: ${ids[*]}"
  cp -r "$run" "$out/run"
  # Records and the leaderboard through each node.
  for n in A B; do
    url=url$n
    : >"$out/records-$n.txt"
    for id in "${ids[@]}"; do
      $probe record "${!url}" "$id" Coins GamesPlayed FourPlayerWins >>"$out/records-$n.txt" || fail "node $n: no record of $id"
    done
    $probe leaderboard "${!url}" | sort >"$out/leaderboard-$n.txt" || fail "node $n: no leaderboard"
  done
  cat "$out/records-A.txt"
  cmp -s "$out/records-A.txt" "$out/records-B.txt" || fail "the records read through the two nodes differ"
  cmp -s "$out/leaderboard-A.txt" "$out/leaderboard-B.txt" || fail "the leaderboards of the two nodes differ"
  played=$(awk '$2 == "GamesPlayed" && $3 == 1' "$out/records-A.txt" | wc -l)
  [ "$played" -eq 4 ] || fail "GamesPlayed is 1 for only $played of the four players"
  wins=$(awk '$2 == "FourPlayerWins" && $3 == 1' "$out/records-A.txt" | wc -l)
  [ "$wins" -eq 1 ] || fail "$wins players have a four-seat win"
  for id in "${ids[@]}"; do
    coins=$(awk -v p="$id" '$1 == p && $2 == "Coins" { print $3 }' "$out/records-A.txt")
    grep -qx "$id $coins" "$out/leaderboard-A.txt" || fail "the leaderboard does not show $id with its $coins coins"
  done
  stop_node "$pidA" a
  stop_node "$pidB" b
  echo "passed in $(( $(date +%s) - start )) s"
  exit 0
fi

# --- node-killed
run=$work/run
mkdir -p "$run"
key=ClassicFourPlayer100  # a table nobody else plays
mkfifo "$work/holder.in"
$probe hold-room "$urlA" "$key" <"$work/holder.in" >"$out/holder.out" 2>&1 &
holder=$!
pids+=("$holder")
exec 6>"$work/holder.in"
waitline "$out/holder.out" '^room ' 60 "$holder" || { cat "$out/holder.out"; fail "no table held on node a"; }
held=$(sed -n 's/^room //p' "$out/holder.out")
$probe search "$urlB" "$key" >"$out/search-before.txt" || { cat "$out/search-before.txt"; fail "the search on node b failed"; }
grep -qx "listed $held" "$out/search-before.txt" || fail "node b does not list node a's table $held"
grep -qx "joined $held" "$out/search-before.txt" || fail "node b's player was not matched with node a's table"
for g in a1 a2 b1 b2; do
  ending=$result_checks; [ "${g:0:1}" = a ] && ending=$lost_checks
  write_script "$run/$g.script" TwoPlayersButton "$ending"
  nodeport[$g]=$portA; [ "${g:0:1}" = b ] && nodeport[$g]=$portB
done
seed=30
for g in a1 a2 b1 b2; do start_game "$g" "$run/$g.script" "${nodeport[$g]}" $((seed += 7)); gpid[$g]=$game_pid; done
hold a1 a2 b1 b2
meet a1 a2 || fail "the two games of node a did not meet"
meet b1 b2 || fail "the two games of node b did not meet"
# The coins statistic is written twice by then: with the coins loaded at sign-in, and with the stake taken.
for g in a1 a2 b1 b2; do
  waitcount "$run/$g/tumbledash.log" '^\[tumbledash\] Leaderboard update Complete' 2 900 "${gpid[$g]}" || fail "game $g: no stake stored"
done
kill -KILL "$pidA"
wait "$pidA" 2>/dev/null || true
killed_at=$(date +%s)
echo "node a killed"
for g in a1 a2; do
  waitline "$run/$g/tumbledash.log" 'script: line [0-9]+: expect "Connection lost"' 60 "${gpid[$g]}" ||
    { tail -n 30 "$run/$g/tumbledash.log"; fail "game $g showed no connection-lost window"; }
  echo "game $g: connection-lost window $(( $(date +%s) - killed_at )) s after the kill"
done
sleep $(( lease_ms / 1000 + 1 ))
$probe search "$urlB" "$key" >"$out/search-after.txt" || { cat "$out/search-after.txt"; fail "the search on node b failed"; }
cat "$out/search-after.txt"
grep -q "$held" "$out/search-after.txt" && fail "node a's table $held is still offered after the lease"
grep -qx nomatch "$out/search-after.txt" || fail "the searching player was matched with something"
firsts=0
for g in a1 a2 b1 b2; do
  st=0; wait "${gpid[$g]}" || st=$?
  if [ "${g:0:1}" = a ]; then
    [ "$st" -eq 0 ] || { tail -n 30 "$run/$g/tumbledash.log"; fail "game $g ended with status $st"; }
  elif finished_first "$g" "$st"; then firsts=$((firsts + 1)); fi
done
[ "$firsts" -eq 1 ] || fail "node b's match: $firsts result windows put their own player first"
echo "node b's match played on to its result windows"
cp -r "$run" "$out/run"
stop_node "$pidB" b
echo "passed in $(( $(date +%s) - start )) s"
