#!/usr/bin/env bash
# End-to-end: runs the real game program with its demo script (guest sign-in, a two-player Classic table at
# stake 500, the match played automatically to the result window, texts checked on the way) and keeps the
# screenshots, the console output (game.log) and the game's log file (tumbledash.log) as test output. The
# console stays quiet: a few status lines, every log line goes to the file.
#   run_demo.sh GAME_BINARY headless|xvfb|used OUTPUT_DIR
# "used" plays the demo headless twice on one data folder: the second run meets a folder that already holds a
# guest (who signs in by itself) and an answered consent dialog, and must play through as well.
# Exit 77 (skipped) when the Xvfb variant is asked for on a machine without Xvfb.
set -eu
bin=$1 mode=$2 out=$3/$2
data=$(mktemp -d)
trap 'rm -rf "$data"' EXIT
. "$(dirname "$0")/wait_lib.sh"
rm -rf "$out"
mkdir -p "$out"
args=(--data "$data" --demo --seed 7 --screenshots "$out")
case "$mode" in
  headless) "$bin" --headless "${args[@]}" >"$out/game.log" 2>&1 || status=$? ;;
  used)
    "$bin" --headless "${args[@]}" >"$out/first-game.log" 2>&1 || status=$?
    if [ "${status:-0}" -ne 0 ]; then echo "the first run failed:"; cat "$out/first-game.log"; exit 1; fi
    rm -f "$out"/*.png
    "$bin" --headless "${args[@]}" >"$out/game.log" 2>&1 || status=$? ;;
  xvfb)
    if ! command -v xvfb-run >/dev/null; then echo "Xvfb is not installed: skipped"; exit 77; fi
    env -u SDL_VIDEODRIVER -u SDL_AUDIODRIVER xvfb-run -a -s "-screen 0 720x1280x24" "$bin" "${args[@]}" \
      >"$out/game.log" 2>&1 || status=$? ;;
  *) echo "unknown mode $mode"; exit 2 ;;
esac
status=${status:-0}
game_ran "$status" "$data" 40
console=$(wc -l <"$out/game.log")
echo "console lines: $console"
[ "$console" -le 20 ] || { echo "the console should show only status lines and errors:"; cat "$out/game.log"; exit 1; }
[ -s "$out/tumbledash.log" ] || { echo "expected the game's log lines in $data/tumbledash.log"; exit 1; }
shots=$(ls "$out"/*.png 2>/dev/null | wc -l)
echo "screenshots kept in $out: $shots"
[ "$shots" -ge 5 ] || { echo "expected a screenshot of each scene"; exit 1; }
