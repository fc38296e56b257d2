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
# The ASan/UBSan build makes the programs the tests run first (target zorvek_test_programs) and the
# tests start then. While they run, the ThreadSanitizer build and then the rest of the ASan/UBSan
# build (the benchmarks) run beside them at the lowest priority, so they take only the processor
# time the tests leave (they mostly wait for windows, displays and their longest shards). Their
# output goes to build.log in the ThreadSanitizer folder and is shown when they fail; a failing
# test stops the build beside it and fails the pass at once.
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
# build_beside <log> <folder> [targets...] [-- <folder> [targets...]]...: starts the builds of the
# folders (of the targets named, or of everything) one after the other at the lowest priority.
build_beside() {
  local log=$1
  shift
  # A session of its own, so that stopping it stops its compilers too. Where the kernel groups
  # the processes of a session for the scheduler (autogroup), a session of its own would have the
  # share of the whole test session, the niceness of its processes counting only within it: the
  # group itself is then given the lowest priority.
  setsid nice -n 19 bash -c '
    if [ -w /proc/self/autogroup ]; then echo 19 > /proc/self/autogroup 2> /dev/null || true; fi
    jobs=$1
    shift
    while [ $# -gt 0 ]; do
      dir=$1
      targets=()
      shift
      while [ $# -gt 0 ] && [ "$1" != -- ]; do targets+=("$1"); shift; done
      [ $# -eq 0 ] || shift
      echo "== building $dir ${targets[*]}"
      if [ ${#targets[@]} -gt 0 ]; then targets=(--target "${targets[@]}"); fi
      cmake --build "$dir" -j"$jobs" "${targets[@]}" || exit 1
    done' build_beside "$jobs" "$@" > "$log" 2>&1 &
  background=$!
  background_log=$log
}
# finish_beside: waits for the builds started beside the tests; shows their end if one failed.
finish_beside() {
  local pid=$background
  background=""
  if ! wait "$pid"; then
    tail -n 100 "$background_log"
    echo "a build beside the tests failed (whole output: $background_log)" >&2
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

stage "ASan/UBSan build of the test programs"
cmake --build build-asan -j"$jobs" --target zorvek_test_programs
stage "ASan/UBSan tests (the ThreadSanitizer build and the benchmarks beside them)"
# The worker and its UI-side protocol under ThreadSanitizer (the simulation tests, the frames
# rendered during a run, the information panel following a run, the cut with its grids side by
# side and the rebuild flags raised by the worker); then the rest of the ASan/UBSan build.
build_beside build-tsan/build.log build-tsan "${tsan_tests[@]}" embed_probe -- build-asan
# The GL driver keeps a few allocations for the life of the process: suppressed (tests/view/lsan.supp).
# The embedding check (its own build of the core) is left to the ThreadSanitizer build, which is one.
# The suppressions file's path is quoted for the sanitizer, which splits its options at blanks.
asan_env=(ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1
          "LSAN_OPTIONS=suppressions=\"$PWD/tests/view/lsan.supp\"")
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

stage "rest of the ThreadSanitizer build and of the benchmarks"
finish_beside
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
