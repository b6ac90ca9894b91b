#!/usr/bin/env bash
# Long takes: a shot of 9,000 frames, numbered from 0 and from 86,400 (one hour of
# timecode at 24 fps), baked whole and as render-farm chunks far into it. Each chunk, in a
# process of its own, gives the whole bake's rows of its frames byte for byte, and so does
# a whole bake that evaluates between frames as motion blur does.
# Arguments: the tavencam binary and a scratch directory.
set -euo pipefail
tavencam="$1"
scratch="$2"
rm -rf "$scratch"
mkdir -p "$scratch"

# A walk that sways and turns, keyed every 5 frames from frame `first` for 9,000 frames.
write_shot() {
    awk -v first="$1" -v fps="$2" 'BEGIN {
        for (k = 0; k <= 9000; k += 5) {
            t = k / fps
            printf "%d %.9f %.9f %.9f %.9f %.9f %.9f\n", first + k, 1.2 * t + 0.5 * sin(0.3 * t),
                1.6 + 0.02 * sin(2 * t), 0.4 * sin(0.2 * t), 2 * sin(0.1 * t), 20 * sin(0.05 * t), 0
        }
    }' >"$3"
}

# The rows of frames a to b of a motion table.
rows() {
    awk -F, -v a="$1" -v b="$2" 'NR > 1 && $1 >= a && $1 <= b' "$3"
}

fail=0
check_shot() {
    local name="$1" first="$2" fps="$3"
    shift 3
    write_shot "$first" "$fps" "$scratch/$name.chan"
    "$tavencam" bake "$scratch/$name.chan" --fps "$fps" --format csv --quiet \
        --out "$scratch/$name-whole" >/dev/null
    local chunk
    for chunk in "$@"; do
        local a="${chunk%-*}" b="${chunk#*-}"
        "$tavencam" bake "$scratch/$name.chan" --fps "$fps" --frames "$chunk" --format csv \
            --quiet --out "$scratch/$name-$chunk" >/dev/null
        if ! cmp -s <(rows "$a" "$b" "$scratch/$name-whole/motion.csv") \
            <(tail -n +2 "$scratch/$name-$chunk/motion.csv"); then
            echo "FAIL: $name, the chunk $chunk differs from the whole bake's rows" >&2
            diff <(rows "$a" "$b" "$scratch/$name-whole/motion.csv") \
                <(tail -n +2 "$scratch/$name-$chunk/motion.csv") | head -4 >&2 || true
            fail=1
        fi
    done
}

check_shot from-zero 0 30 8000-8100 4100-4200 6000-6001 8990-9000
# Three evaluations between frames, as a renderer with motion blur makes, leave the
# table as it is.
"$tavencam" bake "$scratch/from-zero.chan" --fps 30 --subframes 3 --format csv --quiet \
    --out "$scratch/from-zero-blur" >/dev/null
if ! cmp -s "$scratch/from-zero-whole/motion.csv" "$scratch/from-zero-blur/motion.csv"; then
    echo "FAIL: --subframes 3 changes the whole bake's table" >&2
    fail=1
fi
check_shot timecode 86400 24 86400-86450 94000-94100 95390-95400

[ "$fail" = 0 ] || exit 1
echo "tavencam bake long shots: all checks passed (every chunk gives the whole bake's rows)"
