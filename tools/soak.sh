#!/usr/bin/env bash
# The soak at length: the release build of the real program, the autopilot playing games back
# to back for MINUTES minutes on a virtual display, its resident memory sampled every 10
# seconds, its log and its pace checked at the end (tests/e2e/soak_test.cpp says what holds).
# Usage: tools/soak.sh [MINUTES] [FRAME_TIME_MS]   (default: 30 minutes, 10 ms frames)
set -euo pipefail
cd "$(dirname "$0")/.."
minutes="${1:-30}"
frame_time="${2:-10}"
tools/setup test

build=build-soak
cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Release -DQX_TESTS=ON -DQX_BENCH=OFF >/dev/null
cmake --build "$build" -j"$(nproc)" --target test_e2e rundir >/dev/null
export ALSOFT_DRIVERS="${ALSOFT_DRIVERS:-null}"

. tools/virtual_display.sh

QX_SOAK_SECONDS=$((minutes * 60)) QX_SOAK_FRAME_TIME="$frame_time" \
  "$build/tests/test_e2e" --gtest_filter='Soak.*'
