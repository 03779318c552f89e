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
. "$(dirname "$0")/wait_lib.sh"
rm -rf "$out"
mkdir -p "$out"
status=0
"$bin" --headless --data "$data" --seed 11 --script "$script" --screenshots "$out" --speed 1000 \
  >"$out/game.log" 2>&1 || status=$?
game_ran "$status" "$data" 60
echo "screenshots kept in $out: $(ls "$out"/*.png 2>/dev/null | wc -l)"
