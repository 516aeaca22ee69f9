#!/usr/bin/env bash
# What CI checks with clang, so that a clang-only break shows at once:
#   scripts/clang-check.sh [build-dir-prefix] [jobs]        default: build, half the cores
# The fuzz targets (the plug-in's shared code compiled by clang with ASan/UBSan, warnings on) are built,
# run on their seed corpora and fuzzed for a minute each with a fixed seed, failing on any finding; then
# the DSP tests run in a clang Release build, where the two per-sample loops must give the same bits.
set -euo pipefail
cd "$(dirname "$0")/.."

prefix=${1:-build}
jobs=${2:-$(( $(nproc) / 2 > 0 ? $(nproc) / 2 : 1 ))}
started=$SECONDS

FUZZ_SEED=1 FUZZ_BUILD_JOBS=$jobs FUZZ_BUILD_DIR="$prefix-fuzz" bash scripts/fuzz.sh all 60
echo "fuzz targets built and run after $(( SECONDS - started )) s"

cmake -S . -B "$prefix-clang" -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=Release \
  -DORVANEL_BUILD_BENCH=OFF >/dev/null
cmake --build "$prefix-clang" -j"$jobs" --target dsp_tests
"$prefix-clang/tests/dsp_tests" --gtest_brief=1
echo "clang checks done after $(( SECONDS - started )) s"
