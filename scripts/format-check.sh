#!/usr/bin/env bash
# Every C++ source in the repository is formatted as .clang-format says (clang-format --dry-run). The report
# goes to a temporary file of its own (mktemp), removed on every exit.
set -euo pipefail
cd "$(dirname "$0")/.."
command -v clang-format >/dev/null || { echo "format-check: clang-format is not installed" >&2; exit 1; }
mapfile -t files < <(git ls-files '*.cpp' '*.h' 2>/dev/null || find src tests benchmarks -name '*.cpp' -o -name '*.h')
report=$(mktemp)
trap 'rm -f "$report"' EXIT
if clang-format --dry-run --Werror "${files[@]}" 2>"$report"; then
    echo "format-check: ${#files[@]} files formatted"
else
    grep -E '^[^ ]+:[0-9]+:[0-9]+: error' "$report" | cut -d: -f1 | sort -u | sed 's/^/format-check: not formatted: /' >&2
    echo "format-check: run clang-format -i on them" >&2
    exit 1
fi
