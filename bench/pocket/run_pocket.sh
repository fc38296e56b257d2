#!/usr/bin/env bash
# The pocket job of the memory and speed figures: an unattended cut-and-show-result run (-X50) of
# pocket.nc on a 100 x 80 x 20 block at work pitch 0.1 with one undo level (pocket.ini), in a
# scratch folder, under /usr/bin/time -v. Prints the program's own summary and the peak resident
# size and wall time of the whole process.
# Usage: bash bench/pocket/run_pocket.sh [path of zorvek, default build/zorvek] [settings file]
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
exe=${1:-$root/build/zorvek}
# GNU time gives the peak resident size; a minimal system may not have it.
[ -x /usr/bin/time ] || { echo "run_pocket.sh needs GNU time as /usr/bin/time (Debian package time)" >&2; exit 2; }
settings=${2:-$here/pocket.ini}
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
cp "$here/pocket.nc" "$here/pocket.ttl" "$root/samples/unattended/mill3_vice.ctl" "$root/samples/oguma.mtl" "$dir/"
cp "$settings" "$dir/pocket.ini"
cd "$dir"
env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM /usr/bin/time -v "$exe" pocket.ini pocket.ttl mill3_vice.ctl \
  oguma.mtl pocket.nc -X50 >run.log 2>time.log || { cat run.log time.log >&2; exit 1; }
grep -E "Result|Removed volume|Wall time" run.log
grep -E "Maximum resident set size|Elapsed \(wall clock\)" time.log
