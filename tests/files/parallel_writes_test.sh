#!/usr/bin/env bash
# Runs of `tavencam bake` writing into one folder at the same time: 16 at once, half of
# them rendering one scene and half another, for several rounds. Every run must succeed,
# and after every round the folder must hold exactly one motion file that is one run's
# whole output (never a mix of two runs) and no temporary file.
# Arguments: the tavencam binary, a scratch directory, and optionally the number of
# rounds (default 10) and of runs per round (default 16).
set -euo pipefail
tavencam="$1"
scratch="$2"
rounds="${3:-10}"
runs="${4:-16}"
rm -rf "$scratch"
mkdir -p "$scratch"
fail() { echo "FAIL: $*" >&2; exit 1; }

# Two scenes whose motion files differ in length and in every row: the demo's, and the
# demo's over a shorter range at another frame rate.
"$tavencam" demo --out "$scratch/demo" >/dev/null
sed -e 's/"frame_range": \[0, 360\]/"frame_range": [0, 240]/' \
    -e 's/"frame_rate": 30.0/"frame_rate": 24.0/' "$scratch/demo/scene.json" >"$scratch/b.json"
cp "$scratch/demo/scene.json" "$scratch/a.json"
cmp -s "$scratch/a.json" "$scratch/b.json" && fail "the two scenes are the same"
for s in a b; do
    "$tavencam" bake "$scratch/$s.json" --format csv --out "$scratch/alone_$s" >/dev/null
done
cmp -s "$scratch/alone_a/motion.csv" "$scratch/alone_b/motion.csv" && fail "same motion twice"

shared="$scratch/shared"
for ((round = 1; round <= rounds; ++round)); do
    pids=()
    for ((i = 0; i < runs; ++i)); do
        scene="$scratch/a.json"
        ((i % 2)) && scene="$scratch/b.json"
        "$tavencam" bake "$scene" --format csv --quiet --out "$shared" >"$scratch/run_$i.log" 2>&1 &
        pids+=($!)
    done
    for ((i = 0; i < runs; ++i)); do
        wait "${pids[$i]}" || fail "round $round, run $i failed: $(cat "$scratch/run_$i.log")"
    done
    [ "$(ls -A "$shared")" = "motion.csv" ] || fail "round $round left: $(ls -A "$shared")"
    cmp -s "$shared/motion.csv" "$scratch/alone_a/motion.csv" ||
        cmp -s "$shared/motion.csv" "$scratch/alone_b/motion.csv" ||
        fail "round $round: motion.csv is neither run's output"
done
echo "parallel writes: $rounds rounds of $runs runs into one folder, all checks passed"
