#!/bin/bash
# Quick start 2: installs what is missing, builds, and runs every test: one
# more at a time than there are cores (the Wine tests mostly wait), within the
# test resources of tests/CMakeLists.txt. Exits with ctest's status. Extra
# arguments go to ctest (e.g. scripts/test.sh -R saver_).
set -euo pipefail

repo=$(cd "$(dirname "$0")/.." && pwd)
build=${KELTO_BUILD_DIR:-$repo/build}

"$repo/scripts/setup-machine.sh"

cmake -S "$repo" -B "$build" -G Ninja
cmake --build "$build"

# Every Wine test starts its own X server (Xvfb) and ends its own wineserver;
# this is for a run cut short.
cleanup() {
  for prefix in "$build"/wine/slot*/*/; do
    WINEPREFIX="${prefix%/}" wineserver -k 2>/dev/null || true
  done
}
trap cleanup EXIT

status=0
ctest --test-dir "$build" --output-on-failure --no-label-summary -j "$(($(nproc) + 1))" "$@" ||
  status=$?
exit $status
