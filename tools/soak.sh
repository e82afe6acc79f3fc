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

xvfb_pid=""
cleanup() { [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null || true; }
trap cleanup EXIT
if [ -z "${DISPLAY:-}" ] || ! xdpyinfo >/dev/null 2>&1; then
  for n in $(seq 90 130); do
    [ -e "/tmp/.X11-unix/X$n" ] || [ -e "/tmp/.X$n-lock" ] && continue
    Xvfb ":$n" -screen 0 1280x1024x24 -nolisten tcp -noreset >/dev/null 2>&1 &
    xvfb_pid=$!
    for _ in $(seq 100); do xdpyinfo -display ":$n" >/dev/null 2>&1 && break; sleep 0.1; done
    export DISPLAY=":$n"
    break
  done
fi

QX_SOAK_SECONDS=$((minutes * 60)) QX_SOAK_FRAME_TIME="$frame_time" \
  "$build/tests/test_e2e" --gtest_filter='Soak.*'
