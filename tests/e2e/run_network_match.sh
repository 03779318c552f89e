#!/usr/bin/env bash
# End-to-end: two real game processes play one two-seat Classic match (stake 500) against each other through
# one real tumbledash-server, both on autoplay up to the result window.
#   run_network_match.sh GAME_BINARY SERVER_BINARY public|private OUTPUT_DIR
# public:  both choose the Two Players table; the first one's room must be found by the second (no bots).
# private: the first creates a private room, the second types the room code the first one logged.
# Checked: each game's log names the other's player id and no bot was added; both result windows show
# RESULTS and the first prize 1000, and exactly one of them highlights its own row as first; the server
# exits 0 on SIGTERM and, restarted on the same data folder, holds Coins 5500 / TwoPlayerWins 1 for the game
# whose window placed it first and Coins 4500 / TwoPlayerWins 0 for the other (5000 at sign-in, stake 500).
# Public tables are joined in a fixed order: both games are held (SIGSTOP) at the menu once signed in, the
# first is let go until its room exists and held again, the second is let go until it has joined that room;
# so the first one's wait for humans (which ends in bots) cannot run out before the second arrives.
# If the second game still makes a room of its own, the attempt is repeated once (attempt N is printed).
set -eu
game=$1 server=$2 mode=$3 out=$4/network-$3
case "$mode" in public|private) ;; *) echo "unknown mode $mode"; exit 2 ;; esac
for tool in python3; do command -v "$tool" >/dev/null || { echo "$tool is not installed: skipped"; exit 77; }; done
rm -rf "$out"
mkdir -p "$out"
work=$(mktemp -d)
pids=()
cleanup() {
  for p in "${pids[@]}"; do kill -CONT "$p" 2>/dev/null || true; kill "$p" 2>/dev/null || true; done
  for p in "${pids[@]}"; do wait "$p" 2>/dev/null || true; done
  rm -rf "$work"
}
trap cleanup EXIT
export LSAN_OPTIONS=${LSAN_OPTIONS:-}

fail() { echo "FAIL: $*"; exit 1; }
# waitline FILE REGEX SECONDS [PID]: until a line of FILE matches (0), the time runs out or PID ended (1).
waitline() {
  local file=$1 re=$2 limit=$3 pid=${4:-} t=0
  while ! grep -Eq -- "$re" "$file" 2>/dev/null; do
    if [ -n "$pid" ] && ! kill -0 "$pid" 2>/dev/null; then grep -Eq -- "$re" "$file" 2>/dev/null && return 0; return 1; fi
    sleep 0.02
    t=$((t + 1))
    [ "$t" -lt $((limit * 50)) ] || return 1
  done
}

start_server() {  # start_server DATA LOGNAME -> sets srv_pid, port
  : >"$out/$2.out"
  "$server" --listen 127.0.0.1:0 --data "$1" --hash-cost minimum --durability full --max-rate 2000 \
    >"$out/$2.out" 2>"$out/$2.err" &
  srv_pid=$!
  pids+=("$srv_pid")
  waitline "$out/$2.out" '^listening on 127\.0\.0\.1:[0-9]+ ' 120 "$srv_pid" || { cat "$out/$2.err"; fail "the server did not start"; }
  port=$(sed -n 's/^listening on 127\.0\.0\.1:\([0-9]*\) .*/\1/p' "$out/$2.out")
}

stop_server() {  # SIGTERM: drains and must exit 0
  kill -TERM "$srv_pid"
  local rc=0
  wait "$srv_pid" || rc=$?
  [ "$rc" -eq 0 ] || fail "the server exited with status $rc on SIGTERM"
}

result_checks='waitfor GameScene/GameGUI/GameFinishWindow/Window 3600
wait 1
expect RESULTS
expect 1000
expect Guest
screenshot result.png
# Passes only in the game whose window puts its own player first.
waitfor GameScene/GameGUI/GameFinishWindow/Window/Row0/Highlight 2
quit 0'
signin='waitfor GuestLoginButton 600
tap GuestLoginButton
waitfor TwoPlayersButton 600
waittext Guest 600
tap CookiesDialog/OkButton
# The runner holds the game here.
wait 2'
hold_line=$(printf '%s\n' "$signin" | wc -l)
first_line_re='GameScene/GameGUI/GameFinishWindow/Window/Row0/Highlight'

