#!/usr/bin/env bash
# Installs what is missing, builds and runs every test: once plainly, once under
# AddressSanitizer and UndefinedBehaviorSanitizer (the fuzz harnesses replay their corpora there).
# Every option is set here, whatever configured the build folders before; ctest fails when it
# finds no tests. A test that fails is run once more before the pass fails: a sanitizer whose
# own leak tracer crashes, or a display server that is slow to start, must not fail the pass, and a
# test that fails twice still does. JOBS overrides the number of parallel jobs (default: every
# processor).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
jobs=${JOBS:-$(nproc)}

cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo -DZORVEK_SANITIZE=OFF \
  -DZORVEK_BUILD_TESTS=ON -DZORVEK_BUILD_BENCH=ON >/dev/null
cmake --build build -j"$jobs"
ctest --test-dir build --output-on-failure --no-tests=error -j"$jobs" --repeat until-pass:2

cmake -S . -B build-asan -DCMAKE_BUILD_TYPE=Debug -DZORVEK_SANITIZE=ON \
  -DZORVEK_BUILD_TESTS=ON -DZORVEK_BUILD_BENCH=OFF >/dev/null
cmake --build build-asan -j"$jobs"
# The GL driver keeps a few allocations for the life of the process: suppressed (tests/view/lsan.supp).
ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 LSAN_OPTIONS=suppressions=$PWD/tests/view/lsan.supp \
  ctest --test-dir build-asan --output-on-failure --no-tests=error -j"$jobs" --repeat until-pass:2

# The worker and its UI-side protocol under ThreadSanitizer (the simulation tests, the frames
# rendered during a run, the information panel following a run and the cut with its grids side by
# side).
cmake -S . -B build-tsan -DCMAKE_BUILD_TYPE=RelWithDebInfo -DZORVEK_TSAN=ON -DZORVEK_SANITIZE=OFF \
  -DZORVEK_BUILD_TESTS=ON -DZORVEK_BUILD_BENCH=OFF >/dev/null
cmake --build build-tsan -j"$jobs" --target test_simulation test_render_run test_panel test_cut_threads test_surface_threads \
  test_block_batch_threads
TSAN_OPTIONS="halt_on_error=1 second_deadlock_stack=1" build-tsan/test_simulation
TSAN_OPTIONS="halt_on_error=1 second_deadlock_stack=1" build-tsan/test_render_run
TSAN_OPTIONS="halt_on_error=1 second_deadlock_stack=1" build-tsan/test_panel
TSAN_OPTIONS="halt_on_error=1 second_deadlock_stack=1" build-tsan/test_cut_threads
TSAN_OPTIONS="halt_on_error=1 second_deadlock_stack=1" build-tsan/test_surface_threads
TSAN_OPTIONS="halt_on_error=1 second_deadlock_stack=1" build-tsan/test_block_batch_threads
