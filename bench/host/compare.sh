#!/usr/bin/env bash
# The import benchmark: writes, with the project's own writer, 1,000,000 points, 200,000 polygons
# (20-60 vertices, every fourth with a hole) and 300,000 two-part polylines, each record with 8
# attributes (Cyrillic text in 1251, integers, floats, a date, a logical), then, side by side in
# the same run and in turn (orbis, ogr2ogr, bound, orbis, ...), imports each file with
# `orbis import`, converts it with `ogr2ogr -f GPKG`, and runs the storage bound: the shared
# tools' sqlite_bound, SQLite alone inserting as many rows, each a geometry blob of the records'
# average size and the 8 attribute values, in WAL with synchronous=NORMAL, a commit every 500.
# Prints the median wall time of each, the medians of the per-pair ratios orbis/ogr2ogr and
# orbis/bound, the time `orbis render` then takes to build the spatial index (and draw one pixel),
# and peak memory, including `orbis import` on a file ten times smaller, to show that memory
# does not grow with the records.
#
#   bench/host/compare.sh [BUILD_DIR] [RUNS] [SCALE]
# BUILD_DIR defaults to build/ (targets orbis and orbis_bench_data); RUNS pairs (default 5);
# SCALE divides the record counts (e.g. 10 for a quick look). Needs /usr/bin/ogr2ogr,
# /usr/bin/time and g++ with libsqlite3-dev; the bound's source is looked for in
# ../shared/tools next to the repository (ORBIS_SQLITE_BOUND_SRC overrides).
set -euo pipefail
top=$(cd "$(dirname "$0")/../.." && pwd)
build_dir=${1:-$top/build}
runs=${2:-5}
scale=${3:-1}
orbis=$build_dir/src/host/orbis
generate=$build_dir/bench/host/orbis_bench_data
bound_src=${ORBIS_SQLITE_BOUND_SRC:-$top/../shared/tools/sqlite_bound.cpp}
for tool in "$orbis" "$generate" /usr/bin/ogr2ogr /usr/bin/time "$bound_src"; do
  [ -e "$tool" ] || { echo "missing $tool (build the orbis and orbis_bench_data targets)" >&2; exit 2; }
done

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
g++ -O2 -std=c++20 -o "$work/sqlite_bound" "$bound_src" -lsqlite3
declare -A counts=([points]=1000000 [polygons]=200000 [polylines]=300000)
order=(points polygons polylines)
for kind in "${order[@]}"; do
  "$generate" "$work" "$kind" $((counts[$kind] / scale)) >/dev/null
done
"$generate" "$work/small" points $((counts[points] / scale / 10)) >/dev/null

# Wall seconds of one run of a command (its output thrown away); the second argument is the
# peak-memory file to fill, if any.
wall() {
  /usr/bin/time -f "%e %M" -o "$work/time.txt" "$@" >/dev/null 2>&1 || true
  cat "$work/time.txt"
}
median() { /usr/bin/python3 -c 'import statistics,sys; print("%.3f" % statistics.median(map(float, sys.argv[1:])))' "$@"; }

printf '%-10s %8s %9s %10s %8s %11s %11s %9s %9s %10s\n' file records "orbis s" "ogr2ogr s" "bound s" \
  "/ogr2ogr" "/bound" "index s" "orbis MB" "ogr2ogr MB"
for kind in "${order[@]}"; do
  n=$((counts[$kind] / scale))
  # The bound's blob: a record's average content after its shape type (bounds, counts, points).
  shp_bytes=$(stat -c %s "$work/$kind.shp")
  blob=$(( (shp_bytes - 100) / n - 12 ))
  orbis_t=() ogr_t=() bound_t=() index_t=() ratio_ogr=() ratio_bound=()
  orbis_mb=0 ogr_mb=0
  for _ in $(seq "$runs"); do
    rm -f "$work/$kind".sqlite* "$work/$kind.gpkg"
    read -r o om < <(wall "$orbis" import "$work/$kind.shp" --db "$work/$kind.sqlite" --no-error-log --quiet)
    read -r x _ < <(wall "$orbis" render --db "$work/$kind.sqlite" --out "$work/$kind.png" --size 1x1)
    read -r g gm < <(wall /usr/bin/ogr2ogr -f GPKG "$work/$kind.gpkg" "$work/$kind.shp")
    read -r b _ < <(wall "$work/sqlite_bound" "$work/bound.sqlite" "$n" "$blob" 500 wal normal 1 0)
    orbis_t+=("$o") ogr_t+=("$g") bound_t+=("$b") index_t+=("$x")
    ratio_ogr+=("$(awk "BEGIN{print $o / $g}")") ratio_bound+=("$(awk "BEGIN{print $o / $b}")")
    orbis_mb=$((om > orbis_mb ? om : orbis_mb)) ogr_mb=$((gm > ogr_mb ? gm : ogr_mb))
  done
  printf '%-10s %8d %9s %10s %8s %11s %11s %9s %9d %10d\n' "$kind" "$n" "$(median "${orbis_t[@]}")" \
    "$(median "${ogr_t[@]}")" "$(median "${bound_t[@]}")" "$(median "${ratio_ogr[@]}")" \
    "$(median "${ratio_bound[@]}")" "$(median "${index_t[@]}")" $((orbis_mb / 1024)) $((ogr_mb / 1024))
done
rm -f "$work/small/points.sqlite"*
read -r _ small_kb < <(wall "$orbis" import "$work/small/points.shp" --db "$work/small/points.sqlite" --no-error-log --quiet)
echo "orbis import peak memory on $((counts[points] / scale / 10)) points: $((small_kb / 1024)) MB"
echo "/ogr2ogr and /bound: medians of the per-pair ratios of orbis import's time; index s: orbis render" \
  "building the spatial index after the import"
