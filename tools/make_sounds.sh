#!/usr/bin/env bash
# Synthesises Halvorn's music and sound effects with sox and encodes them to
# MP3 with lame, writing them to sounds/ under the names the game loads.
#
#   tools/make_sounds.sh            (needs: sox, lame;  apt-get install sox lame)
#
# Every sound is built from oscillators and noise; nothing is sampled.  sox runs
# with -R (fixed random numbers) and -D (no dither), so a rerun produces the same
# audio.  Intermediate WAV files live in a temporary directory that is removed
# on exit.  All files are 44100 Hz mono; lame writes its usual Info/LAME header,
# which carries the encoder delay and padding that decoders use for gapless loops.

set -euo pipefail

ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
OUT="$ROOT/sounds"
RATE=44100
WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT

for tool in sox lame awk; do
  command -v "$tool" >/dev/null || { echo "make_sounds: '$tool' is not installed" >&2; exit 1; }
done
mkdir -p "$OUT"

# sox with repeatable noise, no dither, quiet.  Full-scale square waves and noise
# overshoot once filtered, so they get a few dB of gain off before any filter.
sx() { sox -R -D -q "$@"; }

# gen FILE EFFECT...: a new mono WAV made from nothing ("-n") by the effects given.
# The rate is set on the null input itself, so no resampling happens and
# durations are exact sample counts.
gen() {
  local file=$1; shift
  sx -r "$RATE" -c 1 -n -b 16 "$WORK/$file" "$@"
}

# silence FILE SECONDS
silence() { gen "$1" trim 0 "$2"; }

# freq MIDI-NOTE: equal-tempered frequency in Hz (A4 = 69 = 440 Hz).
freq() { awk -v n="$1" 'BEGIN { printf "%.3f", 440 * 2 ^ ((n - 69) / 12) }'; }

