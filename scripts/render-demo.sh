#!/usr/bin/env bash
# Makes a short demo sound on the spot and renders it through the INSTALLED VST3
# (~/.vst3/Orvanel Delay.vst3) with orvanel-render, then prints where the result is.
#   RENDER    the orvanel-render executable (default: $BUILD_DIR/tools/orvanel-render)
#   BUILD_DIR the build folder (default: build)
#   DEMO_DIR  where the two WAV files go (default: $BUILD_DIR/demo)
#   VST3      the VST3 bundle (default: the installed one)
set -euo pipefail
cd "$(dirname "$0")/.."

BUILD_DIR=${BUILD_DIR:-build}
RENDER=${RENDER:-$BUILD_DIR/tools/orvanel-render}
DEMO_DIR=${DEMO_DIR:-$BUILD_DIR/demo}
VST3=${VST3:-$HOME/.vst3/Orvanel Delay.vst3}

if [ ! -x "$RENDER" ]; then
  echo "render-demo: no orvanel-render at $RENDER (build the target orvanel-render first)" >&2
  exit 1
fi
if [ ! -d "$VST3" ]; then
  echo "render-demo: the VST3 is not installed at $VST3 (run scripts/build.sh)" >&2
  exit 1
fi

mkdir -p "$DEMO_DIR"
input="$DEMO_DIR/demo-input.wav"
output="$DEMO_DIR/demo-orvanel-delay.wav"

"$RENDER" --make-demo "$input"
# Echoes at free delay times of 375 ms and 500 ms, half wet, moderate feedback, 3 dB of headroom.
"$RENDER" --vst3 "$VST3" --in "$input" --out "$output" \
  --set DelayChooser=0 --set Del1=375 --set Del2=500 --set DryWet=0.5 --set Feedback=0.6 --set OutputGain=-3 \
  --tail-seconds 3

echo
echo "Demo input:  $(cd "$(dirname "$input")" && pwd)/$(basename "$input")"
echo "Demo result: $(cd "$(dirname "$output")" && pwd)/$(basename "$output")"
