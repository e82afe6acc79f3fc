#!/usr/bin/env bash
# Takes screenshots of Halvorn to look at: the scenes reached by playing the real program
# through its window (start screen, level 1 and 2 with a missile in flight, level clear, the
# laser blast, the game-over flash and picture), and the later levels and the win screen,
# which the game_shots tool sets up directly.
# Usage: tools/screenshots.sh [OUT_DIR]   (default: build-shots/screens)
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)
out=$(realpath -m "${1:-build-shots/screens}")
build=build-shots

cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Release -DQX_TESTS=ON -DQX_BENCH=ON >/dev/null
cmake --build "$build" -j"$(nproc)" --target test_e2e game_shots rundir >/dev/null
mkdir -p "$out"
export ALSOFT_DRIVERS="${ALSOFT_DRIVERS:-null}"

# A virtual display when there is none, as the test command does.
. tools/virtual_display.sh

# Played through the window.
QX_GAME_SHOTS="$out" "$build/tests/test_e2e" --gtest_also_run_disabled_tests \
  --gtest_filter='GameScreenshots.*'

# Set up directly, in the run directory for the sprites and the font.
(cd "$build/run" && for scene in level1 level2 level3 level4 level5 win; do
  QUORVEX_LOG="$out/game_shots.log" "$root/$build/game_shots" "$scene" "$out/set-up-$scene.png"
done)
ls "$out"
