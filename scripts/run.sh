#!/bin/bash
# Quick start 1: installs what is missing, builds, and runs the screensaver
# full-screen under Wine in a 640x480 virtual desktop. With a display it stays
# until a key is pressed; without one it runs headless for a few seconds and
# saves screenshots under build/screenshots/.
set -euo pipefail

repo=$(cd "$(dirname "$0")/.." && pwd)
build=${KELTO_BUILD_DIR:-$repo/build}

"$repo/scripts/setup-machine.sh"
cmake -S "$repo" -B "$build" -G Ninja
cmake --build "$build"

exec /usr/bin/python3 "$repo/tests/harness/show_saver.py" --build-dir "$build"
