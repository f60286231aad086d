#!/usr/bin/env bash
# Sets everything up, builds, writes the sample shapefiles with the project's own generator and
# imports them into ./orbis.sqlite (created when missing, added to otherwise), printing the
# import log of each file and a short summary of the database.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
build_dir=${ORBIS_BUILD_DIR:-$top/build}

"$top/scripts/setup.sh"
"$top/scripts/build.sh"

orbis="$build_dir/src/host/orbis"
sample_dir="$build_dir/sample"
"$build_dir/tools/orbis_sample" "$sample_dir" >/dev/null

for kind in points:Точки lines:Линии polygons:Полигоны multipoints:Точки; do
  file="$sample_dir/sample_${kind%%:*}.shp"
  echo "== orbis import $file --style ${kind#*:}"
  # Status 3 is expected: one sample record has a coordinate that is not a number.
  status=0
  "$orbis" import "$file" --db orbis.sqlite --style "${kind#*:}" || status=$?
  if [ "$status" != 0 ] && [ "$status" != 3 ]; then exit "$status"; fi
  echo
done

echo "== orbis tree"
"$orbis" tree --db orbis.sqlite
echo
echo "== orbis dump (summary)"
"$orbis" dump --db orbis.sqlite | /usr/bin/python3 -c '
import json, sys
dump = json.load(sys.stdin)
for table in dump["tables"]:
    name = table["name"]
    objects = [o for o in dump["objects"] if name in o["values"]]
    fields = ", ".join(f["name"] for f in table["fields"])
    print("%s: %d objects; fields %s" % (name, len(objects), fields))
    if objects:
        print("  first: " + json.dumps(objects[0]["values"][name], ensure_ascii=False))
for area in dump["areas"]:
    print("territory: (%s, %s) - (%s, %s)" % (area["x1"], area["y1"], area["x2"], area["y2"]))
'
