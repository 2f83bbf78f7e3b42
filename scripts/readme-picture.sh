#!/usr/bin/env bash
# Makes the picture at the top of README.md with the game itself: the release build's --screenshot of a match
# the autopilot plays (a fixed seed and frame step, so the same build gives the same picture), in a small
# landscape window, written to docs/floorclaim.png. Without a display it runs under xvfb-run (Mesa's
# software OpenGL ES), as the desktop tests do.
#
#   scripts/readme-picture.sh            build the release game if needed, then make the picture
#   scripts/readme-picture.sh BINARY     use that floorclaim instead
set -euo pipefail
cd "$(dirname "$0")/.."
out=docs/floorclaim.png
if [ $# -ge 1 ]; then
    binary=$1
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
