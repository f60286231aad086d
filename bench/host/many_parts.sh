#!/usr/bin/env bash
# Peak memory of `orbis import` on one record of very many parts: 2,000,000 parts of two vertices
# (a 72 MB file) and 5,000,000 empty parts (20 MB), written by many_parts.py. Memory has to follow
# the record's own size; an ordinary file of 100,000 points is measured beside them.
#
#   bench/host/many_parts.sh [BUILD_DIR]
# BUILD_DIR defaults to build/ (targets orbis and orbis_bench_data). Needs python3 and /usr/bin/time.
set -euo pipefail
top=$(cd "$(dirname "$0")/../.." && pwd)
build_dir=${1:-$top/build}
orbis=$build_dir/src/host/orbis
generate=$build_dir/bench/host/orbis_bench_data
for tool in "$orbis" /usr/bin/time /usr/bin/python3; do
  [ -x "$tool" ] || { echo "missing $tool" >&2; exit 2; }
done

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
/usr/bin/python3 "$top/bench/host/many_parts.py" "$work/two.shp" 2000000 2
/usr/bin/python3 "$top/bench/host/many_parts.py" "$work/empty.shp" 5000000 0
files=(two empty)
if [ -x "$generate" ]; then
  "$generate" "$work" points 100000 >/dev/null
  files+=(points)
fi

printf '%-8s %12s %14s %10s\n' file "shp MB" "peak RSS MB" seconds
for name in "${files[@]}"; do
  rm -f "$work/$name.sqlite"*
  /usr/bin/time -f "%M %e" -o "$work/time.txt" "$orbis" import "$work/$name.shp" --db "$work/$name.sqlite" \
    --no-error-log >/dev/null
  read -r kb seconds <"$work/time.txt"
  printf '%-8s %12.1f %14.0f %10s\n' "$name" "$(stat -c %s "$work/$name.shp" | awk '{print $1 / 1048576}')" \
    "$(awk "BEGIN{print $kb / 1024}")" "$seconds"
done
