#!/usr/bin/env bash
# Sets everything up, builds, and runs every test; then builds the Qt-free core again with
# AddressSanitizer and UndefinedBehaviorSanitizer (clang), runs its tests, and runs each fuzz target
# for a bounded time. Any failure, sanitizer report, leak, hang or out-of-memory fails the script.
#
#   ORBIS_BUILD_DIR        normal build (default build/)
#   ORBIS_ASAN_BUILD_DIR   sanitizer and fuzz build (default build-asan/)
#   ORBIS_FUZZ_SECONDS     seconds per fuzz target (default 60; 0 skips the fuzz runs)
#   ORBIS_SKIP_SANITIZERS  set to 1 to stop after the normal build and tests
#   ORBIS_TEST_PG          a PostgreSQL address for the shared-database tests; unset, a throw-away
#                          cluster is started for them (scripts/pg-cluster.sh) and removed at the end
#   ORBIS_SKIP_WINDOWS     set to 1 to leave out the Windows build and its tests under Wine
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
"$top/scripts/setup.sh"
"$top/scripts/build.sh"
export QT_QPA_PLATFORM=offscreen
# setup.sh installed PostgreSQL, so a cluster that cannot start is a failure here, not a skip.
if [ -z "${ORBIS_TEST_PG:-}" ]; then
  cluster=$("$top/scripts/pg-cluster.sh" start)
  eval "$cluster"
  trap '"$top/scripts/pg-cluster.sh" stop "$ORBIS_PG_CLUSTER"' EXIT
fi
ctest --test-dir "${ORBIS_BUILD_DIR:-$top/build}" --output-on-failure --no-tests=error --timeout 900 -j "$(nproc)"

if [ "${ORBIS_SKIP_WINDOWS:-0}" != 1 ]; then
  "$top/scripts/test-windows.sh"
fi

if [ "${ORBIS_SKIP_SANITIZERS:-0}" = 1 ]; then
  exit 0
fi

asan_dir=${ORBIS_ASAN_BUILD_DIR:-$top/build-asan}
echo "== sanitizer build of the core in $asan_dir" >&2
CC=clang-14 CXX=clang++-14 cmake -S "$top" -B "$asan_dir" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DORBIS_BUILD_UI=OFF -DORBIS_SANITIZE=ON -DORBIS_FUZZ=ON >/dev/null
cmake --build "$asan_dir" -j "$(nproc)"
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1:strict_string_checks=1:detect_stack_use_after_return=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
ctest --test-dir "$asan_dir" --output-on-failure --no-tests=error --timeout 900 -j "$(nproc)"

seconds=${ORBIS_FUZZ_SECONDS:-60}
if [ "$seconds" -gt 0 ]; then
  echo "== fuzz targets, ${seconds}s each" >&2
  "$top/fuzz/run.sh" "$asan_dir" "$seconds"
fi
