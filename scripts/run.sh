#!/usr/bin/env bash
# Installs what is missing, builds, and runs the main job on the bundled samples: two unattended
# runs without a display (a 3-axis job and a 5-axis job), each writing the automation log, the tool
# report, the verification report, the saved work and its STL into one output folder
# (ZORVEK_OUTPUT, default output/ of the repository), with a short summary per run. The
# verification report follows samples/verify_form.def (copied into the folder, where
# the program looks for it): times, tools, extents and the removed volume. A failed run
# ends the script with its non-zero code and the reason.
# With arguments, zorvek runs in samples/ with those arguments instead.
# Every option the build depends on is set by scripts/configure.sh, so this works whatever configured
# build/ before.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
bash scripts/setup.sh
bash scripts/configure.sh plain build -DZORVEK_BUILD_TESTS=OFF -DZORVEK_BUILD_BENCH=OFF
cmake --build build -j"${JOBS:-$(nproc)}" --target zorvek
exe=$root/build/zorvek
if [ $# -gt 0 ]; then
  cd samples
  exec "$exe" "$@"
fi

out=${ZORVEK_OUTPUT:-$root/output}
samples=$root/samples
unattended=$samples/unattended
# No display: the program runs its batch path (no widgets).
run_zorvek() { env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM "$exe" "$@"; }

# One job: simulate the program (X50: cut and show the result in batch, keep the stock of the
# settings; VA: the verification report after the cut), save the work, then load the saved work
# back and write its STL.
job() {
  local name=$1 settings=$2 controller=$3 machine=$4 program=$5
  local dir=$out/$name
  rm -rf "$dir"
  mkdir -p "$dir"
  cp "$program" "$dir/"
  cp "$samples/verify_form.def" "$dir/"
  local nc
  nc=$(basename "$program")
  echo "== $name: $nc on $(basename "$machine")"
  (
    cd "$dir"
    rc=0
    run_zorvek "$settings" "$unattended/mill3.ttl" "$controller" "$machine" "$nc" -X50 -VA \
      "-O${nc%.*}.dme" || rc=$?
    if [ "$rc" -ne 0 ]; then
      echo "zorvek: the $name run failed (exit code $rc)" >&2
      exit "$rc"
    fi
    # The saved work loaded back and converted to STL (binary).
    run_zorvek "$settings" "$unattended/mill3.ttl" "$controller" "$machine" "${nc%.*}.dme" \
      "-O${nc%.*}.stl,b" >/dev/null || rc=$?
    if [ "$rc" -ne 0 ] || [ ! -s "${nc%.*}.stl" ]; then
      echo "zorvek: the saved work of the $name run could not be converted to STL (exit code $rc)" >&2
      exit 3
    fi
    echo "  $dir/${nc%.*}.stl"
  )
}

job 3axis "$unattended/mill3.ini" "$unattended/mill3_vice.ctl" "$samples/oguma.mtl" "$samples/job_default.nc"
job 5axis "$unattended/mill5.ini" "$unattended/mill3.ctl" "$samples/table_5axis.mtl" "$unattended/job_5axis.nc"
echo "Output: $out"
