#!/usr/bin/env bash
# Cross-builds the 32-bit Windows module (ZuzivEroza.dll), its test host and tests with mingw-w64,
# then runs the tests under Wine: headless, in a throw-away 32-bit Wine prefix that is removed at
# the end. Installs what it needs first (i386 multi-arch for Wine, added only once).
#
#   ORBIS_WINDOWS_BUILD_DIR   the Windows build (default build-windows/)
#   ORBIS_BUILD_DIR           the Linux build the results are compared with (default build/); the
#                             comparison reports a skip when it is not built
#   Extra arguments go to cmake's configure step (e.g. -DCMAKE_CXX_COMPILER_LAUNCHER=ccache).
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
build_dir=${ORBIS_WINDOWS_BUILD_DIR:-$top/build-windows}
started=$(date +%s)

packages=(g++-mingw-w64-i686-posix wine wine32:i386 googletest xvfb xauth python3)
sudo_cmd=()
if [ "$(id -u)" -ne 0 ]; then
  sudo_cmd=(sudo)
fi
missing=()
for package in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$package")
  fi
done
if [ ${#missing[@]} -gt 0 ]; then
  echo "Installing: ${missing[*]}" >&2
  export DEBIAN_FRONTEND=noninteractive
  if ! dpkg --print-foreign-architectures | grep -qx i386; then
    "${sudo_cmd[@]}" dpkg --add-architecture i386
  fi
  "${sudo_cmd[@]}" apt-get update -q
  "${sudo_cmd[@]}" apt-get install -y -q --no-install-recommends "${missing[@]}"
fi

echo "== Windows build in $build_dir" >&2
cmake -S "$top" -B "$build_dir" -DCMAKE_TOOLCHAIN_FILE="$top/cmake/mingw-w64-i686.cmake" \
  -DCMAKE_BUILD_TYPE=Release -DWARNINGS_AS_ERRORS=ON -DORBIS_LINUX_BUILD_DIR="${ORBIS_BUILD_DIR:-$top/build}" \
  "$@" >/dev/null
cmake --build "$build_dir" -j "$(nproc)"

# A fresh prefix per run: nothing of an earlier run (registrations, files) can make a test pass.
WINEPREFIX=$(mktemp -d "${TMPDIR:-/tmp}/orbis-wine.XXXXXX")
export WINEPREFIX
export WINEARCH=win32 WINEDEBUG=-all
# No Mono or Gecko download prompts.
export WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d"
# A Russian-language system: ANSI code page 1251, OEM code page 866. Wine takes them from the
# locale variables (the glibc locale need not be installed), so they are set for Wine's commands
# only; the shell would warn about a locale it does not have.
wine_env=(env LANG=ru_RU.UTF-8 LC_ALL=ru_RU.UTF-8)
# The windows of the native import flow need a display: a virtual one of their own, so the
# tests never touch a user's screen; they must run here, never skip.
unset DISPLAY WAYLAND_DISPLAY
export ORBIS_WINDOWS_TESTS_MUST_RUN=1
cleanup() {
  wineserver -k >/dev/null 2>&1 || true
  rm -rf "$WINEPREFIX"
}
trap cleanup EXIT
echo "== Wine prefix $WINEPREFIX" >&2
"${wine_env[@]}" wineboot -i >/dev/null 2>&1
wineserver -w

"${wine_env[@]}" xvfb-run -a ctest --test-dir "$build_dir" --output-on-failure --no-tests=error --timeout 600
echo "== Windows step: $(( $(date +%s) - started )) s" >&2
