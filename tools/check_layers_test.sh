#!/usr/bin/env bash
# Shows that tools/check_layers.sh passes the repository as it is and refuses each kind of
# forbidden include planted in a copy of it, naming the file and the include.
# Usage: tools/check_layers_test.sh   (run by the test suite)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
work=$(mktemp -d /tmp/qx-layers.XXXXXX)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/tools"
cp -r "$root/engine" "$root/game" "$work/"
cp "$root/tools/install.cmake" "$root/tools/check_layers.sh" "$work/tools/"

"$work/tools/check_layers.sh" "$work" || { echo "the repository itself does not pass" >&2; exit 1; }

failed=0
# FILE|LINE TO PLANT|WHAT THE REFUSAL NAMES
while IFS='|' read -r file planted expected; do
  cp "$work/$file" "$work/$file.kept"
  sed -i "1a $planted" "$work/$file"
  if out=$("$work/tools/check_layers.sh" "$work" 2>&1); then
    echo "not refused: $planted in $file" >&2
    failed=1
  elif ! grep -qF "$file:2: $expected" <<<"$out"; then
    echo "refused without naming it: $planted in $file: $out" >&2
    failed=1
  fi
  mv "$work/$file.kept" "$work/$file"
done <<'PLANTS'
engine/display/Shape.cpp|#include "engine/events/Event.h"|engine/display may not include engine/events
engine/core/Clock.cpp|#include "engine/display/Color.h"|engine/core may not include engine/display
engine/world/Box.h|#include "engine/extras/ViewObject.h"|engine/world may not include engine/extras
engine/resources/Sprite.cpp|#include <sys/socket.h>|only engine/core/platform*.cpp may include system headers
engine/events/NetworkManager.cpp|#include <unistd.h>|only engine/core/platform*.cpp may include system headers
engine/world/Object.cpp|#include "game/Wall.h"|the engine may not include game/
game/Wall.cpp|#include "engine/core/platform.h"|the game may include only installed engine headers
game/main.cpp|#include "engine/world/byteStream.h"|the game may include only installed engine headers
PLANTS
[ $failed -eq 0 ] && echo "check_layers: the repository passes; every planted include is refused"
exit $failed
