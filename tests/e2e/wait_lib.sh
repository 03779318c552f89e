# What the end-to-end runners share: waiting for lines in the logs of the programs they start, and failing
# with what those programs wrote kept. Sourced; `out` names the test's output folder and `run` (if set) the
# folder of the attempt under way.

fail() {  # keeps what the games and the servers wrote, for whoever reads the test output
  echo "FAIL: $*"
  [ -n "${run:-}" ] && cp -r "$run" "$out/failed-run" 2>/dev/null
  exit 1
}

# game_ran STATUS DATA_DIR LINES: after a game run whose console went to $out/game.log, keeps its log file
# (DATA_DIR/tumbledash.log) as $out/tumbledash.log; where STATUS is not 0, shows the console and the log's
# last LINES lines and fails.
game_ran() {
  local status=$1 data=$2 lines=$3
  cp "$data/tumbledash.log" "$out/tumbledash.log" 2>/dev/null || true
  [ "$status" -eq 0 ] && return 0
  echo "the game ended with status $status; its console:"
  cat "$out/game.log"
  echo "the last lines of its log file:"
  tail -n "$lines" "$out/tumbledash.log" 2>/dev/null || echo "(no log file)"
  exit 1
}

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

# waitcount FILE REGEX COUNT SECONDS [PID]: until COUNT lines of FILE match (0), the time runs out or PID
# ended (1).
waitcount() {
  local file=$1 re=$2 count=$3 limit=$4 pid=${5:-} t=0
  while [ "$(grep -Ec -- "$re" "$file" 2>/dev/null || true)" -lt "$count" ]; do
    if [ -n "$pid" ] && ! kill -0 "$pid" 2>/dev/null; then
      [ "$(grep -Ec -- "$re" "$file" 2>/dev/null || true)" -ge "$count" ] && return 0
      return 1
    fi
    sleep 0.02
    t=$((t + 1))
    [ "$t" -lt $((limit * 50)) ] || return 1
  done
}
