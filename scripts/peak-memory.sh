#!/usr/bin/env bash
# Peak resident memory of Floorclaim (/usr/bin/time -v, "Maximum resident set size", in MB of 1024 kB): the
# desktop player on a generated 250 x 250 level with its autopilot, the headless simulation of the same
# level, and a window that only clears on a 10 x 10 level (what the window, X and Mesa cost by themselves).
# The player runs under its own Xvfb at 1280 x 720 with llvmpipe's 2 threads, every process pinned to CORES.
# Each figure is the median of RUNS runs. Figures only: nothing here passes or fails on them.
#
# usage: scripts/peak-memory.sh      (environment: RUNS=3 FRAMES=600 CORES=6-14 FLOORCLAIM=build/release/floorclaim)
set -euo pipefail
cd "$(dirname "$0")/.."
RUNS=${RUNS:-3}
FRAMES=${FRAMES:-600}
CORES=${CORES:-6-14}
BIN=${FLOORCLAIM:-build/release/floorclaim}
source scripts/bench-display.sh
bench_prepare peak-memory "xvfb time util-linux" Xvfb taskset /usr/bin/time
start_bench_display peak-memory 200 259 "$CORES"
write_board_level "$scratch/250" 250
write_board_level "$scratch/10" 10

# One run of the program with these arguments: its peak RSS in MB.
peak() {
    rm -rf "$scratch/data" && mkdir -p "$scratch/data"
    taskset -c "$CORES" /usr/bin/time -v -o "$scratch/time.txt" "$BIN" "$@" >/dev/null 2>&1 || true
    awk '/Maximum resident set size/ {printf "%.0f", $NF / 1024}' "$scratch/time.txt"
}
median() { tr ' ' '\n' | grep . | sort -n | awk '{v[NR] = $1} END {print v[int((NR + 1) / 2)]}'; }

row() {
    local what=$1
    shift
    local all=""
    for _ in $(seq "$RUNS"); do all="$all $(peak "$@")"; done
    printf '| %s | **%s MB** | %s |\n' "$what" "$(echo "$all" | median)" "${all# }"
}

echo "| run | peak RSS (median) | runs |"
echo "|---|---|---|"
row "player, 250 x 250, $FRAMES frames" --frame-stats "$FRAMES" --autopilot --level-dir "$scratch/250" \
    --data-dir "$scratch/data"
row "simulation, 250 x 250, $FRAMES frames" sim --level-dir "$scratch/250" --frames "$FRAMES" --autopilot \
    --data-dir "$scratch/data"
row "clear-only window, 10 x 10" --frame-stats "$FRAMES" --clear-only --level-dir "$scratch/10" \
    --data-dir "$scratch/data"
