# Shared by the figure scripts (side-by-side.sh, peak-memory.sh); sourced, not run.
#
# bench_prepare NAME PACKAGES TOOL...: exits with a message naming NAME and the Debian PACKAGES to install when a
# TOOL is missing, builds the release program if $BIN is not there, makes the scratch folder ($scratch) and has
# it and the display removed when the script ends.
#
# start_bench_display NAME FIRST LAST CORES: starts an Xvfb at 1280 x 720 on the first free display number in
# FIRST..LAST, pinned to CORES, waits for its socket, sets xvfb_pid (for bench_cleanup) and exports
# DISPLAY and LP_NUM_THREADS=2 (llvmpipe's two threads). Exits with a message naming NAME when no number is free.
start_bench_display() {
    local name=$1 first=$2 last=$3 cores=$4 display="" n
    for n in $(seq "$first" "$last"); do
        [ -e "/tmp/.X11-unix/X$n" ] || [ -e "/tmp/.X$n-lock" ] || { display=$n; break; }
    done
    [ -n "$display" ] || { echo "$name: no free X display number" >&2; exit 1; }
    taskset -c "$cores" Xvfb ":$display" -screen 0 1280x720x24 -nolisten tcp >/dev/null 2>&1 &
    xvfb_pid=$!
    for _ in $(seq 50); do [ -e "/tmp/.X11-unix/X$display" ] && break; sleep 0.1; done
    export DISPLAY=":$display" LP_NUM_THREADS=2
}

# write_board_level DIR N: DIR/01-board.level, a generated N x N board with the player and the bot in
# opposite corners, one cell in from the edge.
write_board_level() {
    mkdir -p "$1"
    printf 'name: Board %s\ngenerate: %s %s\nplayer: 1 1\nbot: %s %s\n' "$2" "$2" "$2" $(($2 - 2)) $(($2 - 2)) \
        >"$1/01-board.level"
}

bench_prepare() {
    local name=$1 packages=$2 tool
    shift 2
    for tool in "$@"; do
        command -v "$tool" >/dev/null || { echo "$name: $tool is missing (apt-get install $packages)" >&2; exit 1; }
    done
    if [ ! -x "$BIN" ]; then
        cmake --preset release >/dev/null && cmake --build --preset release -j4 >/dev/null
    fi
    scratch=$(mktemp -d)
    trap bench_cleanup EXIT
}

bench_cleanup() {
    [ -n "${xvfb_pid:-}" ] && kill "$xvfb_pid" 2>/dev/null || true
    rm -rf "$scratch"
}
