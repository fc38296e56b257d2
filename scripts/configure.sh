#!/usr/bin/env bash
# Configures a build folder the one way the scripts build it, so that scripts/run.sh and
# scripts/test.sh share build/ without rebuilding each other's objects:
#   bash scripts/configure.sh plain|asan|tsan <folder> [cmake options...]
# ZORVEK_SOURCE names another project to configure (default: this one), such as the embedding
# parent in tests/embed/parent, which is given this project's folder as ZORVEK_DIR.
# plain: optimised with line tables (the program and the benchmarks);
# asan:  AddressSanitizer and UndefinedBehaviorSanitizer at -O1 with line tables and assertions on;
# tsan:  ThreadSanitizer at -O1 with line tables.
# The test programs' own sources (mostly expanded assertion macros) are compiled without
# optimisation, and in the plain build without line tables: the code under test keeps its flags.
# Ninja, precompiled headers, and the lld linker when it is there. A folder that an earlier version
# of the scripts configured with another generator is configured afresh (its objects are rebuilt).
set -euo pipefail
cd "$(dirname "$0")/.."
kind=$1
dir=$2
shift 2
case $kind in
  plain) flags=(-DCMAKE_BUILD_TYPE=RelWithDebInfo -DZORVEK_SANITIZE=OFF -DZORVEK_TSAN=OFF
                "-DCMAKE_CXX_FLAGS_RELWITHDEBINFO=-O2 -g1 -DNDEBUG" "-DCMAKE_C_FLAGS_RELWITHDEBINFO=-O2 -g1 -DNDEBUG" "-DZORVEK_TEST_CODE_FLAGS=-O0 -g0") ;;
  asan) flags=(-DCMAKE_BUILD_TYPE=Debug -DZORVEK_SANITIZE=ON -DZORVEK_TSAN=OFF
               "-DCMAKE_CXX_FLAGS_DEBUG=-O1 -g1" "-DCMAKE_C_FLAGS_DEBUG=-O1 -g1" -DZORVEK_TEST_CODE_FLAGS=-O0) ;;
  tsan) flags=(-DCMAKE_BUILD_TYPE=RelWithDebInfo -DZORVEK_SANITIZE=OFF -DZORVEK_TSAN=ON
               "-DCMAKE_CXX_FLAGS_RELWITHDEBINFO=-O1 -g1 -DNDEBUG" "-DCMAKE_C_FLAGS_RELWITHDEBINFO=-O1 -g1 -DNDEBUG" -DZORVEK_TEST_CODE_FLAGS=-O0) ;;
  *) echo "usage: $0 plain|asan|tsan <folder> [cmake options...]" >&2; exit 2 ;;
esac
source=$(cd "${ZORVEK_SOURCE:-.}" && pwd)
parent=()
if [ "$source" != "$PWD" ]; then
  parent=(-DZORVEK_DIR="$PWD")
fi
# A folder configured with another generator or from another project is configured afresh.
if [ -f "$dir/CMakeCache.txt" ] && { ! grep -q '^CMAKE_GENERATOR:INTERNAL=Ninja$' "$dir/CMakeCache.txt" ||
                                     ! grep -qx "CMAKE_HOME_DIRECTORY:INTERNAL=$source" "$dir/CMakeCache.txt"; }; then
  rm -rf "$dir/CMakeCache.txt" "$dir/CMakeFiles"
fi
linker=()
if command -v ld.lld > /dev/null; then
  linker=(-DCMAKE_EXE_LINKER_FLAGS=-fuse-ld=lld -DCMAKE_SHARED_LINKER_FLAGS=-fuse-ld=lld
          -DCMAKE_MODULE_LINKER_FLAGS=-fuse-ld=lld)
fi
cmake -S "$source" -B "$dir" "${parent[@]}" -G Ninja -DZORVEK_PCH=ON "${flags[@]}" "${linker[@]}" "$@" > /dev/null
