#!/usr/bin/env bash
# Fails when an engine folder includes a folder it must not: the engine's layers point one way.
#   engine/engineParts.cpp   the assembly: the managers in their order, the frame's turns
#   extras     (view objects, particles, splash)  may use everything below
#   world, display, events, resources, core       never include extras
#   core       (game manager, log, configuration) never includes display or resources: it
#                                                 reaches the managers through engineParts.h
#   every engine file                             never includes the game or the tests
# Usage: tools/check_layers.sh [ROOT]   (default: the repository this script is in)
set -euo pipefail
root="${1:-$(cd "$(dirname "$0")/.." && pwd)}"

# "folder forbidden-include-prefix" pairs.
rules=(
  "world engine/extras/"
  "display engine/extras/"
  "events engine/extras/"
  "resources engine/extras/"
  "core engine/extras/"
  "core engine/display/"
  "core engine/resources/"
)
for folder in . core events world display resources extras; do
  rules+=("$folder game/" "$folder tests/")
done

failed=0
for rule in "${rules[@]}"; do
  read -r folder forbidden <<<"$rule"
  while IFS= read -r hit; do
    [ -z "$hit" ] && continue
    echo "check_layers: engine/${folder#.} must not include $forbidden: $hit" >&2
    failed=1
  done < <(grep -Hn "^#include \"$forbidden" "$root/engine/$folder"/*.h "$root/engine/$folder"/*.cpp 2>/dev/null | sed "s|$root/||" || true)
done
exit $failed
