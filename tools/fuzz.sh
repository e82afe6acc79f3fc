#!/usr/bin/env bash
# Builds the libFuzzer targets (tests/fuzz/*_fuzz.cpp) with clang, AddressSanitizer and UBSan,
# and runs each for SECONDS on its seed corpus and dictionary. Inputs it finds that reach new
# code are kept in build-fuzz/corpus/NAME (the seeds in the repository are left alone; a target
# with a seed writer, seeds_NAME, has its seeds written there first); an input that crashes or
# fails a sanitizer is saved in build-fuzz/findings/NAME and fails the run.
# Usage: tools/fuzz.sh [SECONDS] [NAME...]   (default: 5 seconds, every target; the build
# directory is build-fuzz, or QX_FUZZ_BUILD)
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)
seconds="${1:-5}"
shift || true
tools/setup fuzz

build="${QX_FUZZ_BUILD:-build-fuzz}"
build=$(realpath -m "$build")  # relative to the repository, or absolute
CXX=clang++ CC=clang cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQX_FUZZ=ON \
  -DQX_TESTS=OFF -DQX_BENCH=OFF >/dev/null
cmake --build "$build" -j"$(nproc)" >/dev/null

names=("$@")
if [ ${#names[@]} -eq 0 ]; then
  for source in tests/fuzz/*_fuzz.cpp; do
    stem=$(basename "$source" .cpp)
    names+=("${stem%_fuzz}")
  done
fi

export ALSOFT_DRIVERS=null
export ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=1}"
export UBSAN_OPTIONS="${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}"
# As in the test command: the leak checker stays out of thread-local storage.
export LSAN_OPTIONS="${LSAN_OPTIONS:-use_tls=0:suppressions=$root/tests/lsan.supp}"
# One target: its seeds written, then fuzzed; its verdict goes to $build/fuzz-NAME.result.
fuzz_one() {
  local name=$1
  local work="$build/corpus/$name" findings="$build/findings/$name"
  local log="$build/fuzz-$name.log" result="$build/fuzz-$name.result"
  mkdir -p "$work" "$findings"
  # The target runs in its scratch directory: every path it is given is absolute.
  local args=(-max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048
              -artifact_prefix="$findings/" -print_final_stats=1)
  [ -f "tests/fuzz/$name.dict" ] && args+=(-dict="$root/tests/fuzz/$name.dict")
  local seeds=()
  [ -d "tests/fuzz/corpus/$name" ] && seeds+=("tests/fuzz/corpus/$name")
  # Each target runs in a scratch directory of its own: some write files to read them back.
  local scratch="$build/scratch/$name"
  mkdir -p "$scratch"
  # Seeds that follow a format the engine writes come fresh from its own writers, into the
  # working corpus.
  local writer="$build/tests/fuzz/seeds_$name"
  if [ -x "$writer" ] && ! (cd "$scratch" && "$writer" "$work") >"$log" 2>&1; then
    echo "fuzz $name: FAILED writing its seeds, see $log" >"$result"
    return 1
  fi
  if (cd "$scratch" && "$build/tests/fuzz/fuzz_$name" "${args[@]}" "$work" \
        "${seeds[@]/#/$root/}") >"$log" 2>&1; then
    local runs
    runs=$(grep -o 'stat::number_of_executed_units: *[0-9]*' "$log" | grep -o '[0-9]*$' || true)
    echo "fuzz $name: ${seconds}s, ${runs:-?} inputs, nothing found" >"$result"
  else
    { echo "fuzz $name: FAILED, see $log and $findings"; tail -n 40 "$log"; } >"$result"
    return 1
  fi
}

# Each target is one process on one core: as many run at once as there are cores, each for its
# full time. Verdicts are printed in the targets' order.
failed=0
running=()
for name in "${names[@]}"; do
  if [ ${#running[@]} -ge "$(nproc)" ]; then
    wait "${running[0]}" || failed=1
    running=("${running[@]:1}")
  fi
  fuzz_one "$name" &
  running+=($!)
done
for pid in "${running[@]}"; do
  wait "$pid" || failed=1
done
for name in "${names[@]}"; do
  result="$build/fuzz-$name.result"
  if grep -q FAILED "$result" 2>/dev/null; then cat "$result" >&2; else cat "$result"; fi
  rm -f "$result"
done
exit $failed
