#!/usr/bin/env bash
# Makes the picture at the top of README.md with the game itself: the release build's --screenshot of a match
# the autopilot plays (a fixed seed and frame step, so the same build gives the same picture), in a small
# landscape window, written to docs/floorclaim.png. Without a display it runs under xvfb-run (Mesa's
# software OpenGL ES), as the desktop tests do.
#
#   scripts/readme-picture.sh            build the release game if needed, then make the picture
#   scripts/readme-picture.sh BINARY     use that floorclaim instead
#   scripts/readme-picture.sh BINARY OUT write the picture to OUT (the desktop tests do)
set -euo pipefail
binary_arg=${1:+$(realpath "$1")}
out=${2:+$(realpath -m "$2")}
cd "$(dirname "$0")/.."
out=${out:-docs/floorclaim.png}
if [ -n "$binary_arg" ]; then
    binary=$binary_arg
else
    source scripts/packages.sh
    scripts/setup.sh "${BUILD_PACKAGES[@]}" xvfb xauth
    cmake --preset release >/dev/null
    cmake --build --preset release -j6 >/dev/null
    binary=build/release/floorclaim
fi
# Nine seconds of play at 30 frames a second: both sides have ground, the bars show the score.
args=(--screenshot "$out" --frames 270 --dt 0.0333333 --seed 3 --autopilot --level 3
      --width 800 --height 450 --level-dir levels)
if [ -n "${DISPLAY:-}" ]; then
    "$binary" "${args[@]}"
else
    command -v xvfb-run >/dev/null || { echo "readme-picture: no display and no xvfb-run (apt-get install xvfb xauth)" >&2; exit 1; }
    xvfb-run -a -s "-screen 0 1280x720x24" "$binary" "${args[@]}"
fi
echo "readme-picture: $out ($(stat -c %s "$out") bytes)"
