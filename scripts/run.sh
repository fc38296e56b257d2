#!/usr/bin/env bash
# Installs what is missing, builds, and runs the main job on the bundled samples.
# Every option the build depends on is set here, so this works whatever configured build/ before
# (scripts/test.sh shares the folder and sets its own options the same way).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo -DZORVEK_SANITIZE=OFF \
  -DZORVEK_BUILD_TESTS=OFF -DZORVEK_BUILD_BENCH=OFF >/dev/null
cmake --build build -j"${JOBS:-$(nproc)}" --target zorvek
cd samples
../build/zorvek "$@"
