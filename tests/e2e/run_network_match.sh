#!/usr/bin/env bash
# End-to-end: two real game processes play one two-seat match (stake 500) against each other through one real
# tumbledash-server, both on autoplay up to the result window; in the Quick mode (one pawn home ends it), the
# shortest of the three, since what is checked here is the way through the server, not the rules.
#   run_network_match.sh GAME_BINARY SERVER_BINARY public|private|server-killed|game-killed|game-dropped OUTPUT_DIR
# public:  both choose the Two Players table; the first one's room must be found by the second (no bots).
# private: the first creates a private room, the second types the room code the first one logged.
# server-killed: a public match, and the server is killed (SIGKILL) once both games' stakes are stored: both
#          games try to come back to their seats for the rejoin grace (60 s of game time, 4 s here) and must
#          then show the connection-lost window, back on the start screen, within 30 s of the kill; the
#          restarted server must hold every write it acknowledged (the stakes: Coins 4500, GamesPlayed 1 for
#          both).
# game-killed: a public match, and game B is killed (SIGKILL) once both stakes are stored: game A must take
#          B as having left and finish the match first (its window), and the store says Coins 5500 / 4500.
#          The server keeps a lost seat for 5 s here (--rejoin-grace 5), so A does not wait the default minute.
# game-dropped: a public match in which game B reaches the server through a loopback TCP proxy
#          (tcp_cut_proxy.py); a few throws into the match the proxy cuts B's connection at both ends and
#          refuses new ones for 1 s. B must sign in again and come back to its seat within the grace, A must
#          show B away and back, and the match must finish as a public one does, with both games' logs
#          holding the same throws in the same order (every value and reveal), and B throwing after its return.
# The games run their clocks at 15 times real time (--speed 15): fast for a test, slow enough that a turn
# timer never runs out while the other game's move is on its way.
# Checked: each game's log names the other's player id and no bot was added; both result windows show
# RESULTS and the first prize 1000, and exactly one of them highlights its own row as first; the server
# exits 0 on SIGTERM and, restarted on the same data folder, holds Coins 5500 / TwoPlayerWins 1 (0 for a
# private room) for the game whose window placed it first and Coins 4500 / TwoPlayerWins 0 for the other
# (5000 at sign-in, stake 500).
# Public tables are joined in a fixed order: both games are held (SIGSTOP) at the menu once signed in, the
# first is let go until its room exists and held again, the second is let go until it has joined that room;
# so the first one's wait for humans (which ends in bots) cannot run out before the second arrives.
# If the second game still makes a room of its own, the attempt is repeated once (attempt N is printed).
set -eu
game=$1 server=$2 mode=$3 out=$4/network-$3
case "$mode" in public|private|server-killed|game-killed|game-dropped) ;; *) echo "unknown mode $mode"; exit 2 ;; esac
proxy=$(dirname "$0")/tcp_cut_proxy.py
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

. "$(dirname "$0")/wait_lib.sh"

