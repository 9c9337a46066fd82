#!/bin/bash
# Quick start 2: installs what is missing, builds, and runs every test.
# Native tests run in parallel, Wine tests one at a time (they hold the CTest
# resource lock "wine"). Exits with ctest's status. Extra arguments go to ctest
# (e.g. scripts/test.sh -R saver_).
set -euo pipefail

repo=$(cd "$(dirname "$0")/.." && pwd)
build=${KELTO_BUILD_DIR:-$repo/build}

"$repo/scripts/setup-machine.sh"

cmake -S "$repo" -B "$build" -G Ninja
cmake --build "$build"

xvfb_pid=
cleanup() {
  for prefix in "$build/wineprefix" "$build/wineprefix-gl"; do
    WINEPREFIX="$prefix" wineserver -k 2>/dev/null || true
  done
  if [ -n "$xvfb_pid" ]; then
    kill "$xvfb_pid" 2>/dev/null || true
    wait "$xvfb_pid" 2>/dev/null || true
  fi
}
trap cleanup EXIT

if [ -z "${DISPLAY:-}" ]; then
  # Xvfb picks a free display number and writes it to descriptor 3 when ready.
  display_file=$(mktemp)
  Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp -noreset 3>"$display_file" \
    >/dev/null 2>&1 &
  xvfb_pid=$!
  for _ in $(seq 100); do
    [ -s "$display_file" ] && break
    sleep 0.1
  done
  display_number=$(head -n1 "$display_file")
  rm -f "$display_file"
  if [ -z "$display_number" ]; then
    echo "test.sh: Xvfb did not start" >&2
    exit 1
  fi
  export DISPLAY=":$display_number"
fi

status=0
ctest --test-dir "$build" --output-on-failure --no-label-summary -j "$(nproc)" "$@" || status=$?
exit $status
