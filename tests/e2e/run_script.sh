#!/usr/bin/env bash
# End-to-end: runs the real game program headless on the embedded services, driven by one script of
# tests/e2e (platform/script/script.h), and keeps its screenshots, its console (game.log) and its log file
# (tumbledash.log) as test output in OUTPUT_DIR/NAME. The clock runs in fixed steps far faster than real
# time (--speed 1000), so the script's waits cost no wall time.
#   run_script.sh GAME_BINARY SCRIPT OUTPUT_DIR NAME
set -eu
bin=$1 script=$2 out=$3/$4
data=$(mktemp -d)
trap 'rm -rf "$data"' EXIT
rm -rf "$out"
mkdir -p "$out"
status=0
"$bin" --headless --data "$data" --seed 11 --script "$script" --screenshots "$out" --speed 1000 \
  >"$out/game.log" 2>&1 || status=$?
cp "$data/tumbledash.log" "$out/tumbledash.log" 2>/dev/null || true
if [ "$status" -ne 0 ]; then
  echo "the game ended with status $status; its console:"
  cat "$out/game.log"
  echo "the last lines of its log file:"
  tail -n 60 "$out/tumbledash.log" 2>/dev/null || echo "(no log file)"
  exit 1
fi
echo "screenshots kept in $out: $(ls "$out"/*.png 2>/dev/null | wc -l)"
