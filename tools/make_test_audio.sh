#!/usr/bin/env bash
# Regenerates the small MP3 files the audio tests load (tests/resources/data): sine tones made
# with sox and encoded with lame. Mono files hold 440 Hz; stereo files hold 440 Hz on the left
# and 660 Hz on the right, so a test can tell the channels apart. Needs sox and lame
# (apt-get install sox lame); the tests themselves need neither.
set -euo pipefail
cd "$(dirname "$0")/.."
out=tests/resources/data
mkdir -p "$out"
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

# make NAME RATE CHANNELS SECONDS KBPS [extra lame options...]
make() {
  local name=$1 rate=$2 channels=$3 seconds=$4 kbps=$5
  shift 5
  local wav="$tmp/$name.wav"
  if [ "$channels" = 1 ]; then
    sox -n -r "$rate" -c 1 -b 16 "$wav" synth "$seconds" sine 440 gain -6
  else
    sox -n -r "$rate" -c 2 -b 16 "$wav" synth "$seconds" sine 440 sine 660 gain -6
  fi
  local mode=m
  [ "$channels" = 2 ] && mode=j
  # --resample pins the output rate: lame would otherwise pick one to suit the bit rate.
  lame --quiet --noreplaygain -m "$mode" -b "$kbps" --resample "$(awk "BEGIN{print $rate/1000}")" \
    "$@" "$wav" "$out/$name.mp3"
}

# An ID3v2 tag in front of the first frame, as most MP3 files in the wild have. Each file keeps
# its first frame large enough for the LAME tag (whose delay and padding make decoding gapless):
# lame leaves the tag out when it does not fit.
make mono_22050 22050 1 0.5 64 --id3v2-only --tt "mono 22050" --ta "quorvex tests"
make mono_32000 32000 1 0.5 48
make stereo_44100 44100 2 0.5 64
make stereo_48000 48000 2 1.0 64
ls -l "$out"
