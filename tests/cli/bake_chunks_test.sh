#!/usr/bin/env bash
# Render-farm chunks: the demo baked as frames 0-99, 100-199 and 200-360 in three separate
# processes, each evaluating only its own frames, gives the same motion table, byte for
# byte, as one bake of the whole range (and as the demo's own table, baked the same way);
# so do the whole bake and a chunk that also evaluate between frames, as motion blur does.
# Arguments: the tavencam binary and a scratch directory.
set -euo pipefail
tavencam="$1"
scratch="$2"
rm -rf "$scratch"
mkdir -p "$scratch"
"$tavencam" demo --out "$scratch/demo" >/dev/null
for chunk in 0-99 100-199 200-360 0-360; do
    "$tavencam" bake "$scratch/demo/scene.json" --frames "$chunk" --format csv \
        --out "$scratch/$chunk" >/dev/null
done
{
    cat "$scratch/0-99/motion.csv"
    tail -n +2 "$scratch/100-199/motion.csv"
    tail -n +2 "$scratch/200-360/motion.csv"
} >"$scratch/joined.csv"
for whole in "$scratch/0-360/motion.csv" "$scratch/demo/motion.csv"; do
    if ! cmp "$scratch/joined.csv" "$whole"; then
        diff "$scratch/joined.csv" "$whole" | head -4 >&2
        echo "FAIL: the chunks differ from the whole bake in $whole" >&2
        exit 1
    fi
done
# A renderer with motion blur evaluates between frames too: the frames stay the same,
# in the whole bake and in a chunk.
for chunk in 0-360 150-360; do
    "$tavencam" bake "$scratch/demo/scene.json" --frames "$chunk" --subframes 4 --format csv \
        --out "$scratch/blur-$chunk" >/dev/null
done
if ! cmp "$scratch/blur-0-360/motion.csv" "$scratch/demo/motion.csv"; then
    echo "FAIL: --subframes 4 changes the frames of the whole bake" >&2
    exit 1
fi
if ! cmp <(tail -n +2 "$scratch/blur-150-360/motion.csv") <(tail -n +152 "$scratch/demo/motion.csv"); then
    echo "FAIL: --subframes 4 changes the frames of a chunk" >&2
    exit 1
fi
echo "tavencam bake chunks: all checks passed (the three chunks give the whole bake, with and without samples between frames)"
