#!/usr/bin/env bash
# The map database's two engines side by side: writes the three sets of the import benchmark
# (1,000,000 points, 200,000 polygons, 300,000 two-part polylines, 8 attributes each; see
# compare.sh) and imports each, in turn, into a new SQLite file and into a new schema of a
# PostgreSQL database (orbis, PostgreSQL, orbis, ...). Prints the median wall time of each, the
# median of the per-pair ratios PostgreSQL/SQLite, and how much of the PostgreSQL time went into
# the PostGIS layer (the geometry column and its index, built after the import); then four imports
# of four files at once into one database of each engine.
#
#   bench/host/backends.sh [BUILD_DIR] [RUNS] [SCALE]
# BUILD_DIR defaults to build/ (targets orbis and orbis_bench_data); RUNS pairs (default 3); SCALE
# divides the record counts (e.g. 10 for a quick look). The server is ORBIS_TEST_PG when set;
# otherwise a throw-away cluster (scripts/pg-cluster.sh) with fsync on, as SQLite's file syncs too.
set -euo pipefail
top=$(cd "$(dirname "$0")/../.." && pwd)
build_dir=${1:-$top/build}
runs=${2:-3}
scale=${3:-1}
orbis=$build_dir/src/host/orbis
generate=$build_dir/bench/host/orbis_bench_data
for tool in "$orbis" "$generate" /usr/bin/time /usr/bin/psql; do
  [ -e "$tool" ] || { echo "missing $tool (build the orbis and orbis_bench_data targets; psql: postgresql-client)" >&2; exit 2; }
done

work=$(mktemp -d)
cleanup() {
  rm -rf "$work"
  if [ -n "${own_cluster:-}" ]; then "$top/scripts/pg-cluster.sh" stop "$own_cluster"; fi
}
trap cleanup EXIT
if [ -z "${ORBIS_TEST_PG:-}" ]; then
  eval "$(ORBIS_PG_FSYNC=on "$top/scripts/pg-cluster.sh" start)"
  own_cluster=$ORBIS_PG_CLUSTER
fi
base=$ORBIS_TEST_PG
separator='&'
case "$base" in *\?*) ;; *) separator='?' ;; esac

declare -A counts=([points]=1000000 [polygons]=200000 [polylines]=300000)
order=(points polygons polylines)
for kind in "${order[@]}"; do
  "$generate" "$work" "$kind" $((counts[$kind] / scale)) >/dev/null
done

wall() {
  /usr/bin/time -f "%e %M" -o "$work/time.txt" "$@" >/dev/null 2>"$work/stderr.txt" || true
  cat "$work/time.txt"
}
median() { /usr/bin/python3 -c 'import statistics,sys; print("%.3f" % statistics.median(map(float, sys.argv[1:])))' "$@"; }
# A fresh schema for one run; the PostGIS types come from public.
schema_address() {
  /usr/bin/psql -q "$base" -c "DROP SCHEMA IF EXISTS $1 CASCADE" -c "CREATE SCHEMA $1" >/dev/null 2>&1
  echo "$base${separator}options=-csearch_path%3D$1%2Cpublic"
}

printf '%-10s %8s %10s %10s %8s %10s %10s %10s\n' file records "sqlite s" "pg s" "pg/sqlite" "layer s" \
  "sqlite MB" "pg MB"
for kind in "${order[@]}"; do
  n=$((counts[$kind] / scale))
  sqlite_t=() pg_t=() ratio=() layer_t=()
  sqlite_mb=0 pg_mb=0
  for run in $(seq "$runs"); do
    rm -f "$work/$kind".sqlite*
    read -r s sm < <(wall "$orbis" import "$work/$kind.shp" --db "$work/$kind.sqlite" --no-error-log --quiet)
    address=$(schema_address "bench_${kind}_$run")
    read -r p pm < <(wall "$orbis" import "$work/$kind.shp" --db "$address" --no-error-log --quiet)
    # Without PostGIS on the search path the import makes no layer: the difference is the layer's time.
    bare=$(schema_address "bench_${kind}_bare")
    bare=${bare%\%2Cpublic}
    read -r l _ < <(wall "$orbis" import "$work/$kind.shp" --db "$bare" --no-error-log --quiet)
    sqlite_t+=("$s") pg_t+=("$p") layer_t+=("$(awk "BEGIN{print $p - $l}")")
    ratio+=("$(awk "BEGIN{print $p / $s}")")
    sqlite_mb=$((sm > sqlite_mb ? sm : sqlite_mb)) pg_mb=$((pm > pg_mb ? pm : pg_mb))
    /usr/bin/psql -q "$base" -c "DROP SCHEMA IF EXISTS bench_${kind}_$run CASCADE" \
      -c "DROP SCHEMA IF EXISTS bench_${kind}_bare CASCADE" >/dev/null 2>&1
  done
  printf '%-10s %8d %10s %10s %8s %10s %10d %10d\n' "$kind" "$n" "$(median "${sqlite_t[@]}")" \
    "$(median "${pg_t[@]}")" "$(median "${ratio[@]}")" "$(median "${layer_t[@]}")" $((sqlite_mb / 1024)) \
    $((pg_mb / 1024))
done
echo "pg/sqlite: median of the per-pair ratios of orbis import's wall time"

# A team's case: four imports of four files at once into one database (the polygons set, copied).
for i in 1 2 3 4; do
  for ext in shp shx dbf cpg; do cp "$work/polygons.$ext" "$work/team$i.$ext"; done
done
four() {
  local start end
  start=$(date +%s.%N)
  for i in 1 2 3 4; do
    "$orbis" import "$work/team$i.shp" --db "$1" --no-error-log --quiet >/dev/null 2>&1 &
  done
  wait
  end=$(date +%s.%N)
  awk "BEGIN{printf \"%.3f\", $end - $start}"
}
sqlite_four=() pg_four=()
for run in $(seq "$runs"); do
  rm -f "$work/team.sqlite"*
  "$orbis" init --db "$work/team.sqlite" >/dev/null
  sqlite_four+=("$(four "$work/team.sqlite")")
  address=$(schema_address "bench_team_$run")
  "$orbis" init --db "$address" >/dev/null
  pg_four+=("$(four "$address")")
  /usr/bin/psql -q "$base" -c "DROP SCHEMA IF EXISTS bench_team_$run CASCADE" >/dev/null 2>&1
done
echo "four imports of $((counts[polygons] / scale)) polygons at once into one database:" \
  "SQLite $(median "${sqlite_four[@]}") s, PostgreSQL $(median "${pg_four[@]}") s"
