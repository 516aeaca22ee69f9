#!/usr/bin/env bash
# Installs every Debian package the build, the tests and the benchmarks need.
# Safe to run again: apt-get skips what is already there.
set -euo pipefail

SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi

packages=(
  build-essential cmake pkg-config ninja-build
  juce-modules-source
  libasound2-dev libfreetype-dev libfontconfig1-dev libx11-dev libxext-dev
  libxinerama-dev libxrandr-dev libxcursor-dev libxcomposite-dev libgl-dev
  # The X error test watches the plug-in's requests through the X server's RECORD extension.
  libxtst-dev
  libcurl4-gnutls-dev
  libgtest-dev libgmock-dev googletest libbenchmark-dev
  lv2-dev
  # The editor's typeface and its licence come from here (a copy lives in source/resources/fonts).
  fonts-open-sans
  xvfb xauth openbox xdotool
  # The Standalone window test and scripts/screenshot.sh: find the window, take and measure its picture.
  x11-utils imagemagick
  # The clang checks and the fuzz targets (scripts/clang-check.sh, scripts/fuzz.sh): clang and its
  # libFuzzer and sanitizer runtimes, which the clang package only recommends.
  clang libclang-rt-14-dev
)

export DEBIAN_FRONTEND=noninteractive
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done

if [ "${#missing[@]}" -gt 0 ]; then
  $SUDO apt-get update
  $SUDO apt-get install -y --no-install-recommends "${missing[@]}"
fi