write_table_script() {  # FILE: the public table, or the private room's creation
  local button=TwoPlayersButton
  [ "$mode" = private ] && button=PrivateRoomButton
  cat >"$1" <<EOF
$signin
tap $button
waitfor GameConfiguration/Panel/PlayButton 600
tap GameConfiguration/Panel/ModeToggles/Classic
waittext 500 60
tap GameConfiguration/Panel/PlayButton
waitfor MatchPlayersCanvas 600
autoplay on
waitfor GameSpecific 1800
$result_checks
EOF
}

write_join_script() {  # FILE CODE
  cat >"$1" <<EOF
$signin
tap JoinByCodeButton
waitfor EnterPrivateCodeDialog/Panel/CodeField 600
type EnterPrivateCodeDialog/Panel/CodeField $2
tap EnterPrivateCodeDialog/Panel/JoinButton
wait 2
# The code was typed right after game A logged it: the room exists.
expectnot "No room has this code"
waitfor MatchPlayersCanvas 600
autoplay on
waitfor GameSpecific 1800
$result_checks
EOF
}

start_game() {  # start_game NAME SCRIPT SEED -> pid in game_pid
  mkdir -p "$run/$1"
  "$game" --headless --script "$2" --server "ws://127.0.0.1:$port" --data "$run/$1" --seed "$3" \
    --screenshots "$run/$1" >"$run/$1.console" 2>&1 &
  game_pid=$!
  pids+=("$game_pid")
  : >>"$run/$1/tumbledash.log"
}

hold_line_re="script: line $hold_line: wait 2"

play_attempt() {  # play_attempt N: 0 when the two games met, 2 when the second made its own room
  run=$work/attempt$1
  mkdir -p "$run"
  srvdata=$run/server
  mkdir -p "$srvdata"
  start_server "$srvdata" "server-attempt$1"
  logA=$run/a/tumbledash.log logB=$run/b/tumbledash.log
  if [ "$mode" = public ]; then
    write_table_script "$run/a.script"
    write_table_script "$run/b.script"
    start_game a "$run/a.script" 11; pidA=$game_pid
    start_game b "$run/b.script" 22; pidB=$game_pid
    waitline "$logA" "$hold_line_re" 900 "$pidA" || fail "game A did not reach the menu"
    kill -STOP "$pidA"
    waitline "$logB" "$hold_line_re" 900 "$pidB" || fail "game B did not reach the menu"
    kill -STOP "$pidB"
    kill -CONT "$pidA"
    waitline "$logA" '^\[tumbledash\] OnJoinedRoom' 900 "$pidA" || fail "game A made no room"
    kill -STOP "$pidA"
    kill -CONT "$pidB"
    waitline "$logB" '^\[tumbledash\] (OnJoinedRoom|Create Room)' 900 "$pidB" || fail "game B joined no room"
    kill -CONT "$pidA"
    if grep -q '^\[tumbledash\] Create Room' "$logB"; then
      echo "attempt $1: game B did not find game A's room and made its own"
      kill "$pidA" "$pidB" 2>/dev/null || true
      wait "$pidA" "$pidB" 2>/dev/null || true
      stop_server
      return 2
    fi
  else
    write_table_script "$run/a.script"
    start_game a "$run/a.script" 11; pidA=$game_pid
    waitline "$logA" '^\[tumbledash\] Private room name: [0-9]{8}$' 900 "$pidA" || fail "game A logged no room code"
    code=$(sed -n 's/^\[tumbledash\] Private room name: \([0-9]\{8\}\)$/\1/p' "$logA" | head -n 1)
    echo "room code: $code"
    write_join_script "$run/b.script" "$code"
    start_game b "$run/b.script" 22; pidB=$game_pid
  fi
  statusA=0 statusB=0
  wait "$pidB" || statusB=$?
  if [ "$statusB" -ne 0 ] && ! grep -q "script: line [0-9]*: waitfor $first_line_re 2:" "$logB"; then
    tail -n 20 "$logB"
    fail "game B ended with status $statusB before its result window"
  fi
  wait "$pidA" || statusA=$?
  return 0
}

