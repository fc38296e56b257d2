#!/usr/bin/env bash
# Runs every window test alone, as a fresh machine would: each test of the programs that need a
# display in a process of its own, under a display server of its own (xvfb-run, no window manager)
# with a fresh, empty HOME as its home and current folder, the tests in a shuffled order and side
# by side, with ZORVEK_SCREENSHOT=1 as in the test pass's Xvfb runs (the walks that need it run,
# screenshots go to the build's artifacts/), and LC_ALL, LOCPATH, TZ and TMPDIR passed on when set
# (a decimal comma, a far time zone, a scratch folder with a blank in its name). A test that needs
# what an earlier test of the same process left behind, or a window manager, fails here; one that
# skips itself (another platform's case) is counted apart. Prints the failures with their output and exits 1 when there is any.
#
# Usage: scripts/window_tests_alone.sh [build folder (default build)] [gtest filter (default *)]
# For a sanitized build give the options the test pass gives its windowed tests: ASAN_OPTIONS=detect_leaks=0
# (the GL driver's code, loaded and dropped, leaves allocations no suppression can name).
# JOBS: tests at once (default half the processors: a window test keeps about two busy, the
# program and the display server's software rasteriser). SEED: the order's seed (default random,
# printed so that an order can be run again). PROGRAMS: the test programs (default test_app, the
# one whose tests open windows; the other Qt programs paint on the offscreen platform).
set -uo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
filter=${2:-*}
jobs=${JOBS:-$(($(nproc) / 2))}
[ "$jobs" -ge 1 ] || jobs=1
seed=${SEED:-$RANDOM}
programs=${PROGRAMS:-test_app}
command -v xvfb-run > /dev/null || { echo "xvfb-run is needed (apt-get install xvfb)" >&2; exit 2; }

out=$(mktemp -d "${TMPDIR:-/tmp}/zorvek_alone_XXXXXX")
list=$out/tests
: > "$list"
for name in $programs; do
  program=$(find "$build" -name "$name" -type f -perm -u+x | head -n 1)
  [ -n "$program" ] || { echo "no $name in $build: build it first" >&2; exit 2; }
  program=$(realpath "$program")
  # gtest's list: a suite line ("Suite." with perhaps a comment), then its tests indented. The
  # lists' fields are parted by tabs: the program's path may have a blank in it.
  QT_QPA_PLATFORM=offscreen "$program" --gtest_list_tests --gtest_filter="$filter" | awk -v p="$program" '
    /^[^ ]/ { suite = $1; next }
    /^  / { test = $1; if (suite !~ /DISABLED_/ && test !~ /^DISABLED_/) print p "\t" suite test }' >> "$list"
done
count=$(wc -l < "$list")
[ "$count" -gt 0 ] || { echo "no tests match $filter" >&2; exit 2; }
echo "$count window tests, each alone, $jobs at once, order seed $seed (logs: $out)"

# Each its own display number range, away from the test pass's (110-299) and from other runs.
base=$((1000 + (seed % 50) * 100))
shuf --random-source=<(yes "$seed") "$list" | awk -F '\t' -v b="$base" '{ print NR + b "\t" $1 "\t" $2 }' > "$out/order"

run_one() {
  local display=$1 program=$2 test=$3 out=$4
  local home log try name
  # The locale, the time zone, the scratch folder and the sanitizers' options given to this script
  # are the tests' too (not xvfb-run's: it hands the display server a file in TMPDIR unquoted, so a
  # blank there stops it).
  local kept=()
  for name in LC_ALL LOCPATH TZ TMPDIR ASAN_OPTIONS LSAN_OPTIONS UBSAN_OPTIONS; do
    [ -z "${!name:-}" ] || kept+=("$name=${!name}")
  done
  home=$(mktemp -d "$out/home_XXXXXX")
  log=$out/${test//\//_}.log
  for try in 1 2; do
    # A display server that could not start (a number taken meanwhile) is tried once more elsewhere.
    (cd "$home" && env -i PATH="$PATH" HOME="$home" LANG="${LANG:-C.UTF-8}" USER="${USER:-tester}" \
       xvfb-run -a -n "$((display + (try - 1) * 5000))" env "${kept[@]}" QT_QPA_PLATFORM=xcb ZORVEK_SCREENSHOT=1 "$program" \
       --gtest_filter="$test") > "$log" 2>&1
    local rc=$?
    grep -q "Xvfb failed to start" "$log" || break
  done
  rm -rf "$home"
  if [ "$rc" -eq 0 ] && grep -q "^\[  PASSED  \] 1 test" "$log"; then
    echo "ok   $test"
  elif [ "$rc" -eq 0 ] && grep -q "^\[  SKIPPED \] 1 test" "$log"; then
    echo "skip $test"  # a test of another platform's case
  else
    echo "FAIL $test"
  fi
}
export -f run_one
started=$SECONDS
xargs -P "$jobs" -d '\n' -n 1 bash -c 'IFS=$'"'"'\t'"'"' read -r d p t <<< "$0"; run_one "$d" "$p" "$t" "'"$out"'"' \
  < "$out/order" | tee "$out/results"
failed=$(grep -c "^FAIL" "$out/results")
skipped=$(grep -c "^skip" "$out/results")
echo "$((count - failed - skipped)) of $count passed alone, $skipped skipped, in $((SECONDS - started)) s"
if [ "$failed" -gt 0 ]; then
  for t in $(sed -n 's/^FAIL //p' "$out/results"); do
    echo "===== $t"
    tail -n 40 "$out/${t//\//_}.log"
  done
  echo "failed alone: $(sed -n 's/^FAIL //p' "$out/results" | tr '\n' ' ')" >&2
  exit 1
fi
rm -rf "$out"
