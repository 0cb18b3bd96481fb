#!/usr/bin/env bash
# make perf: the game playing itself for ten minutes of game time (36,000 frames)
# headless, drawing every frame; then a session in a real window under Xvfb with vsync
# from launch through the loading scene, the menus and ten minutes of runs with deaths,
# revives, the result dialog and new runs (--autoplay-die); then the headless run's
# median frame and its slowest 1 %, captured as data, drawn by the engine's renderer
# against the floor (bench/floor: the same frames drawn straight on SDL_Renderer with
# SDL alone). Prints a table of the figures (Markdown, as the README shows them), the
# window's figures beside their targets with the machine's load average while they
# were taken, the window's late frames with what each did (the frame statistics' last
# column), and draws the headless run's frame times as a picture, so that a stall
# shows at a glance.
#
#   scripts/perf.sh [--quick] [BUILD]      (BUILD defaults to build)
#
# Writes into $PERF_OUT (default BUILD/perf): headless.txt and window.txt (the
# --frame-stats files), the game's output beside them, window.load (the load average
# every 10 s of the window run), perf.md (the tables), frames.png and frames.capture
# (the captured frames); a full run also copies the picture to docs/perf/frames.png.
# --quick: a few hundred frames of each and a short floor bench, to check that every
# piece is produced (the test suite runs it so); its figures mean nothing.
set -euo pipefail

quick=0
if [ "${1:-}" = --quick ]; then
  quick=1
  shift
fi
build=${1:-build}
here=$(cd "$(dirname "$0")/.." && pwd)
exe=$build/purrdash
out=${PERF_OUT:-$build/perf}
if [ "$quick" = 1 ]; then
  frames=300 window_frames=400 die_after=2
else
  frames=36000 window_frames=36000 die_after=20   # ten minutes at 60 Hz; a death every 20 s of play
fi
if [ ! -x "$exe" ]; then
  echo "perf: '$exe' is not an executable (build it first: make build)" >&2
  exit 2
fi
for tool in /usr/bin/time gnuplot; do
  if ! command -v "$tool" >/dev/null; then
    echo "perf: '$tool' is missing (scripts/setup installs it)" >&2
    exit 2
  fi
done
mkdir -p "$out"
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

# run NAME [ENV=VALUE...] COMMAND...: the game with --frame-stats NAME.txt and a fresh
# data dir; its output to NAME.log, its wall time and peak RSS (kB) to NAME.time.
# /usr/bin/time goes right before the game, so that its peak is the game's (not Xvfb's).
run() {
  local name=$1
  shift
  local env=() pre=()
  while [[ "$1" == *=* ]]; do env+=("$1"); shift; done
  while [ "$1" != "$exe" ]; do pre+=("$1"); shift; done
  if ! env "${env[@]}" "${pre[@]}" /usr/bin/time -f "%e %M" -o "$out/$name.time" "$@" --autoplay --host-answer auto \
    --frame-stats "$out/$name.txt" --data-dir "$tmp/$name" >"$out/$name.log" 2>&1; then
    echo "perf: the $name run failed; see $out/$name.log" >&2
    exit 1
  fi
  if ! grep -q '^frame stats: ' "$out/$name.log"; then
    echo "perf: the $name run printed no frame stats; see $out/$name.log" >&2
    exit 1
  fi
}

load() { cut -d' ' -f1 /proc/loadavg; }

run headless "$exe" --headless --frames "$frames" --capture-frames "$out/frames.capture"
window=0
if command -v xvfb-run >/dev/null; then
  # The load average every 10 s while the window plays: its frames are real time, and
  # a loaded machine's are late (the GL driver draws on a thread per core).
  load_start=$(load)
  (while sleep 10; do load; done) >"$out/window.load" &
  sampler=$!
  # SDL's own audio driver that plays nothing: Xvfb has no sound card either. A fresh
  # shader cache: the figures are a first launch's (Mesa keeps what it compiles).
  run window SDL_AUDIODRIVER=dummy MESA_SHADER_CACHE_DIR="$tmp/mesa-cache" \
    xvfb-run -a -s "-screen 0 540x960x24" "$exe" --frames "$window_frames" --autoplay-die "$die_after"
  kill "$sampler" 2>/dev/null || true
  wait "$sampler" 2>/dev/null || true
  load_end=$(load)
  window=1
else
  echo "perf: xvfb-run is missing (scripts/setup installs xvfb): no window run" >&2
fi