start=$(date +%s)
attempt=1
rc=0
play_attempt 1 || rc=$?
if [ "$rc" -eq 2 ]; then
  attempt=2
  rc=0
  play_attempt 2 || rc=$?
  [ "$rc" -eq 0 ] || fail "the two games did not meet in two attempts"
fi
echo "attempt $attempt: the games met"
cp -r "$run/a" "$out/a"; cp -r "$run/b" "$out/b"; cp "$run"/*.console "$run"/*.script "$out/"

for g in a b; do
  log=$run/$g/tumbledash.log
  st=statusA; [ "$g" = b ] && st=statusB
  st=${!st}
  if [ "$st" -ne 0 ]; then
    # The only failure allowed is the last check: the window does not put this game's player first.
    grep -q "script: line [0-9]*: waitfor $first_line_re 2:" "$log" ||
      { echo "game $g ended with status $st; its console and last log lines:"; cat "$run/$g.console"; tail -n 40 "$log"; fail "game $g failed"; }
  fi
done
[ "$statusA" -eq 0 ] || [ "$statusB" -eq 0 ] || fail "neither result window puts its own player first"
[ "$statusA" -ne 0 ] || [ "$statusB" -ne 0 ] || fail "both result windows put their own player first"

idA=$(sed -n 's/^\[tumbledash\] PlayFabId: \([0-9A-F]*\)$/\1/p' "$logA" | head -n 1)
idB=$(sed -n 's/^\[tumbledash\] PlayFabId: \([0-9A-F]*\)$/\1/p' "$logB" | head -n 1)
[ -n "$idA" ] && [ -n "$idB" ] || fail "a game logged no player id"
[ "$idA" != "$idB" ] || fail "both games signed in as $idA"
echo "player ids: A $idA, B $idB"
grep -q "Get player data request: $idB\$" "$logA" || fail "game A never loaded the record of B ($idB)"
grep -q "Get player data request: $idA\$" "$logB" || fail "game B never loaded the record of A ($idA)"
for g in A B; do
  log=log$g
  if grep -Eq '_BOT|Add Bots|Close room - add bots' "${!log}"; then
    grep -E '_BOT|Add Bots|Close room - add bots' "${!log}" | head -n 5
    fail "game $g played with a bot"
  fi
done

stop_server
start_server "$srvdata" server-restart
# Read the store while the restarted server holds it (WAL mode: a reader sees every committed write).
store=$(python3 - "$srvdata/backend.sqlite3" <<'EOF'
import sqlite3, sys
db = sqlite3.connect("file:" + sys.argv[1] + "?mode=ro", uri=True)
for pid, key, value in db.execute(
    "SELECT a.player_id, u.key, u.value FROM user_data u JOIN accounts a USING(account_no) "
    "WHERE u.key IN ('Coins', 'TwoPlayerWins') ORDER BY a.player_id, u.key"):
    print(pid, key, value)
EOF
)
echo "$store" >"$out/store.txt"
stop_server
value() { printf '%s\n' "$store" | awk -v p="$1" -v k="$2" '$1 == p && $2 == k { print $3 }'; }
for g in A B; do
  id=id$g st=status$g
  if [ "${!st}" -eq 0 ]; then want_coins=5500 want_wins=1; place=first; else want_coins=4500 want_wins=0; place=second; fi
  coins=$(value "${!id}" Coins) wins=$(value "${!id}" TwoPlayerWins)
  echo "game $g (${!id}): its window shows it $place; the store says Coins $coins, TwoPlayerWins $wins"
  [ "$coins" = "$want_coins" ] || fail "game $g: Coins $coins in the store, expected $want_coins"
  [ "$wins" = "$want_wins" ] || fail "game $g: TwoPlayerWins $wins in the store, expected $want_wins"
done
echo "passed in $(( $(date +%s) - start )) s"
