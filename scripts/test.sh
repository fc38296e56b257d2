#!/usr/bin/env bash
# Installs what is missing, builds and runs every test: once plainly (the benchmarks are built
# there too, so they keep compiling), once under AddressSanitizer and UndefinedBehaviorSanitizer
# (the fuzz harnesses replay their corpora there), and the threaded programs under
# ThreadSanitizer. Every option is set by scripts/configure.sh, whatever configured the build
# folders before; ctest fails when it finds no tests. A test that fails is run once more before the
# pass fails: a sanitizer whose own leak tracer crashes, or a display server that is slow to start,
# must not fail the pass, and a test that fails twice still does. JOBS overrides the number of
# parallel jobs (default: every processor).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
jobs=${JOBS:-$(nproc)}
started=$SECONDS
stage() { echo "== $1 ($((SECONDS - started)) s)"; }

stage "plain build"
bash scripts/configure.sh plain build -DZORVEK_BUILD_TESTS=ON -DZORVEK_BUILD_BENCH=ON
cmake --build build -j"$jobs"
stage "plain tests"
ctest --test-dir build --output-on-failure --no-tests=error -j"$jobs" --repeat until-pass:2

stage "ASan/UBSan build"
bash scripts/configure.sh asan build-asan -DZORVEK_BUILD_TESTS=ON -DZORVEK_BUILD_BENCH=OFF
cmake --build build-asan -j"$jobs"
stage "ASan/UBSan tests"
# The GL driver keeps a few allocations for the life of the process: suppressed (tests/view/lsan.supp).
# The embedding check configures and builds its own project without the sanitizers, exactly as in
# the plain pass, so it runs there only.
ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 LSAN_OPTIONS=suppressions=$PWD/tests/view/lsan.supp \
  ctest --test-dir build-asan --output-on-failure --no-tests=error -j"$jobs" --repeat until-pass:2 -LE embed

# The worker and its UI-side protocol under ThreadSanitizer (the simulation tests, the frames
# rendered during a run, the information panel following a run and the cut with its grids side by
# side).
stage "ThreadSanitizer build"
bash scripts/configure.sh tsan build-tsan -DZORVEK_BUILD_TESTS=ON -DZORVEK_BUILD_BENCH=OFF
tsan_tests=(test_simulation test_render_run test_panel test_cut_threads test_surface_threads test_block_batch_threads)
cmake --build build-tsan -j"$jobs" --target "${tsan_tests[@]}"
stage "ThreadSanitizer tests"
for t in "${tsan_tests[@]}"; do
  TSAN_OPTIONS="halt_on_error=1 second_deadlock_stack=1" "build-tsan/$t"
done
stage "done"
