#!/usr/bin/env bash
# ./play web: installs what the web build needs, builds the web player into build/web and serves it on
# 127.0.0.1 (port 8080 unless --port N is given), printing the address to open.
set -euo pipefail
cd "$(dirname "$0")/.."
port=8080
while [ $# -gt 0 ]; do
    case "$1" in
        --port) [ $# -ge 2 ] || { echo "./play web: --port needs a port number" >&2; exit 2; }; port=$2; shift 2 ;;
        *) echo "./play web: unknown option '$1' (usage: ./play web [--port N])" >&2; exit 2 ;;
    esac
done
source scripts/packages.sh
scripts/setup.sh "${WEB_PACKAGES[@]}"
scripts/web-build.sh
exec node scripts/web-serve.mjs --port "$port" build/web
