#!/usr/bin/env bash
# Builds the web player into build/web/: Emscripten's build of web/CMakeLists.txt (in build/web-obj), then the
# page's own files (index.html, the manifest, the icons, the service worker with the list of files to keep
# and a version made from their contents).
# Usage: scripts/web-build.sh [--debug]   (default: the release build, -O3)
set -euo pipefail
cd "$(dirname "$0")/.."
type=Release
[ "${1:-}" = "--debug" ] && type=Debug
command -v emcmake >/dev/null || { echo "web-build: emcmake is missing (apt-get install emscripten)" >&2; exit 1; }
# Emscripten's JavaScript optimiser needs Debian's node modules.
export NODE_PATH=/usr/share/nodejs
obj=build/web-obj
out=build/web
emcmake cmake -S web -B "$obj" -G Ninja -DCMAKE_BUILD_TYPE="$type" >/dev/null
cmake --build "$obj" -j "${WEB_JOBS:-6}"
mkdir -p "$out/icons"
cp "$obj/floorclaim.js" "$obj/floorclaim.wasm" "$obj/floorclaim.data" "$out/"
cp web/index.html web/manifest.webmanifest "$out/"
scripts/web-icons.sh "$out/icons"
files=(./ index.html manifest.webmanifest floorclaim.js floorclaim.wasm floorclaim.data)
for icon in "$out"/icons/*.png; do files+=("icons/$(basename "$icon")"); done
version=$(cd "$out" && cat index.html manifest.webmanifest floorclaim.js floorclaim.wasm floorclaim.data icons/*.png | sha256sum | cut -c1-16)
list=$(printf '"%s",' "${files[@]}")
sed -e "s|@VERSION@|$version|" -e "s|@FILES@|[${list%,}]|" web/sw.js >"$out/sw.js"
echo "web-build: $out (version $version)"
