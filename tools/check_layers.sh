#!/usr/bin/env bash
# Checks the whole include graph of the engine and the game against the table below, and fails
# (naming file and line) on any include the table does not allow.
#
# The engine's folders are not strict layers: the managers and the objects they manage know
# each other (an object draws itself through the display manager, which holds a world view of
# objects). What the table does keep is that
#   - extras (view objects, particles, splash screens, the world mirror) is seen by no other
#     folder: it is built on the rest and can be left out of a port;
#   - core sees only events and world (the managers' base and the utilities need the event and
#     object types); it reaches the display, input, network and resource managers through
#     engine/core/engineParts.h, which engine/engineParts.cpp fills in;
#   - display and resources never see events, and resources never the world's managers;
#   - only the platform layer (engine/core/platform*.cpp) includes the operating system's own
#     headers (sockets, shared memory, signals, files below the C library): a port starts there;
#   - the engine never includes the game or the tests, and the game includes only headers that
#     are installed with the engine (tools/install.cmake lists those that are not), so that it
#     builds on the package as any other game would.
# Usage: tools/check_layers.sh [ROOT]   (default: the repository this script is in)
set -euo pipefail
root="${1:-$(cd "$(dirname "$0")/.." && pwd)}"
cd "$root"

# FOLDER: the engine folders its files may include, besides its own.
declare -A allowed=(
  [core]="events world"
  [events]="core world display"
  [world]="core events display resources"
  [display]="core world"
  [resources]="core world display"
  [extras]="core events world display resources"
  [.]="core events world display resources extras"  # the umbrella header, the frame's assembly
)
# Operating-system headers: only the platform layer's sources include them.
system_headers='sys/|unistd\.h|fcntl\.h|dlfcn\.h|poll\.h|netdb\.h|netinet/|arpa/|linux/|signal\.h|csignal|pthread\.h|semaphore\.h'

failed=0
refuse() {
  echo "check_layers: $1" >&2
  failed=1
}

# Every include of every engine file.
while IFS=: read -r file line text; do
  folder=${file#engine/}
  [[ $folder == */* ]] && folder=${folder%/*} || folder=.
  if [[ $text =~ ^#include\ \"engine/([a-z]+)/ ]]; then
    target=${BASH_REMATCH[1]}
    [ "$target" = "$folder" ] && continue
    if [[ " ${allowed[$folder]:-} " != *" $target "* ]]; then
      refuse "$file:$line: engine/$folder may not include engine/$target ($text)"
    fi
  elif [[ $text =~ ^#include\ \"(game|tests|examples|bench|tools)/ ]]; then
    refuse "$file:$line: the engine may not include ${BASH_REMATCH[1]}/ ($text)"
  elif [[ $text =~ ^#include\ \<($system_headers) ]]; then
    case "$file" in
      engine/core/platform*.cpp) ;;
      *) refuse "$file:$line: only engine/core/platform*.cpp may include system headers ($text)" ;;
    esac
  fi
done < <(grep -Hn '^#include' engine/*.h engine/*.cpp engine/*/*.h engine/*/*.cpp)

# The headers that stay behind when the engine is installed.
internal=$(sed -n '/^set(QX_INTERNAL_HEADERS/,/)/p' tools/install.cmake |
  sed 's/set(QX_INTERNAL_HEADERS//; s/)//' | tr -s ' \n' '\n' | sed '/^$/d')
[ -n "$internal" ] || refuse "tools/install.cmake: no QX_INTERNAL_HEADERS list found"
while IFS=: read -r file line text; do
  [[ $text =~ ^#include\ \"engine/([^\"]+)\" ]] || continue
  header=${BASH_REMATCH[1]}
  if [[ $'\n'$internal$'\n' == *$'\n'$header$'\n'* || $header == *SpriteReader.h ]]; then
    refuse "$file:$line: the game may include only installed engine headers ($text)"
  fi
done < <(grep -Hn '^#include "engine/' game/*.h game/*.cpp)

exit $failed
