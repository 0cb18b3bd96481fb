#!/usr/bin/env bash
# Start to the first drawn frame, headless: the time from just before the process is
# started to the moment its first frame has been drawn, median of RUNS runs (default 10).
#   desktop/measure-startup.sh [build/purrdash] [RUNS]
# Each run starts from a fresh data dir, as a first launch does.
set -euo pipefail
exe=${1:-build/purrdash}
runs=${2:-10}
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
times=()
for ((i = 0; i < runs; i++)); do
  start=$EPOCHREALTIME
  line=$("$exe" --headless --frames 1 --report-startup --data-dir "$tmp/data$i" 2>/dev/null | grep '^startup:')
  drawn=${line##*epoch }
  times+=("$(awk -v a="$start" -v b="$drawn" 'BEGIN { printf "%.1f", (b - a) * 1000 }')")
done
sorted=($(printf '%s\n' "${times[@]}" | sort -n))
n=${#sorted[@]}
median=$(awk -v a="${sorted[$(((n - 1) / 2))]}" -v b="${sorted[$((n / 2))]}" 'BEGIN { printf "%.1f", (a + b) / 2 }')
echo "start to first drawn frame (headless, $n runs, ms): ${times[*]}"
echo "median: $median ms"
