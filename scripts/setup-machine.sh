#!/bin/bash
# Installs everything the build and the tests need on a Debian 12 machine.
# Idempotent: a machine that has it all is left alone, without apt-get update.
# Run as root (CI) or by a user with sudo.
set -euo pipefail

# One package a line; add yours where it fits.
packages=(
  # build
  cmake
  ninja-build
  g++
  clang
  g++-mingw-w64-i686
  libgtest-dev
  googletest
  libbenchmark-dev
  libfuzzer-14-dev
  libclang-rt-14-dev
  libosmesa6-dev
  assimp-utils
  python3
  # the native Linux program: Xlib with XShm and XRender, PulseAudio's client
  libx11-dev
  libxext-dev
  libxrender-dev
  libpulse-dev
  pkg-config
  # Windows programs under Wine, on a virtual X display
  wine
  wine32:i386
  wine64
  fonts-wine
  # 32-bit OpenGL (Mesa's software renderer in Xvfb): Wine's OpenGL back end
  libgl1:i386
  libgl1-mesa-dri:i386
  xvfb
  xauth
  xdotool
  imagemagick
  x11-utils
  # sound captured from a null sink
  pulseaudio
  pulseaudio-utils
  sox
  # the Linux program under a real XScreenSaver daemon
  xscreensaver
)

as_root=()
if [ "$(id -u)" -ne 0 ]; then
  as_root=(sudo)
fi

if ! dpkg --print-foreign-architectures | grep -qx i386; then
  "${as_root[@]}" dpkg --add-architecture i386
  need_update=1
fi

missing=()
for package in "${packages[@]}"; do
  # dpkg-query names native packages without the architecture suffix.
  if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$package")
  fi
done

if [ ${#missing[@]} -eq 0 ] && [ -z "${need_update:-}" ]; then
  exit 0
fi

echo "setup-machine: installing ${missing[*]}" >&2
export DEBIAN_FRONTEND=noninteractive
"${as_root[@]}" apt-get update -q
"${as_root[@]}" apt-get install -y -q --no-install-recommends "${missing[@]}"
