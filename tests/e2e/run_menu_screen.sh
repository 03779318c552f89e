#!/usr/bin/env bash
# End-to-end: one menu screen used like a person would, in the real game program (headless, embedded
# services): a guest signs in, the script tests/e2e/menu/SCREEN.script opens the screen, uses it and checks
# what it shows; then this runner checks what was stored, from SCREEN.expect, one check a line:
#   record KEY VALUE     the guest's record in the embedded store (backend.sqlite3) holds VALUE under KEY
#   record KEY =EXPR     ... holds the number EXPR (shell arithmetic), where `prize` is the number of the
#                        log line "Fortune wheel prize: N" (the wheel's draw)
#   prefs KEY VALUE      prefs.json holds VALUE under KEY ("absent": no such key)
#   log TEXT             a line of the game's log file contains TEXT
#   friends N            the guest's friends list in the store holds N players
# A screen that needs other players (friends, leaderboard) has SCREEN.seed, a Python script: the game first
# runs tests/e2e/menu/first-start.script (a guest signs in), then SCREEN.seed adds players to the embedded
# store (argument: the database; the guest is the only account there), and SCREEN.script runs on that
# data folder, where the guest signs in again by itself.
#   run_menu_screen.sh GAME_BINARY SCREEN OUTPUT_DIR
set -eu
bin=$1 screen=$2 out=$3/menu-$2
here=$(cd "$(dirname "$0")" && pwd)
command -v python3 >/dev/null || { echo "python3 is not installed: skipped"; exit 77; }
data=$(mktemp -d)
trap 'rm -rf "$data"' EXIT
rm -rf "$out"
mkdir -p "$out"
status=0
if [ -f "$here/menu/$screen.seed" ]; then
  "$bin" --headless --data "$data" --seed 7 --script "$here/menu/first-start.script" >"$out/first-start.log" 2>&1 ||
    { cat "$out/first-start.log"; echo "FAIL: the first start ended with an error"; exit 1; }
  python3 "$here/menu/$screen.seed" "$data/backend.sqlite3" || { echo "FAIL: seeding the store"; exit 1; }
fi
"$bin" --headless --data "$data" --seed 7 --script "$here/menu/$screen.script" --screenshots "$out" \
  >"$out/game.log" 2>&1 || status=$?
cp "$data/tumbledash.log" "$out/tumbledash.log" 2>/dev/null || true
fail() {
  echo "FAIL: $*"
  tail -n 30 "$out/tumbledash.log" 2>/dev/null || true
  exit 1
}
[ "$status" -eq 0 ] || { cat "$out/game.log"; fail "the game ended with status $status"; }
prize=$(sed -n 's/.*Fortune wheel prize: \([0-9]*\)$/\1/p' "$out/tumbledash.log" | tail -n 1)
record() {  # the value of KEY in the guest's record (the only account that signs in with a custom id)
  python3 - "$data/backend.sqlite3" "$1" <<'PY'
import sqlite3, sys
db = sqlite3.connect("file:" + sys.argv[1] + "?mode=ro", uri=True)
rows = db.execute("SELECT u.value FROM user_data u JOIN accounts a ON a.account_no = u.account_no "
                  "WHERE a.custom_id IS NOT NULL AND u.key = ?", (sys.argv[2],)).fetchall()
print(rows[0][0] if len(rows) == 1 else "<%d records>" % len(rows))
PY
}
prefs() {
  python3 - "$data/prefs.json" "$1" <<'PY'
import json, sys
try:
    values = json.load(open(sys.argv[1]))
except FileNotFoundError:
    values = {}
print(values.get(sys.argv[2], "absent"))
PY
}
checks=0
while IFS= read -r line; do
  case "$line" in ''|'#'*) continue ;; esac
  kind=${line%% *} rest=${line#* }
  key=${rest%% *} want=${rest#* }
  case "$kind" in
    record)
      got=$(record "$key")
      if [ "${want#=}" != "$want" ]; then
        [ -n "$prize" ] || fail "no wheel prize in the log"
        want=$(( ${want#=} )) || fail "bad expression in: $line"
      fi
      [ "$got" = "$want" ] || fail "record $key is '$got', expected '$want'" ;;
    prefs)
      got=$(prefs "$key")
      [ "$got" = "$want" ] || fail "prefs $key is '$got', expected '$want'" ;;
    log)
      grep -qF -- "$rest" "$out/tumbledash.log" || fail "no log line contains '$rest'" ;;
    friends)
      got=$(python3 - "$data/backend.sqlite3" <<'PY'
import sqlite3, sys
db = sqlite3.connect("file:" + sys.argv[1] + "?mode=ro", uri=True)
guest = db.execute("SELECT account_no FROM accounts WHERE custom_id IS NOT NULL").fetchall()
print(db.execute("SELECT COUNT(*) FROM friends WHERE account_no = ?", guest[0]).fetchone()[0] if len(guest) == 1 else "<%d guests>" % len(guest))
PY
)
      [ "$got" = "$rest" ] || fail "the guest has $got friends, expected $rest" ;;
    *) fail "unknown check: $line" ;;
  esac
  checks=$((checks + 1))
done <"$here/menu/$screen.expect"
[ "$checks" -gt 0 ] || fail "no stored checks in $screen.expect"
echo "menu screen $screen: script passed, $checks stored checks passed; screenshots in $out"