# The store's disk work off the frame: the same headless autoplay with every disk sync
# made to take 300 ms (tools/slowsync), on a fresh data folder with host switch 0, so
# that the daily reset's flush, the daily notice's, the tian pop-up's and the revive
# offer's all happen; the preload counts the syncs made on the main thread.
slowsync=0
slowlib=$build/tools/slowsync/libslowsync.so
if [ -f "$slowlib" ]; then
  rm -f "$out/slowsync.syncs"
  # (the time program, preloaded too, adds its own line after the game's: the first is read)
  run slowsync SLOWSYNC_MS=300 SLOWSYNC_LOG="$out/slowsync.syncs" \
    LD_PRELOAD="$(cd "$(dirname "$slowlib")" && pwd)/$(basename "$slowlib")" \
    "$exe" --headless --frames "$([ "$quick" = 1 ] && echo 600 || echo 7200)" --host-switch 0 \
    --autoplay-die 10 --clock "2025-03-10 12:00:00"
  slowsync=1
fi

# One table row from a run's summary line and its time file.
row() {
  local name=$1 what=$2 line wall rss
  line=$(grep '^frame stats: ' "$out/$name.log")
  read -r wall rss <"$out/$name.time"
  # the numbers in order: frames, update p50 p99 p99.9 max, draw the same, over 16.7, over
  # 700, caught up (frames that ran more than one step: a window missed a display frame)
  echo "$line" | sed -E 's/ \(.*$//; s/p99\.9|p99|p50|16\.7 ms|700 ms//g; s/[^0-9]+/ /g' |
    awk -v what="$what" -v wall="$wall" -v rss="$rss" '
      function ms(us) { return sprintf("%.2f", us / 1000) }
      { printf "| %s | %d | %.0f s | %s / %s / %s / %s | %s / %s / %s / %s | %d | %d | %d | %.0f MB |\n",
               what, $1, wall, ms($2), ms($3), ms($4), ms($5), ms($6), ms($7), ms($8), ms($9), $10, $11, $12,
               rss / 1024 }'
}

{
  echo "| run | frames | wall time | update p50 / p99 / p99.9 / max (ms) | draw p50 / p99 / p99.9 / max (ms) | frames over 16.7 ms | over 700 ms | caught up | peak RSS |"
  echo "|---|---|---|---|---|---|---|---|---|"
  row headless "headless, autoplay, every frame drawn"
  [ "$window" = 1 ] && row window "window (Xvfb, vsync), autoplay with deaths"
  [ "$slowsync" = 1 ] && row slowsync "headless, every disk sync 300 ms, host switch 0 (daily reset, flushes)"
  if [ "$slowsync" = 1 ]; then
    read -r _ syncs _ mainsyncs < <(head -1 "$out/slowsync.syncs") || true
    echo
    echo "With every disk sync taking 300 ms: $syncs syncs, $mainsyncs of them on the main thread."
  fi
} >"$out/perf.md"

# The window session beside its targets. The first frame of a run is the frame that
# builds it (its work says "run=") and the one after it.
if [ "$window" = 1 ]; then
  read -r _ window_rss <"$out/window.time"
  warm=$(grep -o 'drawing warmed up in [0-9]* ms' "$out/window.log" | grep -o '[0-9]*' || echo '?')
  awk -v rss="$window_rss" -v warm="$warm" -v l0="$load_start" -v l1="$load_end" -v loads="$out/window.load" '
    function ms(us) { return sprintf("%.2f", us / 1000) }
    /^#/ { next }
    {
      n++; t = $2 + $3
      if (t > 16700) over++
      if ($4 > 1) caught++
      built = $6 ~ /(^|,)run[=*]/
      if (built) runs++
      if ((built || after) && t >= worst_first) { worst_first = t; worst_first_frame = $1 }
      after = built
      minute = int($1 / 3600); if (minute > minutes) minutes = minute
      if ($4 > 1) per_minute[minute]++
    }
    END {
      lmin = ""; lmax = ""; m = 0
      while ((getline line < loads) > 0) {
        m++; sample[m] = line + 0
        if (lmin == "" || line + 0 < lmin) lmin = line + 0
        if (lmax == "" || line + 0 > lmax) lmax = line + 0
      }
      printf "\nWindow session: %d frames from launch, load average %s at the start, %s at the end", n, l0, l1
      if (m > 0) printf ", %s to %s while it ran", lmin, lmax
      printf "; the driver warmed up in %s ms before the first frame.\n\n", warm
      print "| window figure | measured | target |"
      print "|---|---|---|"
      printf "| frames over 16.7 ms (update + draw) | %d | 0 |\n", over
      printf "| frames that caught up (a display frame missed) | %d | 0 |\n", caught
      if (runs > 0)
        printf "| first frame of each run (%d %s), worst update + draw | %s ms (frame %d) | under 16.7 ms |\n", runs, (runs == 1 ? "run" : "runs"), ms(worst_first), worst_first_frame
      else
        print "| first frame of each run | no run was built | under 16.7 ms |"
      printf "| peak RSS | %.0f MB | under 120 MB |\n", rss / 1024
      if (minutes > 0) {
        printf "\nCaught up, minute by minute (load average at its end):"
        for (i = 0; i <= minutes; i++) {
          s = i * 6 + 6; if (s > m) s = m
          printf " %d (%s)", per_minute[i] + 0, (s > 0 ? sample[s] : "?")
        }
        printf "\n"
      }
    }' "$out/window.txt" >>"$out/perf.md"
  # The late frames, the worst first, with what each did.
  # (awk keeps the first ten rather than head: a pipe closed early fails under pipefail)
  late=$(awk '!/^#/ && ($2 + $3 > 16700 || $4 > 1) { print $2 + $3, $5, $0 }' "$out/window.txt" |
    sort -k1,1nr -k2,2nr | awk 'NR <= 10' | cut -d' ' -f3-)
  if [ -n "$late" ]; then
    {
      echo
      echo "Late window frames, the worst ten (frame, update us, draw us, steps, present us, work):"
      echo
      echo "$late" | sed 's/^/    /'
    } >>"$out/perf.md"
  fi
