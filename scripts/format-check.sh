#!/usr/bin/env bash
# Every C++ source in the repository is formatted as .clang-format says (clang-format --dry-run).
set -euo pipefail
cd "$(dirname "$0")/.."
command -v clang-format >/dev/null || { echo "format-check: clang-format is not installed" >&2; exit 1; }
mapfile -t files < <(git ls-files '*.cpp' '*.h' 2>/dev/null || find src tests benchmarks -name '*.cpp' -o -name '*.h')
if clang-format --dry-run --Werror "${files[@]}" 2>/tmp/format-check.$$; then
    echo "format-check: ${#files[@]} files formatted"
    rm -f /tmp/format-check.$$
else
    grep -E '^[^ ]+:[0-9]+:[0-9]+: error' /tmp/format-check.$$ | cut -d: -f1 | sort -u | sed 's/^/format-check: not formatted: /' >&2
    echo "format-check: run clang-format -i on them" >&2
    rm -f /tmp/format-check.$$
    exit 1
fi
