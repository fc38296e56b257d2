#!/usr/bin/env bash
# Builds the fuzz harnesses as libFuzzer programs with clang (AddressSanitizer and
# UndefinedBehaviorSanitizer on) in build-fuzz/ and runs them side by side for a given time.
#
#   bash scripts/fuzz.sh [-t seconds] [-j parallel] [reader ...]
#
# -t  seconds each harness runs (default 180); -j  harnesses at once (default 3);
# readers: the names of tests/fuzz/fuzz_<reader>.cpp (default: every harness).
# Each harness starts from its seed corpus tests/fuzz/corpus/<reader>/ and keeps what it finds in
# build-fuzz/runs/<reader>/: corpus/ (new inputs), crash-*, leak-*, timeout-*, oom-* and log.txt.
# A dictionary of the reader's words, tests/fuzz/dict/<reader>.dict, is used when present.
# Add a reproducer worth keeping to the seed corpus, so the test pass replays it.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=180
parallel=3
while getopts "t:j:" opt; do
  case $opt in
    t) seconds=$OPTARG ;;
    j) parallel=$OPTARG ;;
    *) echo "usage: $0 [-t seconds] [-j parallel] [reader ...]" >&2; exit 2 ;;
  esac
done
shift $((OPTIND - 1))
readers=("$@")
if [ ${#readers[@]} -eq 0 ]; then
  for f in tests/fuzz/fuzz_*.cpp; do
    r=$(basename "$f" .cpp); readers+=("${r#fuzz_}")
  done
fi

bash scripts/setup.sh fuzz
CC=clang CXX=clang++ cmake -S . -B build-fuzz -DCMAKE_BUILD_TYPE=RelWithDebInfo -DZORVEK_FUZZ=ON \
  -DZORVEK_SANITIZE=OFF -DZORVEK_BUILD_TESTS=ON -DZORVEK_BUILD_BENCH=OFF >/dev/null
targets=()
for r in "${readers[@]}"; do targets+=(--target "fuzz_$r"); done
cmake --build build-fuzz -j"${JOBS:-$parallel}" "${targets[@]}"

# Paths are absolute: the harnesses work in scratch folders of their own.
root=$(pwd)
run_one() {
  local r=$1 dir=$root/build-fuzz/runs/$1 rc=0
  local dict=()
  [ -f "$root/tests/fuzz/dict/$r.dict" ] && dict=(-dict="$root/tests/fuzz/dict/$r.dict")
  mkdir -p "$dir/corpus"
  ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
    "$root/build-fuzz/tests/fuzz/fuzz_$r" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
      -max_len=16384 -print_final_stats=1 -artifact_prefix="$dir/" "${dict[@]}" \
      "$dir/corpus" "$root/tests/fuzz/corpus/$r" >"$dir/log.txt" 2>&1 || rc=$?
  if [ $rc -eq 0 ]; then echo "$r: no finding"
  else echo "$r: FINDING (exit $rc), see $dir/log.txt and $dir/"; fi
  return $rc
}

status=0
pids=()
names=()
for r in "${readers[@]}"; do
  while [ "$(jobs -rp | wc -l)" -ge "$parallel" ]; do wait -n || true; done
  run_one "$r" &
  pids+=($!); names+=("$r")
done
for i in "${!pids[@]}"; do wait "${pids[$i]}" || status=1; done
exit $status
