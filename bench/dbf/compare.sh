#!/usr/bin/env bash
# Reads one generated table of 1,000,000 rows (8 fields, Cyrillic text in 1251) with our reader,
# with python3-dbfread and with GDAL's ogrinfo, in the same run, and prints rows/s and MB/s of each.
#
#   bench/dbf/compare.sh [BUILD_DIR] [ROWS]
# Needs: the dbf_bench target built in BUILD_DIR (default build/), /usr/bin/python3 with dbfread,
# /usr/bin/ogrinfo; uses hyperfine when installed, else bash's time.
set -euo pipefail
top=$(cd "$(dirname "$0")/../.." && pwd)
build_dir=${1:-$top/build}
rows=${2:-1000000}
bench=$build_dir/bench/dbf/dbf_bench
[ -x "$bench" ] || { echo "build the dbf_bench target first ($bench missing)" >&2; exit 2; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
table=$work/bench.dbf
"$bench" --generate "$table" --rows "$rows"
bytes=$(stat -c %s "$table")
# Rows that First/Next visit: one in a thousand is marked deleted.
visited=$("$bench" --read "$table" | cut -d' ' -f1)

cat > "$work/dbfread_all.py" <<'PY'
import sys
from dbfread import DBF
rows = 0
for record in DBF(sys.argv[1], encoding='cp1251'):
    rows += 1
PY

declare -A commands=(
  [orbis]="$bench --read $table"
  [dbfread]="/usr/bin/python3 $work/dbfread_all.py $table"
  [ogrinfo]="/usr/bin/ogrinfo -al -q $table"
)
order=(orbis dbfread ogrinfo)

echo "table: $rows rows written, $visited read, $((bytes / 1000000)) MB"
printf '%-8s %10s %12s %10s\n' reader seconds rows/s MB/s
for name in "${order[@]}"; do
  command=${commands[$name]}
  if [ "$name" = ogrinfo ] && [ ! -x /usr/bin/ogrinfo ]; then echo "ogrinfo: not installed"; continue; fi
  if command -v hyperfine >/dev/null; then
    hyperfine --runs 3 --warmup 1 --export-json "$work/$name.json" "$command" >/dev/null 2>&1
    seconds=$(/usr/bin/python3 -c "import json,sys; print(json.load(open(sys.argv[1]))['results'][0]['mean'])" "$work/$name.json")
  else
    start=$(date +%s.%N)
    $command >/dev/null
    seconds=$(echo "$(date +%s.%N) - $start" | bc)
  fi
  /usr/bin/python3 -c "
import sys
s, rows, size = float(sys.argv[2]), int(sys.argv[3]), int(sys.argv[4])
print('%-8s %10.2f %12.0f %10.1f' % (sys.argv[1], s, rows / s, size / 1e6 / s))" "$name" "$seconds" "$visited" "$bytes"
done
