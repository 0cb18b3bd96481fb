#!/usr/bin/env bash
# Builds the game's seven sounds into OUTDIR from recipes:
#   menu.mp3   the menu tune (menu.tune beside this script), a seamless loop of 38.4 s
#   button.wav fruit.wav jump_3.wav iceIn.wav hit_shikuai.wav die.wav   the effects
# Only sox and lame are used. sox runs in repeatable mode without dither (-R -D), so
# the same recipes give the same bytes on every machine.
# Usage: build.sh OUTDIR
set -euo pipefail

out=${1:?usage: build.sh OUTDIR}
here=$(cd "$(dirname "$0")" && pwd)
mkdir -p "$out"
out=$(cd "$out" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"

rate=44100
SOX=(sox -R -D -V1)
synth() { "${SOX[@]}" -n -r $rate -c 1 -b 16 "$@"; }   # synth FILE.wav synth ... effects

# ---------------------------------------------------------------- effects
# Each effect is short, starts and ends with a fade (no clicks) and is normalised.

# button: a soft rising blip
synth b1.wav synth 0.07 sine 700-1500 fade q 0.003 0.07 0.045
synth b2.wav synth 0.07 sine 1400-3000 fade q 0.002 0.07 0.05 vol 0.25
"${SOX[@]}" -m b1.wav b2.wav -r $rate -b 16 "$out/button.wav" lowpass 6000 norm -3

# fruit: a bright two-note chime with a short shimmer
synth f1.wav synth 0.08 pluck B5 fade q 0.002 0.08 0.01
synth f2.wav synth 0.32 pluck E6 fade q 0.002 0.32 0.2
synth fs.wav synth 0.40 sine E7 fade q 0.05 0.40 0.3 vol 0.15
"${SOX[@]}" f1.wav f2.wav fc.wav
"${SOX[@]}" -m fc.wav fs.wav -b 16 "$out/fruit.wav" echo 0.8 0.7 45 0.25 fade q 0 0.4 0.08 norm -3

# jump_3: an upward whoosh
synth j1.wav synth 0.2 sine 300-900 fade q 0.01 0.2 0.12
synth j2.wav synth 0.2 pinknoise highpass 900 lowpass 4000 fade q 0.05 0.2 0.12 vol 0.4
"${SOX[@]}" -m j1.wav j2.wav -b 16 "$out/jump_3.wav" norm -4

# iceIn (the combo pop-up): a quick rising arpeggio that rings out
i=0
for n in C6 E6 G6; do
  synth "i$i.wav" synth 0.055 pluck $n fade q 0.002 0.055 0.01
  i=$((i + 1))
done
synth i3.wav synth 0.38 pluck C7 fade q 0.002 0.38 0.3
synth ib.wav synth 0.545 triangle C5 fade q 0.01 0.545 0.4 vol 0.25
"${SOX[@]}" i0.wav i1.wav i2.wav i3.wav ia.wav
"${SOX[@]}" -m ia.wav ib.wav -b 16 "$out/iceIn.wav" echo 0.8 0.6 60 0.3 fade q 0 0.545 0.12 norm -3

# hit_shikuai (an obstacle smashed): a crack, a crumble of stone and a low thump
synth h1.wav synth 0.035 whitenoise highpass 2500 fade q 0.001 0.035 0.02
synth h2.wav synth 0.32 brownnoise lowpass 2200 fade q 0.002 0.32 0.26
synth h3.wav synth 0.22 sine 150-45 fade q 0.002 0.22 0.16
"${SOX[@]}" -m h1.wav h2.wav -v 1.2 h3.wav -b 16 "$out/hit_shikuai.wav" overdrive 6 lowpass 5000 fade q 0 0.32 0.1 norm -3

# die: a falling "wah, wah, waaah" on a soft sawtooth
synth d1.wav synth 0.26 sawtooth G4 fade q 0.01 0.26 0.04
synth d2.wav synth 0.26 sawtooth F#4 fade q 0.01 0.26 0.04
synth d3.wav synth 0.80 sawtooth F4 tremolo 6 30 bend 0.25,-300,0.5 fade q 0.01 0.80 0.45
"${SOX[@]}" d1.wav d2.wav d3.wav -b 16 "$out/die.wav" lowpass 1400 norm -3

# ---------------------------------------------------------------- the menu tune
eighth=0.3      # 100 beats per minute
bar=2.4

declare -A bass1=([C]=C3 [Am]=A2 [F]=F2 [G]=G2)
declare -A bass2=([C]=G2 [Am]=E3 [F]=C3 [G]=D3)
declare -A pad=([C]="C4 E4 G4" [Am]="A3 C4 E4" [F]="F3 A3 C4" [G]="G3 B3 D4")

# One segment file per distinct note and length, reused wherever it repeats.
note() {  # note NAME EIGHTHS -> prints the segment's file name
  local f="m_$1_$2.wav" d
  d=$(awk "BEGIN{print $2 * $eighth}")
  if [ ! -f "$f" ]; then
    if [ "$1" = r ]; then
      synth "$f" trim 0 "$d"
    else
      synth "$f" synth "$d" pluck "$1" lowpass 3200 fade q 0.004 "$d" 0.06
    fi
  fi
  echo "$f"
}
bassnote() {
  local f="b_$1.wav"
  [ -f "$f" ] || synth "$f" synth 1.2 sine "$1" triangle "$1" remix - fade q 0.02 1.2 0.3 lowpass 500
  echo "$f"
}
padchord() {
  local f="p_$1.wav"
  # shellcheck disable=SC2086
  [ -f "$f" ] || synth "$f" synth $bar $(for n in ${pad[$1]}; do printf 'sine %s ' "$n"; done) remix - \
      tremolo 0.5 20 fade q 0.5 $bar 0.6
  echo "$f"
}
synth tick.wav synth 0.04 whitenoise highpass 7000 fade q 0.001 0.04 0.035 pad 0 0.26
synth rest8.wav trim 0 $eighth

melody=() bass=() pads=() shaker=()
bars=0
while read -r chord notes; do
  case "$chord" in ''|'#'*) continue ;; esac
  sum=0
  for token in $notes; do
    melody+=("$(note "${token%%:*}" "${token##*:}")")
    sum=$((sum + ${token##*:}))
  done
  if [ $sum -ne 8 ]; then
    echo "build.sh: menu.tune bar $((bars + 1)) holds $sum eighths, not 8" >&2
    exit 1
  fi
  bass+=("$(bassnote "${bass1[$chord]}")" "$(bassnote "${bass2[$chord]}")")
  pads+=("$(padchord "$chord")")
  shaker+=(rest8.wav tick.wav rest8.wav tick.wav rest8.wav tick.wav rest8.wav tick.wav)
  bars=$((bars + 1))
done < "$here/menu.tune"
len=$(awk "BEGIN{print $bars * $bar}")

# Two passes of the tune are mixed and the second one is kept: its start carries
# the echo and reverb tail of the end, so the loop joins without a seam.
"${SOX[@]}" "${melody[@]}" "${melody[@]}" mel.wav
"${SOX[@]}" "${bass[@]}" "${bass[@]}" bass.wav
"${SOX[@]}" "${pads[@]}" "${pads[@]}" pad.wav
"${SOX[@]}" "${shaker[@]}" "${shaker[@]}" shk.wav
total=$(awk "BEGIN{print 2 * $len}")
# the melody's echo, one eighth late, on the right
"${SOX[@]}" mel.wav echo.wav pad $eighth 0 trim 0 "$total"
"${SOX[@]}" -M mel.wav echo.wav mel2.wav remix 1v0.9 1v0.45,2v0.35
"${SOX[@]}" bass.wav bass2.wav remix 1 1
"${SOX[@]}" pad.wav pad2.wav remix 1v1.0 1v0.8
"${SOX[@]}" shk.wav shk2.wav remix 1v0.7 1v1.0
"${SOX[@]}" -m -v 0.55 mel2.wav -v 0.5 bass2.wav -v 0.16 pad2.wav -v 0.05 shk2.wav mix.wav \
    reverb 30 50 70 100 8 trim "$len" "$len" norm -2
lame --quiet -V6 --noreplaygain mix.wav "$out/menu.mp3"
