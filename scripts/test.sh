#!/usr/bin/env bash
# Sets everything up, builds, and runs every test.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
"$top/scripts/setup.sh"
"$top/scripts/build.sh"
export QT_QPA_PLATFORM=offscreen
ctest --test-dir "${ORBIS_BUILD_DIR:-$top/build}" --output-on-failure --no-tests=error -j "$(nproc)"
