#!/usr/bin/env bash
# Installs what the tests need, builds everything in Release with warnings on and runs every test;
# then runs the concurrency and hostile-input tests again under AddressSanitizer/UBSan and ThreadSanitizer, and
# the whole editor test program once more under AddressSanitizer/UBSan.
# Beside all this, clang builds the fuzz targets and runs them, and runs the DSP tests of a clang build.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/install-deps.sh

# Programs the builds run (the LV2 manifest helper) reach no X server: with DISPLAY unset, the framework
# falls back to display :0, which a test's private display (scripts/with-display.sh) may hold and close
# under them. An empty DISPLAY means none; with-display.sh still gives every test run a display of its own.
export DISPLAY=

jobs=$(nproc)
BUILD_DIR=${BUILD_DIR:-build}
started=$SECONDS
phase() { echo "== $1 after $(( (SECONDS - started) / 60 )) min $(( (SECONDS - started) % 60 )) s"; }

# The clang checks (scripts/clang-check.sh: fuzz targets built and run, DSP tests of a clang build) run
# from the start at low priority, on the cores the GCC builds leave idle (links, the ends of builds, the
# test runs), with half the jobs so that the builds side by side stay within memory. In a session of their
# own, so that an early failure here stops them too.
clang_log="$BUILD_DIR-clang.log"
clang_pid=""
if [ "${ORVANEL_SKIP_CLANG:-0}" != "1" ]; then
  setsid -w nice -n 10 bash scripts/clang-check.sh "$BUILD_DIR" $(( jobs > 1 ? jobs / 2 : 1 )) >"$clang_log" 2>&1 &
  clang_pid=$!
  trap 'kill -- -"$clang_pid" 2>/dev/null || true' EXIT
fi
# The clang checks' output follows everything else; their status counts like any other.
finish_clang() {
  [ -n "$clang_pid" ] || return 0
  local status=0
  wait "$clang_pid" || status=$?
  echo "== clang checks"
  cat "$clang_log"
  [ $status -eq 0 ] || echo "clang checks failed (status $status)" >&2
  return $status
}

cmake -S . -B "$BUILD_DIR" -DCMAKE_BUILD_TYPE=Release
cmake --build "$BUILD_DIR" -j"$jobs"
phase "Release build"
# The editor's window tests get a private X display; the host tests bring their own HOME.
bash scripts/with-display.sh ctest --test-dir "$BUILD_DIR" --output-on-failure -j"$jobs"
phase "Release tests"

if [ "${ORVANEL_SKIP_SANITIZERS:-0}" != "1" ]; then
  # Both checking builds run side by side; each may use three quarters of the cores so that neither
  # leaves them idle while the other finishes its largest files.
  half=$(( jobs > 1 ? jobs * 3 / 4 : 1 ))
  # Only the test programs are built here; the host tests bring the VST3 and LV2 they load.
  unit_tests="dsp_tests engine_tests core_tests modulation_tests presets_tests"
  sanitized() {
    local dir=$1 flags=$2 pattern=$3 targets=$4 exclude=${5:-}
    # -O1 -g1: enough for readable reports, and far quicker to compile than -O2 -g with instrumentation.
    cmake -S . -B "$dir" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O1 -g1 -DNDEBUG" \
      -DCMAKE_C_FLAGS_RELWITHDEBINFO="-O1 -g1 -DNDEBUG" -DORVANEL_SANITIZE="$flags" -DORVANEL_BUILD_BENCH=OFF >/dev/null
    # shellcheck disable=SC2086
    cmake --build "$dir" -j"$half" --target $targets >/dev/null
    bash scripts/with-display.sh ctest --test-dir "$dir" --output-on-failure -j"$half" -R "$pattern" ${exclude:+-E "$exclude"}
  }
  export ASAN_OPTIONS=detect_leaks=0:abort_on_error=1
  export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
  export TSAN_OPTIONS="halt_on_error=1:second_deadlock_stack=1:suppressions=$PWD/tests/tsan.supp"
  # Under ASan/UBSan the whole editor test program runs once more, beside the tests of those names: window
  # code reaches the framework's containers and URLs in ways the sanitizers check and Release does not.
  asan_run() {
    sanitized "$BUILD_DIR-asan" "address,undefined" "Hostile|Concurrency" "$unit_tests ui_tests host_tests" || return 1
    echo "== the whole editor test program under ASan/UBSan"
    bash scripts/with-display.sh "$BUILD_DIR-asan/tests/ui_tests" --gtest_brief=1
  }
  asan_run &
  asan=$!
  # The built VST3 in the host (the LV2 in the host takes one to two and a half minutes under ThreadSanitizer
  # on a loaded machine, most of this stage's time; it runs in the ASan/UBSan build).
  sanitized "$BUILD_DIR-tsan" "thread" "Concurrency" "$unit_tests ui_tests host_tests" "HostConcurrency.*/LV2" &
  tsan=$!
  status=0
  wait $asan || status=1
  wait $tsan || status=1
  phase "sanitizer builds and tests"
  finish_clang || status=1
  phase "all"
  exit $status
fi
finish_clang
phase "all"
