#!/usr/bin/env bash
# Runs every libFuzzer program of a fuzz build for a set time, two at a time, each from its seed corpus.
#   run_fuzzers.sh BUILD_DIR SECONDS
# New inputs go to BUILD_DIR/corpus/NAME/ (the seed corpus in the repository stays as it is; merge with
# `fuzz_NAME -merge=1 fuzz/corpus/NAME BUILD_DIR/corpus/NAME`), crashes and their logs to BUILD_DIR/findings/.
# Exits 1 when any harness found something.
set -u
build=$1 seconds=$2
src=$(cd "$(dirname "$0")" && pwd)
mkdir -p "$build/findings"
export ASAN_OPTIONS=detect_leaks=1 LSAN_OPTIONS="suppressions=$src/../tools/lsan.supp"
run() {
  local name=$1
  mkdir -p "$build/corpus/$name" "$build/tmp/$name"
  # A build with -fprofile-instr-generate also leaves the run's coverage profile beside its log. The
  # harnesses' scratch folders go under the build (libFuzzer ends without removing them).
  TMPDIR="$build/tmp/$name" LLVM_PROFILE_FILE="$build/findings/$name.profraw" \
  "$build/fuzz/fuzz_$name" "$build/corpus/$name" "$src/corpus/$name" -max_total_time="$seconds" \
    -artifact_prefix="$build/findings/$name-" -print_final_stats=1 >"$build/findings/$name.log" 2>&1
  local status=$?
  local stats
  stats=$(grep -E 'stat::number_of_executed_units|cov: ' "$build/findings/$name.log" | tail -2 | tr '\n' ' ')
  if [ $status -eq 0 ]; then echo "fuzz $name: nothing found ($stats)"; else echo "fuzz $name: FOUND, see $build/findings/$name.log"; fi
  return $status
}
status=0
names=$(ls "$src"/*_fuzz.cc | sed 's|.*/\(.*\)_fuzz.cc|\1|')
set -- $names
while [ $# -gt 0 ]; do
  run "$1" & first=$!
  second=
  if [ $# -gt 1 ]; then run "$2" & second=$!; fi
  wait $first || status=1
  if [ -n "$second" ]; then wait $second || status=1; fi
  shift; [ $# -gt 0 ] && shift
done
exit $status