fi

if [ "$quick" = 0 ] && [ -x "$build/bench/purr_bench" ]; then
  "$build/bench/purr_bench" --benchmark_filter='^BM_RenderMainMenuFrame$' \
    --benchmark_repetitions=3 --benchmark_report_aggregates_only=true >"$out/bench.txt" 2>&1
  awk '/^BM_RenderMainMenuFrame_median/ { printf "\nRender bench (median of 3): main-menu frame %s %s\n", $2, $3 }' \
    "$out/bench.txt" >>"$out/perf.md"
fi

# The drawing against its floor: the headless run's median frame and its slowest 1 %,
# captured as data (--capture-frames), drawn by the engine's renderer and by bench/floor
# (the same frames straight on SDL_Renderer, SDL alone), in alternation.
if [ -x "$build/bench/purr_bench" ] && [ -s "$out/frames.capture" ]; then
  reps=3 short=()
  [ "$quick" = 1 ] && reps=1 short=(--benchmark_min_time=0.05)
  PURR_CAPTURE="$out/frames.capture" "$build/bench/purr_bench" --benchmark_filter='^BM_RenderCaptured/' \
    "${short[@]}" --benchmark_repetitions=$reps --benchmark_report_aggregates_only=true >"$out/floor.txt" 2>&1 || true
  awk -v reps=$reps '
    BEGIN { print "\n| captured frames (engine ÷ floor, target 1.1 at most) | frames | engine | floor | engine ÷ floor | their pixels: largest difference, pixels over 3 |"
            print "|---|---|---|---|---|---|" }
    /^BM_RenderCaptured\/(median|top)/ && (reps == 1 || /_median /) {
      split($1, name, "/"); set = name[2]; sub(/_median$/, "", set)
      for (i = 1; i <= NF; i++) { split($i, kv, "="); v[kv[1]] = kv[2] }
      printf "| %s | %s | %.2f ms | %.2f ms | %.2f | %s, %s |\n", set == "median" ? "the median frame" : "the slowest 1 %",
             v["frames"], v["engine_ms"], v["floor_ms"], v["ratio"], v["max_diff"], v["pixels_over_3"]
    }' "$out/floor.txt" >>"$out/perf.md"
fi

# The headless run's frame times: update and draw of every frame, on a log scale, with
# the 16.7 ms and 700 ms lines. A frame over 16.7 ms is ringed in red.
gnuplot <<EOF
set terminal pngcairo size 1200,500 font "DejaVu Sans,10" noenhanced
set output "$out/frames.png"
set title "Purrdash headless autoplay, $frames frames: time per frame"
set xlabel "frame"
set ylabel "ms"
set logscale y
set yrange [0.001:2000]
set key below horizontal
set grid ytics
plot "$out/headless.txt" using 1:(\$3/1000.0) with points pt 7 ps 0.2 lc rgb "#3070c0" title "draw", \
     "$out/headless.txt" using 1:(\$2/1000.0) with points pt 7 ps 0.2 lc rgb "#e07020" title "update", \
     "$out/headless.txt" using 1:((\$2+\$3) > 16700 ? (\$2+\$3)/1000.0 : 1/0) with points pt 6 ps 1.5 lc rgb "#c00000" title "late frame (update + draw)", \
     16.7 with lines lc rgb "#c00000" dt 2 title "16.7 ms", \
     700 with lines lc rgb "#600000" dt 3 title "700 ms"
EOF
if [ ! -s "$out/frames.png" ]; then
  echo "perf: gnuplot drew no picture" >&2
  exit 1
fi
if [ "$quick" = 0 ]; then
  mkdir -p "$here/docs/perf"
  cp "$out/frames.png" "$here/docs/perf/frames.png"
fi
cat "$out/perf.md"
echo "picture: $out/frames.png"
