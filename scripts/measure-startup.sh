#!/usr/bin/env bash
# Start to the first drawn frame, headless, beside the floor: the time from just before
# a process is started to the moment its first frame has been drawn, for the game and
# for barestart (a bare SDL program that makes a software renderer and presents once),
# run in turn RUNS times each (default 10); prints every figure, both medians and their
# ratio.
#   scripts/measure-startup.sh [build/purrdash] [RUNS] [BARESTART]
# BARESTART defaults to tools/barestart/barestart beside the executable. Each run of
# the game starts from a fresh data dir, as a first launch does.
set -euo pipefail
exe=${1:-build/purrdash}
runs=${2:-10}
bare=${3:-$(dirname "$exe")/tools/barestart/barestart}
for program in "$exe" "$bare"; do
  if [ ! -x "$program" ]; then
    echo "measure-startup: '$program' is not an executable (build it first: make build)" >&2
    exit 2
  fi
done
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

# Milliseconds from now to the epoch on the program's "startup:" line.
run_once() {
  local start line drawn
  start=$EPOCHREALTIME
  line=$("$@" 2>/dev/null | grep '^startup:') || {
    echo "measure-startup: '$1' printed no startup line" >&2
    exit 1
  }
  drawn=${line##*epoch }
  awk -v a="$start" -v b="$drawn" 'BEGIN { printf "%.1f", (b - a) * 1000 }'
}

median() {
  sort -n | awk '{ v[NR] = $1 } END { printf "%.1f", (v[int((NR + 1) / 2)] + v[int(NR / 2) + 1]) / 2 }'
}

ours=()
floor=()
for ((i = 0; i < runs; i++)); do
  ours+=("$(run_once "$exe" --headless --frames 1 --report-startup --data-dir "$tmp/data$i")")
  floor+=("$(run_once "$bare")")
done
ours_median=$(printf '%s\n' "${ours[@]}" | median)
floor_median=$(printf '%s\n' "${floor[@]}" | median)
echo "start to first drawn frame (headless, $runs runs each, ms)"
echo "  purrdash:  ${ours[*]}"
echo "  barestart: ${floor[*]}"
echo "median: purrdash $ours_median ms, barestart $floor_median ms, ratio $(awk -v a="$ours_median" -v b="$floor_median" 'BEGIN { printf "%.2f", a / b }')"