grace=()
[ "$mode" = game-killed ] && grace=(--rejoin-grace 5)
start_server() {  # start_server DATA LOGNAME -> sets srv_pid, port
  : >"$out/$2.out"
  "$server" --listen 127.0.0.1:0 --data "$1" --hash-cost minimum --durability full --max-rate 2000 "${grace[@]}" \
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
# The runner holds the game here: the wait is long enough (20 s of game time, over a second at --speed 15)
# for the runner to stop the game before it goes on, even on a busy machine.
wait 20'
hold_line=$(printf '%s\n' "$signin" | wc -l)
first_line_re='GameScene/GameGUI/GameFinishWindow/Window/Row0/Highlight'

# After a killed server the game returns to the start screen, signs in again and cannot reach the server.
lost_checks='waitfor ConnectionLostDialog/Canvas 3600
expect "Connection lost"
screenshot connection-lost.png
quit 0'

write_table_script() {  # FILE: the public table, or the private room's creation
  local button=TwoPlayersButton ending=$result_checks start=''
  [ "$mode" = server-killed ] && ending=$lost_checks
  if [ "$mode" = private ]; then
    # The host starts a private room by hand once the other player's avatar is shown.
    button=PrivateRoomButton
    start='waitfor MatchPlayers/MatchPlayersCanvas/Opponent0/Avatar 1800
wait 1
tap MatchPlayers/MatchPlayersCanvas/StartButtonPrivate'
  fi
  cat >"$1" <<EOF
$signin
tap $button
waitfor GameConfiguration/Panel/PlayButton 600
tap GameConfiguration/Panel/ModeToggles/Quick
waittext 500 60
tap GameConfiguration/Panel/PlayButton
waitfor MatchPlayersCanvas 600
$start
autoplay on
waitfor GameSpecific 1800
$ending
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

start_proxy() {  # start_proxy -> proxy_pid, proxy_port: to the server's port, refusing for 1 s after a cut
  python3 "$proxy" "$port" 1 >"$run/proxy.out" 2>&1 &
  proxy_pid=$!
  pids+=("$proxy_pid")
  waitline "$run/proxy.out" '^proxy on [0-9]+$' 60 "$proxy_pid" || fail "the proxy did not start"
  proxy_port=$(sed -n 's/^proxy on \([0-9]*\)$/\1/p' "$run/proxy.out")
}

start_game() {  # start_game NAME SCRIPT SEED [PORT] -> pid in game_pid
  mkdir -p "$run/$1"
  "$game" --headless --speed 15 --script "$2" --server "ws://127.0.0.1:${4:-$port}" --data "$run/$1" --seed "$3" \
    --screenshots "$run/$1" >"$run/$1.console" 2>&1 &
  game_pid=$!
  pids+=("$game_pid")
  : >>"$run/$1/tumbledash.log"
}

hold_line_re="script: line $hold_line: wait 20"

play_attempt() {  # play_attempt N: 0 when the two games met, 2 when the second made its own room
  run=$work/attempt$1
  mkdir -p "$run"
  srvdata=$run/server
  mkdir -p "$srvdata"
  start_server "$srvdata" "server-attempt$1"
  logA=$run/a/tumbledash.log logB=$run/b/tumbledash.log
  if [ "$mode" != private ]; then
    write_table_script "$run/a.script"
    write_table_script "$run/b.script"
    start_game a "$run/a.script" 11; pidA=$game_pid
    portB=$port
    [ "$mode" = game-dropped ] && { start_proxy; portB=$proxy_port; }
    start_game b "$run/b.script" 22 "$portB"; pidB=$game_pid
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
  case "$mode" in server-killed | game-killed)
    # Both stakes taken and acknowledged: the match runs, and its start is in the store. The coins
    # statistic is written twice by then: with the coins loaded at sign-in, and with the stake taken.
    for g in A B; do
      log=log$g pid=pid$g
      waitcount "${!log}" '^\[tumbledash\] Leaderboard update Complete' 2 900 "${!pid}" || fail "game $g: no stake stored"
    done
    if [ "$mode" = server-killed ]; then
      kill -KILL "$srv_pid"
      wait "$srv_pid" 2>/dev/null || true
      killed_at=$(date +%s)
      for g in A B; do
        log=log$g pid=pid$g
        waitline "${!log}" 'script: line [0-9]+: expect "Connection lost"' 60 "${!pid}" ||
          { tail -n 30 "${!log}"; fail "game $g showed no connection-lost window"; }
        took=$(( $(date +%s) - killed_at ))
        echo "game $g: connection-lost window $took s after the kill"
        [ "$took" -le 30 ] || fail "game $g took $took s, more than the rejoin grace and a sign-in attempt"
      done
    else
      kill -KILL "$pidB"
      wait "$pidB" 2>/dev/null || true
      wait "$pidA" || statusA=$?
      return 0
    fi
    ;;
  game-dropped)
    waitline "$logB" 'Dice throw 4: ' 900 "$pidB" || fail "game B: the match did not get to its fourth throw"
    kill -USR1 "$proxy_pid"
    waitline "$run/proxy.out" '^cut [1-9][0-9]* connections$' 10 "$proxy_pid" || fail "the proxy cut nothing"
    cut_at=$(date +%s)
    for check in "B:Connection lost: coming back to the seat" "A:Player away: " "B:Signed in again as " \
                 "B:Back in the match" "A:Player back: "; do
      g=${check%%:*} line=${check#*:}
      log=log$g pid=pid$g
      waitline "${!log}" "$line" 30 "${!pid}" || { tail -n 30 "${!log}"; fail "game $g: no \"$line\" after the cut"; }
    done
    echo "game B back in its seat $(( $(date +%s) - cut_at )) s after the cut"
    ;;
  esac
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
[ -f "$run/proxy.out" ] && cp "$run/proxy.out" "$out/"

# read_store KEY...: "player key value" lines of the server's store, read while a restarted server holds it
# (WAL mode: a reader sees every committed write).
read_store() {
  [ "$mode" = server-killed ] || stop_server
  start_server "$srvdata" server-restart
  store=$(python3 - "$srvdata/backend.sqlite3" "$@" <<'EOF'
import sqlite3, sys
db = sqlite3.connect("file:" + sys.argv[1] + "?mode=ro", uri=True)
keys = sys.argv[2:]
for pid, key, value in db.execute(
    "SELECT a.player_id, u.key, u.value FROM user_data u JOIN accounts a USING(account_no) "
    "WHERE u.key IN (%s) ORDER BY a.player_id, u.key" % ",".join("?" * len(keys)), keys):
    print(pid, key, value)
EOF
)
  echo "$store" >"$out/store.txt"
  stop_server
}
value() { printf '%s\n' "$store" | awk -v p="$1" -v k="$2" '$1 == p && $2 == k { print $3 }'; }
player_id() { sed -n 's/^\[tumbledash\] PlayFabId: \([0-9A-F]*\)$/\1/p' "$1" | head -n 1; }

if [ "$mode" = game-dropped ]; then
  # Both devices saw the same match: the same throws (number, seat, value, reveal) in the same order.
  throws() { grep -o 'Dice throw [0-9]*: .*' "$1"; }
  throws "$logA" >"$out/throws-a.txt"; throws "$logB" >"$out/throws-b.txt"
  cmp -s "$out/throws-a.txt" "$out/throws-b.txt" ||
    { diff "$out/throws-a.txt" "$out/throws-b.txt" | head -n 10; fail "the two games logged different throws"; }
  back=$(grep -n 'Back in the match' "$logB" | head -n 1 | cut -d: -f1)
  after=$(tail -n +"$back" "$logB" | grep -c 'Dice throw [0-9]*: ' || true)
  echo "throws: $(wc -l <"$out/throws-a.txt") in both logs, $after of them after B came back"
  [ "$after" -gt 0 ] || fail "no throw after game B came back: the match did not go on"
  if grep -q 'Player disconnected: ' "$logA"; then fail "game A took game B as having left"; fi
fi

if [ "$mode" = server-killed ] || [ "$mode" = game-killed ]; then
  idA=$(player_id "$logA") idB=$(player_id "$logB")
  [ -n "$idA" ] && [ -n "$idB" ] && [ "$idA" != "$idB" ] || fail "the games did not sign in as two players"
  if [ "$mode" = server-killed ]; then
    for g in A B; do
      st=status$g log=log$g
      [ "${!st}" -eq 0 ] || { tail -n 30 "${!log}"; fail "game $g ended with status ${!st}"; }
    done
    read_store Coins GamesPlayed
    for g in A B; do
      id=id$g
      coins=$(value "${!id}" Coins) played=$(value "${!id}" GamesPlayed)
      echo "game $g (${!id}): after the kill the store says Coins $coins, GamesPlayed $played"
      [ "$coins" = 4500 ] && [ "$played" = 1 ] || fail "game $g: a write the server acknowledged is missing"
    done
  else
    [ "$statusA" -eq 0 ] || { tail -n 30 "$logA"; fail "game A did not finish first after B left (status $statusA)"; }
    read_store Coins TwoPlayerWins
    coinsA=$(value "$idA" Coins) winsA=$(value "$idA" TwoPlayerWins) coinsB=$(value "$idB" Coins)
    echo "game A ($idA) finished first: Coins $coinsA, TwoPlayerWins $winsA; game B ($idB), killed: Coins $coinsB"
    [ "$coinsA" = 5500 ] && [ "$winsA" = 1 ] || fail "game A: expected Coins 5500 and one win"
    [ "$coinsB" = 4500 ] || fail "game B: its stake should stay taken"
  fi
  echo "passed in $(( $(date +%s) - start )) s"
  exit 0
fi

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

idA=$(player_id "$logA")
idB=$(player_id "$logB")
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

read_store Coins TwoPlayerWins
for g in A B; do
  id=id$g st=status$g
  # A private room pays like a table but is not counted among the two-seat table wins.
  if [ "${!st}" -eq 0 ]; then
    want_coins=5500 want_wins=1 place=first
    [ "$mode" = private ] && want_wins=0
  else
    want_coins=4500 want_wins=0 place=second
  fi
  coins=$(value "${!id}" Coins) wins=$(value "${!id}" TwoPlayerWins)
  echo "game $g (${!id}): its window shows it $place; the store says Coins $coins, TwoPlayerWins $wins"
  [ "$coins" = "$want_coins" ] || fail "game $g: Coins $coins in the store, expected $want_coins"
  [ "$wins" = "$want_wins" ] || fail "game $g: TwoPlayerWins $wins in the store, expected $want_wins"
done
echo "passed in $(( $(date +%s) - start )) s"
