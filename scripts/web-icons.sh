#!/usr/bin/env bash
# Writes the web app's icons (192 and 512 pixels) into DIR with the game's own icon tool (tools/, src/icon),
# built here with the host's compiler so the web build needs no native build of its own.
# Usage: scripts/web-icons.sh DIR
set -euo pipefail
cd "$(dirname "$0")/.."
out=${1:?usage: scripts/web-icons.sh DIR}
tool=build/web-obj/floorclaim_icon
mkdir -p "$out" build/web-obj
if [ ! -x "$tool" ] || [ -n "$(find tools/floorclaim_icon.cpp src/icon -newer "$tool" 2>/dev/null)" ]; then
    g++ -std=c++20 -O2 -Wall -Wextra -Werror -Isrc tools/floorclaim_icon.cpp src/icon/icon.cpp -o "$tool"
fi
"$tool" 192 "$out/icon-192.png" 512 "$out/icon-512.png"
