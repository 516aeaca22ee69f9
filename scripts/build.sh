#!/usr/bin/env bash
# Installs the dependencies, builds the plug-in in Release, installs it for the current user
# (VST3 into ~/.vst3, LV2 into ~/.lv2) and renders a demo sound through the installed VST3.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/install-deps.sh

BUILD_DIR=${BUILD_DIR:-build}
cmake -S . -B "$BUILD_DIR" -DCMAKE_BUILD_TYPE=Release
cmake --build "$BUILD_DIR" -j"$(nproc)" --target OrvanelDelay_VST3 OrvanelDelay_LV2 OrvanelDelay_Standalone orvanel-render

artefacts="$BUILD_DIR/OrvanelDelay_artefacts/Release"
mkdir -p "$HOME/.vst3" "$HOME/.lv2"
rm -rf "$HOME/.vst3/Orvanel Delay.vst3" "$HOME/.lv2/Orvanel Delay.lv2"
cp -R "$artefacts/VST3/Orvanel Delay.vst3" "$HOME/.vst3/"
cp -R "$artefacts/LV2/Orvanel Delay.lv2" "$HOME/.lv2/"
echo "Installed: $HOME/.vst3/Orvanel Delay.vst3"
echo "Installed: $HOME/.lv2/Orvanel Delay.lv2"
echo "Standalone: $artefacts/Standalone/Orvanel Delay"

RENDER="$BUILD_DIR/tools/orvanel-render" bash scripts/render-demo.sh
