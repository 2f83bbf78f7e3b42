#!/usr/bin/env bash
# Crash trials for the stores: N runs of `floorclaim sim --autopilot` on a level the autopilot always wins
# (a small board, a slow bot), so that a win, and with it a save of the next level number, comes about
# every 400 frames. Every run uses the same data directory and is killed with SIGKILL at a random moment.
# After each kill every stored file must parse as JSON (saves.json, preferences.json, each line of
# analytics.jsonl), nothing may have been set aside as damaged, and the saved level number must never go
# backwards, neither below the last run's nor below the last save that run's trace reported as done (the
# trace's "save" event is written after the save returned, so that save must be on disk).
#
#     scripts/crash-trials.sh [TRIALS] [BINARY]      (default 300 trials, build/release/floorclaim)
#
# Prints: trials, saves seen (the "save" events in the traces; the trace is buffered, so a kill drops the
# last few, and the saved level, which counts every save that reached the disk, is printed too), corrupt (a
# file that does not parse or was set aside), lost (a reported save missing from the file), regressed (the
# level went backwards). Exits 1 when any of the last three is not 0. Needs python3 for the JSON checks.
# Not part of ./test.
set -euo pipefail
cd "$(dirname "$0")/.."
trials=${1:-300}
binary=${2:-build/release/floorclaim}
if [[ ! -x $binary ]]; then
    cmake --preset release >/dev/null
    cmake --build --preset release -j 6 >/dev/null
fi
command -v python3 >/dev/null || {
    echo "crash-trials: python3 is needed for the JSON checks" >&2
    exit 2
}

work=$(mktemp -d "${TMPDIR:-/tmp}/floorclaim-crash-trials.XXXXXX")
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/levels" "$work/data"
cat >"$work/levels/crash-trial.level" <<'EOF'
name: Crash trials
player_speed: 6
bot_speed: 0.5
walls: auto
grid:
bbbb....r2
bbbb......
bbbb......
1bbb......
end
EOF

# Prints "<level> <problem>": the saved level (-1 when nothing is saved) and what is wrong ("" when nothing).
check() {
    python3 - "$work/data" <<'PY'
import json, os, sys
d = sys.argv[1]
problems, level = [], -1
for name in ("saves.json", "preferences.json"):
    p = os.path.join(d, name)
    if not os.path.exists(p):
        continue
    try:
        with open(p, encoding="utf-8") as f:
            doc = json.load(f)
        if name == "saves.json":
            level = int(doc.get("Level", {}).get("CurrentLevel", -1))
    except Exception as e:
        problems.append(f"{name}: {e}")
p = os.path.join(d, "analytics.jsonl")
if os.path.exists(p):
    with open(p, encoding="utf-8", errors="strict") as f:
        for n, line in enumerate(f, 1):
            try:
                json.loads(line)
            except Exception as e:
                problems.append(f"analytics.jsonl:{n}: {e}")
                break
problems += [f"set aside: {n}" for n in os.listdir(d) if ".damaged-" in n]
print(level, "; ".join(problems))
PY
}

saves=0 corrupt=0 lost=0 regressed=0 previous=-1
for ((trial = 1; trial <= trials; ++trial)); do
    trace="$work/trace.jsonl"
    "$binary" sim --level-dir "$work/levels" --data-dir "$work/data" --autopilot --seed "$trial" \
        --frames 1000000000 --trace "$trace" >/dev/null 2>"$work/stderr" &
    pid=$!
    sleep "0.$(printf '%03d' $((RANDOM % 400 + 20)))"
    kill -KILL "$pid" 2>/dev/null || true
    wait "$pid" 2>/dev/null || true
    traced=$(grep -c '"event":"save"' "$trace" || true)
    reported=$({ grep '"event":"save"' "$trace" || true; } | tail -n 1 | sed -n 's/.*"level":\([0-9-]*\).*/\1/p')
    saves=$((saves + traced))
    read -r level problem < <(check)
    if [[ -n $problem ]]; then
        corrupt=$((corrupt + 1))
        echo "trial $trial: corrupt: $problem" >&2
        rm -f "$work/data"/*.damaged-*
    fi
    if [[ -n $reported && $level -lt $reported ]]; then
        lost=$((lost + 1))
        echo "trial $trial: lost: the trace reported level $reported saved, the file holds $level" >&2
    fi
    if ((level < previous)); then
        regressed=$((regressed + 1))
        echo "trial $trial: regressed: level $level after $previous" >&2
    fi
    if ((level > previous)); then previous=$level; fi
done
echo "trials $trials, saves seen $saves, corrupt $corrupt, lost $lost, regressed $regressed, saved level $previous"
((corrupt == 0 && lost == 0 && regressed == 0))
