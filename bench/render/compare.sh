#!/usr/bin/env bash
# The map renderer against gdal_rasterize: writes, with bench/host's generator, 1,000,000 points
# and 200,000 polygons (20-60 vertices, every fourth with a hole), imports each with
# `orbis import`, then in the same run draws each at its full extent and at 1/100 of it (a tenth
# of each side, around the middle) with `orbis render` to a PNG and with `gdal_rasterize` of the
# same .shp to a GeoTIFF of the same size (gdal_rasterize cannot create a PNG). The first
# `orbis render` after the import also builds the spatial index; it is timed on its own. Last,
# the map window's user-interface-thread time per event while zooming, panning and resizing.
#
#   bench/render/compare.sh [BUILD_DIR] [RUNS] [SCALE] [SIZE]
# BUILD_DIR defaults to build/ (targets orbis, orbis_bench_data, orbis_redraw_bench); SCALE
# divides the record counts; SIZE is the picture's size (default 1000x1000). Needs
# /usr/bin/gdal_rasterize, /usr/bin/ogrinfo and /usr/bin/time; uses hyperfine when installed.
set -euo pipefail
top=$(cd "$(dirname "$0")/../.." && pwd)
build_dir=${1:-$top/build}
runs=${2:-3}
scale=${3:-1}
size=${4:-1000x1000}
orbis=$build_dir/src/host/orbis
generate=$build_dir/bench/host/orbis_bench_data
redraw=$build_dir/bench/render/orbis_redraw_bench
for tool in "$orbis" "$generate" /usr/bin/gdal_rasterize /usr/bin/ogrinfo /usr/bin/time; do
  [ -x "$tool" ] || { echo "missing $tool (build the orbis and orbis_bench_data targets)" >&2; exit 2; }
done

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
declare -A counts=([points]=1000000 [polygons]=200000)
order=(points polygons)
width=${size%x*}
height=${size#*x}

# Best wall time of $runs runs, in seconds.
best_time() {
  local command=$1 best=""
  if command -v hyperfine >/dev/null; then
    hyperfine --runs "$runs" --export-json "$work/h.json" "$command" >/dev/null 2>&1
    /usr/bin/python3 -c 'import json,sys; print("%.2f" % min(json.load(open(sys.argv[1]))["results"][0]["times"]))' "$work/h.json"
    return
  fi
  for _ in $(seq "$runs"); do
    local t
    /usr/bin/time -f "%e" -o "$work/time.txt" $command >/dev/null 2>&1
    t=$(cat "$work/time.txt")
    if [ -z "$best" ] || awk "BEGIN{exit !($t < $best)}"; then best=$t; fi
  done
  echo "$best"
}

one_time() {
  /usr/bin/time -f "%e" -o "$work/time.txt" "$@" >/dev/null 2>&1
  cat "$work/time.txt"
}

printf '%-9s %9s %-6s %14s %16s %8s\n' file records view "orbis render s" "gdal_rasterize s" speed-up
for kind in "${order[@]}"; do
  "$generate" "$work" "$kind" $((counts[$kind] / scale)) >/dev/null
  import_s=$(one_time "$orbis" import "$work/$kind.shp" --db "$work/$kind.sqlite" --no-error-log)
  index_s=$(one_time "$orbis" render --db "$work/$kind.sqlite" --out "$work/first.png" --size "$size")
  read -r x1 y1 x2 y2 < <(/usr/bin/ogrinfo -so -al "$work/$kind.shp" |
    sed -n 's/^Extent: (\(.*\), \(.*\)) - (\(.*\), \(.*\))$/\1 \2 \3 \4/p')
  cx=$(awk "BEGIN{print ($x1 + $x2) / 2}")
  cy=$(awk "BEGIN{print ($y1 + $y2) / 2}")
  hw=$(awk "BEGIN{print ($x2 - $x1) / 20}")
  hh=$(awk "BEGIN{print ($y2 - $y1) / 20}")
  declare -A boxes=([full]="$x1 $y1 $x2 $y2"
                    [1/100]="$(awk "BEGIN{print $cx - $hw, $cy - $hh, $cx + $hw, $cy + $hh}")")
  for view in full 1/100; do
    read -r bx1 by1 bx2 by2 <<<"${boxes[$view]}"
    orbis_s=$(best_time "$orbis render --db $work/$kind.sqlite --out $work/$kind.png --size $size --bbox $bx1 $by1 $bx2 $by2")
    gdal_s=$(best_time "/usr/bin/gdal_rasterize -q -burn 255 -ot Byte -of GTiff -ts $width $height -te $bx1 $by1 $bx2 $by2 $work/$kind.shp $work/$kind-$RANDOM.tif")
    rm -f "$work"/*.tif
    speedup=$(awk "BEGIN{printf \"%.1fx\", $gdal_s / $orbis_s}")
    printf '%-9s %9d %-6s %14s %16s %8s\n' "$kind" $((counts[$kind] / scale)) "$view" "$orbis_s" "$gdal_s" "$speedup"
  done
  echo "  $kind: orbis import ${import_s} s; first orbis render (spatial index built, then drawn) ${index_s} s"
  if [ -x "$redraw" ]; then
    echo "  $kind window: $(QT_QPA_PLATFORM=${QT_QPA_PLATFORM:-offscreen} "$redraw" "$work/$kind.sqlite" 6 2>/dev/null)"
  fi
  rm -f "$work/$kind".*
done
