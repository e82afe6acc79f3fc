#!/usr/bin/env bash
# Turns a folder of frames saved by `halvorn --record DIR` into an animated GIF.
# Usage: tools/frames_to_gif.sh DIR [OUT.gif] [WIDTH] [DELAY]
#   WIDTH: pixels across (default 512); DELAY: hundredths of a second per frame (default 10,
#   right for frames saved every third step of a 33 ms loop).
set -euo pipefail
dir=${1:?usage: frames_to_gif.sh DIR [OUT.gif] [WIDTH] [DELAY]}
out=${2:-$dir/halvorn.gif}
width=${3:-512}
delay=${4:-10}
command -v convert >/dev/null || { echo "frames_to_gif.sh: ImageMagick's convert is needed" >&2; exit 1; }
shopt -s nullglob
frames=("$dir"/frame-*.png)
[ ${#frames[@]} -gt 0 ] || { echo "frames_to_gif.sh: no frame-*.png in $dir" >&2; exit 1; }
# ImageMagick holds every frame at once, and its resource policy caps that: a long recording
# keeps every k-th frame (each shown k times as long), and each frame is shrunk as it is read.
max_frames=250
k=$(( (${#frames[@]} + max_frames - 1) / max_frames ))
picked=()
for ((i = 0; i < ${#frames[@]}; i += k)); do picked+=("${frames[i]}[${width}x]"); done
convert -delay "$((delay * k))" -loop 0 "${picked[@]}" -layers Optimize "$out"
echo "$out: ${#picked[@]} of ${#frames[@]} frames"
