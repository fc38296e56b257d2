#!/usr/bin/env bash
# Installs what is missing, builds and runs every test: once under AddressSanitizer and
# UndefinedBehaviorSanitizer (every suite, the windowed tests, the fuzz harnesses replaying their
# corpora; the benchmarks are built there too, so they keep compiling), and the threaded programs
# under ThreadSanitizer, built as part of a parent project that embeds this one (the embedding
# check). One build serves the whole suite (the program itself is built optimised by
# scripts/run.sh). Every option is set by scripts/configure.sh, whatever configured the build
# folders before; ctest fails when it finds no tests. A test that fails is run once more before
# the pass fails: a sanitizer whose own leak tracer crashes, or a display server that is slow to
# start, must not fail the pass, and a test that fails twice still does. JOBS overrides the number
# of parallel jobs (default: every processor).
#
# While the ASan/UBSan tests run, the ThreadSanitizer build runs beside them at the lowest
# priority, so it takes only the processor time the tests leave (they mostly wait for windows,
# displays and their longest shards). Its output goes to build.log in its folder and is shown when
# it fails; a failing test stops the build beside it and fails the pass at once.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
jobs=${JOBS:-$(nproc)}
started=$SECONDS
stage() { echo "== $1 ($((SECONDS - started)) s)"; }

background=""
stop_background() {
  if [ -n "$background" ]; then
    kill -- "-$background" 2> /dev/null || true
    wait "$background" 2> /dev/null || true
    background=""
  fi
}
trap stop_background EXIT
# build_beside <folder> [cmake --build options...]: starts the build at the lowest priority.
build_beside() {
  local dir=$1
  shift
  # A session of its own, so that stopping it stops its compilers too.
  setsid nice -n 19 cmake --build "$dir" -j"$jobs" "$@" > "$dir/build.log" 2>&1 &
  background=$!
}
# finish_beside <folder>: waits for the build started beside the tests; shows its end if it failed.
finish_beside() {
  local pid=$background
  background=""
  if ! wait "$pid"; then
    tail -n 100 "$1/build.log"
    echo "the build of $1 failed (whole output: $1/build.log)" >&2
    exit 1
  fi
}

tsan_tests=(test_simulation test_render_run test_panel test_cut_threads test_surface_threads test_block_batch_threads
            test_display_flags_tsan)
bash scripts/configure.sh asan build-asan -DZORVEK_BUILD_TESTS=ON -DZORVEK_BUILD_BENCH=ON
# The ThreadSanitizer build is also the embedding check: the parent project of tests/embed/parent
# add_subdirectory()s this one, asks for its tests and builds its own program beside them. Asked
# for nothing, the parent must find no tests and no benchmarks: its configuration alone checks it.
ZORVEK_SOURCE=tests/embed/parent bash scripts/configure.sh tsan build-tsan -DZORVEK_BUILD_TESTS=ON -DZORVEK_BUILD_BENCH=OFF
ZORVEK_SOURCE=tests/embed/parent bash scripts/configure.sh plain build-tsan/embed-asked-nothing -DZORVEK_PCH=OFF

stage "ASan/UBSan build"
cmake --build build-asan -j"$jobs"
stage "ASan/UBSan tests (the ThreadSanitizer build beside them)"
# The worker and its UI-side protocol under ThreadSanitizer (the simulation tests, the frames
# rendered during a run, the information panel following a run, the cut with its grids side by
# side and the rebuild flags raised by the worker).
build_beside build-tsan --target "${tsan_tests[@]}" embed_probe
# The GL driver keeps a few allocations for the life of the process: suppressed (tests/view/lsan.supp).
# The embedding check (its own build of the core) is left to the ThreadSanitizer build, which is one.
asan_env=(ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1
          LSAN_OPTIONS=suppressions=$PWD/tests/view/lsan.supp)
# A test program whose tests all passed but whose leak tracer then crashed (LeakSanitizer's own
# fatal error, which comes and goes with the process's memory layout; seen with the GL driver's
# threads when the processors are restricted, as by taskset) fails both runs above. It is run once
# more: when it fails again in that way alone, it is run with the leak check off and must pass.
# Every other failure stands, a test that passes this third time included.
leak_tracer_retry() {
  local failed t log
  failed=$(ctest --test-dir build-asan -N --rerun-failed 2>/dev/null | sed -n 's/^ *Test *#[0-9]*: //p')
  [ -n "$failed" ] || return 1
  for t in $failed; do
    log=build-asan/$t.leak_tracer.log
    if env "${asan_env[@]}" ctest --test-dir build-asan --output-on-failure -R "^$t\$" > "$log" 2>&1; then
      echo "$t failed twice and then passed: its failures stand (see the output above)" >&2
      return 1
    fi
    if grep -q "LeakSanitizer has encountered a fatal error" "$log" && ! grep -q "detected memory leaks" "$log" &&
      ! grep -q "\[  FAILED  \]" "$log"; then
      echo "$t: the leak tracer crashed after every test passed; run again without the leak check"
      ASAN_OPTIONS=detect_leaks=0 UBSAN_OPTIONS=print_stacktrace=1 \
        ctest --test-dir build-asan --output-on-failure -R "^$t\$" || return 1
    else
      cat "$log"
      return 1
    fi
  done
}
if ! env "${asan_env[@]}" ctest --test-dir build-asan --output-on-failure --no-tests=error -j"$jobs" \
  --repeat until-pass:2 -LE embed; then
  leak_tracer_retry
fi

stage "rest of the ThreadSanitizer build"
finish_beside build-tsan
stage "ThreadSanitizer tests"
# Side by side, each into a log of its own that is shown when it fails; the two longest programs
# (the simulation and the surface extraction) in four shards each.
runs=()
pids=()
for t in "${tsan_tests[@]}"; do
  shards=1
  case $t in test_simulation | test_surface_threads) shards=4 ;; esac
  for ((k = 0; k < shards; ++k)); do
    GTEST_TOTAL_SHARDS=$shards GTEST_SHARD_INDEX=$k TSAN_OPTIONS="halt_on_error=1 second_deadlock_stack=1" \
      "build-tsan/zorvek/$t" > "build-tsan/$t.$k.log" 2>&1 &
    runs+=("$t.$k")
    pids+=($!)
  done
done
failed=()
for i in "${!runs[@]}"; do
  wait "${pids[$i]}" || failed+=("${runs[$i]}")
done
for r in "${failed[@]}"; do
  cat "build-tsan/$r.log"
  echo "${r%.*} (shard ${r##*.}) failed under ThreadSanitizer (whole output: build-tsan/$r.log)" >&2
done
[ ${#failed[@]} -eq 0 ]
for r in "${runs[@]}"; do
  echo "${r%.*} (shard ${r##*.}): $(tail -n 1 "build-tsan/$r.log")"
done
stage "the embedding parent's program"
TSAN_OPTIONS="halt_on_error=1" build-tsan/embed_probe
stage "done"
