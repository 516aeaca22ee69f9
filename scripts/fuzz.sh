#!/usr/bin/env bash
# Builds the libFuzzer targets with clang (AddressSanitizer + UBSan + coverage) and runs them.
#   scripts/fuzz.sh [state|preset|all] [seconds]      default: all, 3600 seconds each, side by side
# Target "state" feeds setStateInformation, "preset" loads ".brv" files. Each starts from a seed corpus of
# real states and presets that the target writes itself (up to source texts at their 64 KB limit and
# documents at the 4 MB limit); new inputs are kept in build-fuzz/corpus/<target>, crashing inputs in
# build-fuzz/artifacts/<target>. Re-run one input: build-fuzz/fuzz/fuzz_state FILE
# FUZZ_SEED=n fixes libFuzzer's random seed (CI does), so that a run can be repeated.
set -euo pipefail
cd "$(dirname "$0")/.."

which=${1:-all}
seconds=${2:-3600}
dir=${FUZZ_BUILD_DIR:-build-fuzz}
jobs=${FUZZ_BUILD_JOBS:-$(( $(nproc) / 2 > 0 ? $(nproc) / 2 : 1 ))}

# clang and its libFuzzer runtime (libclang-rt-dev is only recommended by clang).
if ! command -v clang++ >/dev/null || ! echo 'extern "C" int LLVMFuzzerTestOneInput(const char*, long) { return 0; }' \
    | clang++ -x c++ -fsanitize=fuzzer - -o /dev/null 2>/dev/null; then
  sudo=""; [ "$(id -u)" -ne 0 ] && sudo=sudo
  $sudo apt-get update && $sudo apt-get install -y clang libclang-rt-dev
fi

case "$which" in
  state) targets="fuzz_state" ;;
  preset) targets="fuzz_preset" ;;
  all) targets="fuzz_state fuzz_preset" ;;
  *) echo "usage: $0 [state|preset|all] [seconds]" >&2; exit 2 ;;
esac

cmake -S . -B "$dir" -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O1 -g1" -DCMAKE_C_FLAGS_RELWITHDEBINFO="-O1 -g1" \
  -DORVANEL_SANITIZE="address,undefined" -DORVANEL_BUILD_FUZZ=ON -DORVANEL_BUILD_TESTS=OFF -DORVANEL_BUILD_BENCH=OFF \
  ${CMAKE_CXX_COMPILER_LAUNCHER:+-DCMAKE_CXX_COMPILER_LAUNCHER=$CMAKE_CXX_COMPILER_LAUNCHER} >/dev/null
# shellcheck disable=SC2086
cmake --build "$dir" -j"$jobs" --target $targets

# Leaks are not what these targets look for (the instance lives for the whole run); undefined behaviour is.
export ASAN_OPTIONS=detect_leaks=0:abort_on_error=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1

run() {
  local target=$1 corpus="$dir/corpus/$1" artifacts="$dir/artifacts/$1"
  mkdir -p "$corpus" "$artifacts"
  # The target makes its scratch folder (with HOME in it) under TMPDIR: one of this run's own, so that
  # what a crash leaves there goes with it.
  local scratch
  scratch=$(mktemp -d "${TMPDIR:-/tmp}/orvanel-fuzz-$target.XXXXXX")
  export TMPDIR="$scratch"
  ORVANEL_FUZZ_SEEDS="$corpus" "$dir/fuzz/$target"
  # Inputs may grow at once (-len_control=0) up to a little past the 4 MB document limit, so that both
  # sides of every size limit are reached.
  # The exit status goes through a file: the run's output is shown while it lasts.
  { "$dir/fuzz/$target" "$corpus" -dict=fuzz/xml.dict -max_len=$((4 * 1024 * 1024 + 65536)) -len_control=0 \
      -timeout=10 -rss_limit_mb=4096 ${FUZZ_SEED:+-seed=$FUZZ_SEED} \
      -max_total_time="$seconds" -print_final_stats=1 -artifact_prefix="$artifacts/" 2>&1 \
      && echo 0 >"$dir/$target.status" || echo $? >"$dir/$target.status"; } | tee "$dir/$target.log" | grep -v "^#" || true
  rm -rf "$scratch"
  grep -E "stat::number_of_executed_units|stat::new_units_added" "$dir/$target.log" || true
  # libFuzzer keeps crashing, leaking, slow and timed-out inputs as artifacts; a run that ended otherwise
  # than normally (its start-up failed, say) counts as a finding too.
  if compgen -G "$artifacts/*" >/dev/null || [ "$(cat "$dir/$target.status")" != 0 ]; then
    echo "$target: findings in $artifacts (exit status $(cat "$dir/$target.status"))" >&2
    return 1
  fi
}

status=0
pids=()
for t in $targets; do
  run "$t" &
  pids+=($!)
done
for pid in "${pids[@]}"; do
  wait "$pid" || status=1
done
exit $status
