#!/usr/bin/env bash
# Takes the README's picture of the editor: builds the Standalone if needed, opens it on a private X display
# (Xvfb with openbox, never the desktop: no other window, theme or scale gets into the picture) with a
# temporary HOME and no audio device, and saves its window as a PNG.
#   scripts/screenshot.sh [OUT.png]    (default: docs/editor.png)
#   BUILD_DIR  the build folder (default: build, configured in Release as scripts/build.sh does)
set -euo pipefail

out=${1:-}
# A path given relative to where the script was started from, not to the repository.
if [ -n "$out" ] && [ "${out#/}" = "$out" ]; then out="$PWD/$out"; fi

cd "$(dirname "$0")/.."
out=${out:-$PWD/docs/editor.png}
BUILD_DIR=${BUILD_DIR:-build}

bash scripts/install-deps.sh
cmake -S . -B "$BUILD_DIR" -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$BUILD_DIR" -j"$(nproc)" --target OrvanelDelay_Standalone
app="$BUILD_DIR/OrvanelDelay_artefacts/Release/Standalone/Orvanel Delay"

env -u DISPLAY bash scripts/with-display.sh bash scripts/standalone-window.sh "$app" "$out"
