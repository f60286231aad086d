#!/usr/bin/env bash
# Runs the fuzz targets of a sanitizer build for a bounded time each and fails on any finding
# (crash, sanitizer report, leak, timeout, out-of-memory).
#
#   fuzz/run.sh BUILD_DIR SECONDS_PER_TARGET [TARGET...]
#
# Targets default to every fuzz_* binary of the build. Seeds are made fresh by fuzz_make_seeds; the corpus each run
# grows is kept under BUILD_DIR/fuzz-corpus/<target>, so later runs start where earlier ones
# stopped. Inputs that fail are saved under BUILD_DIR/fuzz-findings/<target>/. One summary line per
# target: seconds, executions, findings.
set -euo pipefail
build=$(cd "$1" && pwd)
seconds=$2
shift 2
targets=("$@")
if [ ${#targets[@]} -eq 0 ]; then
  for binary in "$build"/fuzz/fuzz_*; do
    name=${binary##*/fuzz_}
    if [ -x "$binary" ] && [ "$name" != make_seeds ]; then
      targets+=("$name")
    fi
  done
fi

work=$build/fuzz-corpus
# Fresh seeds per run, in a folder of their own, so that runs in parallel do not disturb each other.
mkdir -p "$work"
seeds=$(mktemp -d "$work/seeds.XXXXXX")
# The targets' scratch files go to memory when it can hold them; libFuzzer ends without the
# targets' own clean-up, so the folder is removed here.
scratch_base=/dev/shm
if [ ! -d "$scratch_base" ] || [ ! -w "$scratch_base" ]; then
  scratch_base=${TMPDIR:-/tmp}
fi
scratch=$(mktemp -d "$scratch_base/orbis-fuzz.XXXXXX")
export ORBIS_FUZZ_TMPDIR=$scratch
trap 'rm -rf "$seeds" "$scratch"' EXIT
"$build/fuzz/fuzz_make_seeds" "$seeds"

status=0
for target in "${targets[@]}"; do
  corpus=$work/$target
  findings=$build/fuzz-findings/$target
  log=$build/fuzz-findings/$target.log
  mkdir -p "$corpus" "$findings"
  started=$(date +%s)
  marker=$findings/.started
  touch "$marker"
  set +e
  # -timeout: one input running longer is a hang; -rss_limit_mb/-malloc_limit_mb: no input may
  # make the reader take more memory than a real file could back.
  "$build/fuzz/fuzz_$target" -max_total_time="$seconds" -timeout=20 -rss_limit_mb=2048 \
    -malloc_limit_mb=1024 -print_final_stats=1 -artifact_prefix="$findings/" \
    "$corpus" "$seeds/$target" >"$log" 2>&1
  rc=$?
  set -e
  elapsed=$(($(date +%s) - started))
  runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -1)
  found=$(find "$findings" -type f -newer "$marker" | wc -l)
  echo "fuzz $target: ${elapsed}s, ${runs:-?} executions, $found findings, exit $rc"
  if [ $rc -ne 0 ] || [ "$found" -ne 0 ]; then
    status=1
    grep -E '^(==[0-9]+==ERROR|SUMMARY|artifact_prefix|Test unit written)' "$log" | head -20 >&2 || true
  fi
done
exit $status
