#!/usr/bin/env bash
# Proves the engine works as an installed package: installs BUILD (an engine build folder) into
# a temporary prefix, compiles every installed header on its own, builds the example games in
# examples/ from a copy outside the repository against that prefix alone (find_package), and
# plays each headless for FRAMES frames: each must end by itself with exit 0, a log without
# warnings or errors, and the round played to its end.
# Halvorn is built the same way from a copy of game/ and its assets, and its autopilot plays one
# demo game headless to the end.
# Usage: tools/check_package.sh BUILD [FRAMES]   (default 300 frames)
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)
build=$(realpath "$1")
frames="${2:-300}"
work=$(mktemp -d /tmp/quorvex-package.XXXXXX)
trap 'rm -rf "$work"' EXIT

cmake --install "$build" --prefix "$work/prefix" >/dev/null
include="$work/prefix/include/quorvex"
echo "package: $(find "$include" -name '*.h' | wc -l) headers;" \
  "$(cd "$work/prefix" && find lib -type f | sort | tr '\n' ' ')"

# Every public header compiles by itself: it includes what it uses, and nothing that was not
# installed.
(cd "$include" && find engine -name '*.h') |
  xargs -P"$(nproc)" -I{} sh -c 'echo "#include \"{}\"" |
    c++ -std=c++20 -fsyntax-only -Wall -Wextra -Werror -I"$0" -x c++ -' "$include"
echo "package: every installed header compiles on its own"

# The examples, copied away from the repository so that nothing but the package can be found.
cp -r examples "$work/examples"
cmake -S "$work/examples" -B "$work/build" -DCMAKE_PREFIX_PATH="$work/prefix" \
  -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_FLAGS="-Wall -Wextra -Werror" >/dev/null
cmake --build "$work/build" -j"$(nproc)" >/dev/null
echo "package: the examples build against the installed package"

# Halvorn itself, as anyone with the package would build it: its own folder and assets beside
# it, nothing else of this repository.
mkdir -p "$work/halvorn"
cp -r game sprites sounds "$work/halvorn/"
# One translation unit per batch of files (a unity build): five times faster here, and the
# headers it includes are still only the installed ones.
cmake -S "$work/halvorn/game" -B "$work/halvorn-build" -DCMAKE_PREFIX_PATH="$work/prefix" \
  -DCMAKE_BUILD_TYPE=Debug -DCMAKE_UNITY_BUILD=ON -DCMAKE_CXX_FLAGS="-Wall -Wextra -Werror" \
  >/dev/null
cmake --build "$work/halvorn-build" -j"$(nproc)" >/dev/null
echo "package: Halvorn builds against the installed package"

# Sound goes nowhere, as in the test command.
export ALSOFT_DRIVERS="${ALSOFT_DRIVERS:-null}"
printf 'headless:true,\nframe_time:0,\nrandom_seed:7,\n' >"$work/headless.txt"
failed=0
# NAME DIR EXPECTED STOPPED ARGS...: runs ./NAME ARGS... headless in DIR; its log must hold the
# line EXPECTED and a stop matching STOPPED, and no warning or error.
check_game() {
  local game=$1 dir=$2 expected=$3 stopped=$4 status=0
  shift 4
  (cd "$dir" && QUORVEX_CONFIG="$work/headless.txt" timeout 120 "./$game" "$@") || status=$?
  local log="$dir/quorvex.log"
  if [ $status -ne 0 ]; then
    echo "package: $game exited with $status" >&2
    failed=1
  elif grep -qiE 'error|warning' "$log"; then
    echo "package: $game's log has warnings or errors:" >&2
    grep -iE 'error|warning' "$log" >&2
    failed=1
  elif ! grep -qF "$expected" "$log"; then
    echo "package: $game's log lacks '$expected'" >&2
    failed=1
  elif ! grep -qE "^[0-9:]+ +$stopped \*\* Game engine stopped \*\*" "$log"; then
    echo "package: $game did not stop as it should ($stopped frames)" >&2
    failed=1
  else
    echo "package: $game played headless and exited 0 ($expected; $(grep -oE '[0-9]+ \*\* Game engine stopped' "$log" | cut -d' ' -f1) frames)"
    return 0
  fi
  cat "$log" >&2
}
check_game rocks "$work/build/rocks" "Rocks: the ship is hit." "$frames" --frames "$frames"
check_game snake "$work/build/snake" "Snake: crashed" "$frames" --frames "$frames"
check_game halvorn "$work/halvorn-build" "Autopilot: level 5 cleared" "[0-9]+" --demo

# NAME DIR EXPECTED ARGS...: runs ./NAME ARGS... shown in a terminal (a tmux pane of its own),
# unchanged but for the configuration's display: it must draw there, end by itself with exit 0
# and leave a log with EXPECTED and no warning or error. (timeout keeps it in the terminal's
# foreground: a program in another process group may not set the terminal's modes.)
printf 'display:terminal,\nframe_time:10,\nrandom_seed:7,\n' >"$work/terminal.txt"
check_in_terminal() {
  local game=$1 dir=$2 expected=$3 drew=no
  shift 3
  local socket="qx-package-$$-$game"
  rm -f "$dir/status.txt" "$dir/quorvex.log"
  tmux -L "$socket" -f /dev/null new-session -d -x 100 -y 30 -c "$dir" \
    "QUORVEX_CONFIG=$work/terminal.txt timeout --foreground 120 ./$game $*; echo \$? > status.txt; sleep 60"
  for _ in $(seq 1200); do
    [ -s "$dir/status.txt" ] && break
    tmux -L "$socket" capture-pane -p -t 0 2>/dev/null | grep -q '[^ ]' && drew=yes
    sleep 0.1
  done
  tmux -L "$socket" kill-server 2>/dev/null || true
  local status
  status=$(cat "$dir/status.txt" 2>/dev/null || echo none)
  if [ "$status" != 0 ] || [ $drew = no ]; then
    echo "package: $game in a terminal exited with $status (drew: $drew)" >&2
    failed=1
  elif grep -qiE 'error|warning' "$dir/quorvex.log" || ! grep -qF "$expected" "$dir/quorvex.log"; then
    echo "package: $game in a terminal left a log without '$expected' or with warnings:" >&2
    cat "$dir/quorvex.log" >&2
    failed=1
  else
    echo "package: $game played in a terminal and exited 0 ($expected)"
  fi
}
if command -v tmux >/dev/null; then
  check_in_terminal rocks "$work/build/rocks" "Rocks: the ship is hit." --frames "$frames"
  check_in_terminal snake "$work/build/snake" "Snake: crashed" --frames "$frames"
else
  echo "package: no tmux; the examples were not played in a terminal" >&2
  failed=1
fi
exit $failed