# mix OUT [WEIGHT FILE]...: sum the files in the proportions given.  The weights
# are scaled to add up to 1 so the sum cannot clip; encode() restores the level.
mix() {
  local out=$1; shift
  local weights=() files=() args=() total
  while (($#)); do weights+=("$1"); files+=("$2"); shift 2; done
  total=$(printf '%s\n' "${weights[@]}" | awk '{ t += $1 } END { print t }')
  for i in "${!files[@]}"; do
    args+=(-v "$(awk -v w="${weights[i]}" -v t="$total" 'BEGIN { printf "%.5f", w / t }')"
           "$WORK/${files[i]}")
  done
  sx -m "${args[@]}" "$WORK/$out"
}

# join OUT FILE...: play the files one after another.
join() {
  local out=$1; shift
  local args=()
  for f in "$@"; do args+=("$WORK/$f"); done
  sx "${args[@]}" "$WORK/$out"
}

# encode WAV MP3 KBPS [PEAK-DB]: normalise the peak (default -2 dB, leaving room for
# the small overshoot MP3 adds) and write the MP3.
encode() {
  local wav=$1 mp3=$2 kbps=$3 peak=${4:--2}
  sx "$WORK/$wav" "$WORK/final-$wav" gain -n "$peak"
  lame --quiet -b "$kbps" --resample 44.1 -m m "$WORK/final-$wav" "$OUT/$mp3"
  echo "wrote sounds/$mp3"
}

# ---------------------------------------------------------------------------
# coreHum: a low, slightly beating drone, 4 s, looping without a click.
# Every partial completes a whole number of cycles in 4 s (freq x 4 is an
# integer) and starts at phase 0, so the last sample leads straight into the
# first.  The 110.25 Hz partial beats against the 55 Hz fundamental's octave
# once every 4 s: one slow swell per loop.
# ---------------------------------------------------------------------------
gen hum-a.wav synth 4 sine 55
gen hum-b.wav synth 4 sine 110.25
gen hum-c.wav synth 4 sine 165
gen hum-d.wav synth 4 triangle 27.5
mix hum.wav 1.0 hum-a.wav 0.6 hum-b.wav 0.25 hum-c.wav 0.5 hum-d.wav
encode hum.wav low-hum-long.mp3 96 -6

# ---------------------------------------------------------------------------
# menuMusic: 4 bars at 120 bpm (8 s), A minor - F - G - E, a square-wave lead
# over a pulsing triangle bass and off-beat noise ticks.  Each eighth note is
# exactly 11025 samples, every note fades out inside its own slot, so the tune
# loops seamlessly.
# ---------------------------------------------------------------------------
EIGHTH=0.25

# note FILE MIDI EIGHTHS WAVE RELEASE: one note filling its slot, with a short
# attack and a fade to silence over the last RELEASE seconds.
note() {
  local file=$1 midi=$2 n=$3 wave=$4 release=$5
  local len
  len=$(awk -v n="$n" -v e="$EIGHTH" 'BEGIN { printf "%.4f", n * e }')
  if [[ $midi == r ]]; then
    silence "$file" "$len"
  else
    gen "$file" synth "$len" "$wave" "$(freq "$midi")" fade t 0.006 "$len" "$release"
  fi
}

# Lead: (MIDI note or r for rest, length in eighths), 8 eighths a bar.
LEAD=(
  69 1  76 1  81 2  79 1  76 1  72 2     # A4 E5 A5 - G5 E5 C5 -
  77 1  76 1  72 2  69 1  72 1  77 2     # F5 E5 C5 - A4 C5 F5 -
  79 1  77 1  74 2  71 1  74 1  79 2     # G5 F5 D5 - B4 D5 G5 -
  80 2  76 1  71 1  76 2  r  2           # G#5 - E5 B4 E5 - (rest)
)
parts=()
for ((i = 0; i < ${#LEAD[@]}; i += 2)); do
  note "lead-$i.wav" "${LEAD[i]}" "${LEAD[i+1]}" square 0.12
  parts+=("lead-$i.wav")
done
join lead-dry.wav "${parts[@]}"
sx "$WORK/lead-dry.wav" "$WORK/lead.wav" gain -4 lowpass 2800

# Bass: root and octave alternating in eighths, one chord per bar.
BASS_ROOTS=(45 41 43 40)                 # A2 F2 G2 E2
parts=()
for bar in 0 1 2 3; do
  root=${BASS_ROOTS[bar]}
  for step in 0 1 2 3 4 5 6 7; do
    midi=$((step % 2 ? root + 12 : root))
    note "bass-$bar-$step.wav" "$midi" 1 triangle 0.08
    parts+=("bass-$bar-$step.wav")
  done
done
join bass.wav "${parts[@]}"

# Ticks: a 40 ms burst of filtered noise on every off-beat eighth.
gen tick-on.wav synth 0.04 whitenoise gain -3 fade t 0 0.04 0.035 highpass 5000 pad 0 0.21
silence tick-off.wav "$EIGHTH"
parts=()
for step in $(seq 0 31); do
  if ((step % 2)); then parts+=(tick-on.wav); else parts+=(tick-off.wav); fi
done
join ticks.wav "${parts[@]}"

mix menu.wav 0.45 lead.wav 0.55 bass.wav 0.12 ticks.wav
encode menu.wav menu-Music.mp3 96 -3

# ---------------------------------------------------------------------------
# coreLaserBlast: a falling, buzzing zap with a sub-tone, 1.2 s.
# ---------------------------------------------------------------------------
gen laser-a.wav synth 1.2 sawtooth 1800-220 tremolo 28 70 fade t 0.005 1.2 0.6
gen laser-b.wav synth 1.2 square 600-90 gain -4 fade t 0.005 1.2 0.8 lowpass 1500
gen laser-c.wav synth 1.2 sine 2400-600 fade q 0.002 1.2 1.0
mix laser.wav 0.5 laser-a.wav 0.35 laser-b.wav 0.25 laser-c.wav
encode laser.wav laser-blast-fire.mp3 64

# ---------------------------------------------------------------------------
# gameOverBlast: a deep explosion - a dropping thump under a long rumble, 1.9 s.
# ---------------------------------------------------------------------------
gen boom-thump.wav synth 0.9 sine 90-28 fade q 0.003 0.9 0.85 pad 0 1.0
gen boom-crack.wav synth 0.25 whitenoise gain -3 fade q 0 0.25 0.24 lowpass 3000 pad 0 1.65
gen boom-rumble.wav synth 1.9 brownnoise gain -3 lowpass 700 fade q 0.01 1.9 1.7 tremolo 9 35
mix boom.wav 0.6 boom-thump.wav 0.35 boom-crack.wav 0.8 boom-rumble.wav
encode boom.wav game-over-explosion.mp3 64

# ---------------------------------------------------------------------------
# missileFired: a rising ignition whoosh, 0.7 s.
# ---------------------------------------------------------------------------
gen launch-hiss.wav synth 0.7 pinknoise gain -3 highpass 900 lowpass 5000 fade t 0.08 0.7 0.45
gen launch-tone.wav synth 0.7 sine 180-720 fade t 0.03 0.7 0.5 tremolo 40 30
gen launch-pop.wav synth 0.05 brownnoise gain -3 fade q 0 0.05 0.05 pad 0 0.65
mix launch.wav 0.6 launch-hiss.wav 0.35 launch-tone.wav 0.5 launch-pop.wav
encode launch.wav missile-Fired.mp3 64

# ---------------------------------------------------------------------------
# hitTarget: a bright impact - noise crack, falling square boom and a ringing
# two-note chime on top, 0.9 s.
# ---------------------------------------------------------------------------
gen hit-crack.wav synth 0.18 whitenoise gain -3 fade q 0 0.18 0.17 highpass 400 pad 0 0.72
gen hit-boom.wav synth 0.6 square 300-60 gain -4 lowpass 1200 fade q 0.002 0.6 0.55 pad 0 0.3
gen hit-ding1.wav synth 0.9 sine "$(freq 88)" fade q 0.004 0.9 0.85
gen hit-ding2.wav synth 0.75 sine "$(freq 95)" fade q 0.004 0.75 0.7 pad 0.15 0
mix hit.wav 0.45 hit-crack.wav 0.5 hit-boom.wav 0.25 hit-ding1.wav 0.2 hit-ding2.wav
encode hit.wav hit-Target.mp3 64

# ---------------------------------------------------------------------------
# hitWall: a dull thud against concrete, 0.4 s.
# ---------------------------------------------------------------------------
gen thud-body.wav synth 0.4 sine 130-45 fade q 0.002 0.4 0.38
gen thud-knock.wav synth 0.06 brownnoise gain -3 lowpass 1200 fade q 0 0.06 0.06 pad 0 0.34
mix thud.wav 0.8 thud-body.wav 0.6 thud-knock.wav
encode thud.wav hit-Wall.mp3 64

# ---------------------------------------------------------------------------
# levelClear: a quick rising fanfare (C E G C) landing on a held major chord, 1.3 s.
# ---------------------------------------------------------------------------
parts=()
for midi in 72 76 79; do
  gen "jingle-$midi.wav" synth 0.13 square "$(freq "$midi")" fade t 0.004 0.13 0.04
  parts+=("jingle-$midi.wav")
done
join jingle-run.wav "${parts[@]}"
sx "$WORK/jingle-run.wav" "$WORK/jingle-lead.wav" pad 0 0.91
gen jingle-c.wav synth 0.91 square "$(freq 84)" fade t 0.004 0.91 0.6 pad 0.39 0
gen jingle-e.wav synth 0.91 triangle "$(freq 76)" fade t 0.004 0.91 0.6 pad 0.39 0
gen jingle-g.wav synth 0.91 triangle "$(freq 67)" fade t 0.004 0.91 0.6 pad 0.39 0
mix jingle-dry.wav 0.45 jingle-lead.wav 0.35 jingle-c.wav 0.3 jingle-e.wav 0.3 jingle-g.wav
sx "$WORK/jingle-dry.wav" "$WORK/jingle.wav" gain -4 lowpass 3500
encode jingle.wav new-Level.mp3 64

# ---------------------------------------------------------------------------
# firework: a whistling climb, a bang, then a spray of crackles, 1.6 s.
# ---------------------------------------------------------------------------
gen fw-whistle.wav synth 0.5 sine 700-2100 fade t 0.05 0.5 0.05 pad 0 1.1
gen fw-bang.wav synth 0.5 whitenoise gain -3 lowpass 2500 fade q 0 0.5 0.48 pad 0.5 0.6
gen fw-thump.wav synth 0.3 sine 110-40 fade q 0.002 0.3 0.28 pad 0.5 0.8
# Crackles: short bright ticks scattered over the tail, at fixed offsets.
parts=()
for offset in 0.62 0.67 0.71 0.78 0.83 0.85 0.92 0.99 1.04 1.12 1.18 1.27 1.35 1.44; do
  rest=$(awk -v o="$offset" 'BEGIN { printf "%.3f", 1.6 - o - 0.015 }')
  gen "fw-c-$offset.wav" synth 0.015 whitenoise gain -8 highpass 3000 fade q 0 0.015 0.012 pad "$offset" "$rest"
  parts+=(0.5 "fw-c-$offset.wav")
done
mix fw-crackle.wav "${parts[@]}"
sx "$WORK/fw-crackle.wav" "$WORK/fw-crackle-tail.wav" fade q 0 1.6 0.9
mix firework.wav 0.2 fw-whistle.wav 0.7 fw-bang.wav 0.4 fw-thump.wav 1.0 fw-crackle-tail.wav
encode firework.wav single-Firework.mp3 64

# ---------------------------------------------------------------------------
# cheering: a crowd roar from shaped noise, 1.9 s.  Several band-limited noise
# layers, each fluttering at its own rate like a group of voices, swell in and
# die away.
# ---------------------------------------------------------------------------
gen crowd-1.wav synth 1.9 pinknoise gain -3 sinc 300-1800 tremolo 5.3 60
gen crowd-2.wav synth 1.9 pinknoise gain -3 sinc 600-2600 tremolo 7.1 70
gen crowd-3.wav synth 1.9 whitenoise gain -3 sinc 1200-3500 tremolo 9.7 80
gen crowd-4.wav synth 1.9 pinknoise gain -3 sinc 200-900 tremolo 3.9 50
mix crowd-raw.wav 0.5 crowd-1.wav 0.35 crowd-2.wav 0.2 crowd-3.wav 0.4 crowd-4.wav
sx "$WORK/crowd-raw.wav" "$WORK/crowd.wav" fade q 0.35 1.9 0.8
encode crowd.wav crowd-Cheer-Short.mp3 64
