#!/usr/bin/env bash
# Installs what is missing, builds, and runs the main job on the bundled samples.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo -DZORVEK_BUILD_TESTS=OFF >/dev/null
cmake --build build -j"$(nproc)" --target zorvek
cd samples
../build/zorvek "$@"
