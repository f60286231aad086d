#!/usr/bin/env bash
# The import benchmark: writes, with the project's own writer, 1,000,000 points, 200,000 polygons
# (20-60 vertices, every fourth with a hole) and 300,000 two-part polylines, each record with 8
# attributes (Cyrillic text in 1251, integers, floats, a date, a logical), then imports each file
# with `orbis import` and converts it with `ogr2ogr -f GPKG`, side by side in the same run.
# Prints the wall time (best of RUNS) and peak memory of each, and the peak memory of
# `orbis import` on a file ten times smaller, to show that memory does not grow with the records.
#
#   bench/host/compare.sh [BUILD_DIR] [RUNS] [SCALE]
# BUILD_DIR defaults to build/ (targets orbis and orbis_bench_data); SCALE divides the record
# counts (e.g. 10 for a quick look). Needs /usr/bin/ogr2ogr and /usr/bin/time; uses hyperfine
# for the timings when installed.
set -euo pipefail
top=$(cd "$(dirname "$0")/../.." && pwd)
build_dir=${1:-$top/build}
runs=${2:-3}
scale=${3:-1}
orbis=$build_dir/src/host/orbis
generate=$build_dir/bench/host/orbis_bench_data
for tool in "$orbis" "$generate" /usr/bin/ogr2ogr /usr/bin/time; do
  [ -x "$tool" ] || { echo "missing $tool (build the orbis and orbis_bench_data targets)" >&2; exit 2; }
done

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
declare -A counts=([points]=1000000 [polygons]=200000 [polylines]=300000)
order=(points polygons polylines)
for kind in "${order[@]}"; do
  "$generate" "$work" "$kind" $((counts[$kind] / scale)) >/dev/null
done
"$generate" "$work/small" points $((counts[points] / scale / 10)) >/dev/null

orbis_cmd() { echo "$orbis import $work/$1.shp --db $work/$1.sqlite --no-error-log"; }
ogr_cmd() { echo "/usr/bin/ogr2ogr -f GPKG $work/$1.gpkg $work/$1.shp"; }
clean_orbis() { rm -f "$work/$1.sqlite" "$work/$1.sqlite-wal" "$work/$1.sqlite-shm"; }
clean_ogr() { rm -f "$work/$1.gpkg"; }

# Best wall time of $runs runs, in seconds.
best_time() {
  local clean=$1 command=$2 best=""
  if command -v hyperfine >/dev/null; then
    hyperfine --runs "$runs" --prepare "$clean" --export-json "$work/h.json" "$command" >/dev/null 2>&1
    /usr/bin/python3 -c 'import json,sys; print("%.2f" % min(json.load(open(sys.argv[1]))["results"][0]["times"]))' "$work/h.json"
    return
  fi
  for _ in $(seq "$runs"); do
    eval "$clean"
    local t
    /usr/bin/time -f "%e" -o "$work/time.txt" $command >/dev/null 2>&1
    t=$(cat "$work/time.txt")
    if [ -z "$best" ] || awk "BEGIN{exit !($t < $best)}"; then best=$t; fi
  done
  echo "$best"
}

# Peak resident memory of one run, in MB.
peak_mb() {
  local clean=$1 command=$2
  eval "$clean"
  /usr/bin/time -f "%M" -o "$work/time.txt" $command >/dev/null 2>&1
  awk '{printf "%.0f", $1 / 1024}' "$work/time.txt"
}

printf '%-10s %9s %10s %10s %8s %12s %12s\n' file records "orbis s" "ogr2ogr s" speed-up "orbis MB" "ogr2ogr MB"
for kind in "${order[@]}"; do
  orbis_s=$(best_time "rm -f $work/$kind.sqlite*" "$(orbis_cmd "$kind")")
  ogr_s=$(best_time "rm -f $work/$kind.gpkg" "$(ogr_cmd "$kind")")
  orbis_mb=$(peak_mb "clean_orbis $kind" "$(orbis_cmd "$kind")")
  ogr_mb=$(peak_mb "clean_ogr $kind" "$(ogr_cmd "$kind")")
  speedup=$(awk "BEGIN{printf \"%.1fx\", $ogr_s / $orbis_s}")
  printf '%-10s %9d %10s %10s %8s %12s %12s\n' "$kind" $((counts[$kind] / scale)) "$orbis_s" "$ogr_s" "$speedup" \
    "$orbis_mb" "$ogr_mb"
done
small_mb=$(peak_mb "rm -f $work/small/points.sqlite*" "$orbis import $work/small/points.shp --db $work/small/points.sqlite --no-error-log")
echo "orbis import peak memory on $((counts[points] / scale / 10)) points: $small_mb MB"
