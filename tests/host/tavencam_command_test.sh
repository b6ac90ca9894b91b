#!/usr/bin/env bash
# The `tavencam` command: help, usage errors, the demo's output and its refusal of a
# module file that is not a module (which must leave no output behind), the demo's files
# written together or not at all, baking scene files (and refusing bad ones), the panel
# driven from the command line and failing when a pressed button's action fails.
# Arguments: the tavencam binary, a scratch directory, a text file that is not a module,
# and optionally the platform's path separator (default /), which joins the paths the
# command prints.
set -euo pipefail
tavencam="$1"
scratch="$2"
not_a_module="$3"
sep="${4:-/}"
rm -rf "$scratch"
mkdir -p "$scratch"
fail() { echo "FAIL: $*" >&2; exit 1; }

"$tavencam" --help | grep -q "demo" || fail "--help does not list demo"
"$tavencam" demo --help | grep -q -- "--out DIR" || fail "demo --help does not show --out"

set +e
"$tavencam" >/dev/null 2>&1; [ $? -eq 2 ] || fail "no command should be a usage error"
out="$("$tavencam" frobnicate 2>&1)"; [ $? -eq 2 ] || fail "unknown command exit status"
set -e
grep -q "unknown command 'frobnicate'" <<<"$out" || fail "unknown command message: $out"
set +e
out="$("$tavencam" demo --speed 3 2>&1)"; [ $? -eq 2 ] || fail "unknown option exit status"
grep -q "unknown option '--speed'" <<<"$out" || fail "unknown option message: $out"
out="$("$tavencam" demo --out 2>&1)"; [ $? -eq 2 ] || fail "missing value exit status"
grep -q -- "--out: 1 required DIR missing" <<<"$out" || fail "missing value message: $out"

out="$("$tavencam" demo --out "$scratch/bad" --module "$not_a_module" 2>&1)"
[ $? -eq 1 ] || fail "a text file as module should fail"
set -e
grep -q "$not_a_module: not a loadable module" <<<"$out" || fail "module refusal: $out"
[ ! -e "$scratch/bad" ] || fail "a refused demo left output behind"

out="$("$tavencam" demo --out "$scratch/demo")"
grep -qF "$scratch/demo${sep}motion.csv" <<<"$out" || fail "demo does not say where it wrote: $out"
csv="$scratch/demo/motion.csv"
[ "$(head -1 "$csv")" = "frame,time,pos_x,pos_y,pos_z,rot_h,rot_p,rot_b,off_x,off_y,off_z,off_h,off_p,off_b" ] ||
    fail "CSV header"
[ "$(wc -l <"$csv")" -eq 362 ] || fail "CSV should hold 361 frames"
[ "$(tail -1 "$csv" | cut -d, -f1,2)" = "360,12" ] || fail "last row: $(tail -1 "$csv")"
awk -F, 'NF != 14 { exit 1 }' "$csv" || fail "every row has 14 fields"
# The demo's motion is the one the fixture holds: byte for byte on this platform's build,
# within 1e-9 (relative, or absolute near zero) on another platform's.
fixture="$(dirname "$0")/../fixtures/cli/demo_motion.csv"
if [ "$sep" = / ]; then
    cmp -s "$csv" "$fixture" || fail "the demo's motion differs from $fixture"
else
    awk -F, 'NR == FNR { for (i = 1; i <= NF; ++i) ref[FNR, i] = $i; rows = FNR; next }
             FNR > 1 { for (i = 1; i <= NF; ++i) { d = $i - ref[FNR, i]; if (d < 0) d = -d
                       m = ref[FNR, i] < 0 ? -ref[FNR, i] : ref[FNR, i]
                       if (d > 1e-9 * (m > 1 ? m : 1)) { print "row " FNR " field " i ": " $i " vs " ref[FNR, i]; bad = 1 } } }
             END { if (FNR != rows) { print "rows: " FNR " vs " rows; bad = 1 }; exit bad }' \
        "$fixture" "$csv" || fail "the demo's motion differs from $fixture by more than 1e-9"
fi
ls "$scratch/demo" | grep -qvE '^(motion.csv|scene.json|baked.json|Camera.chan|shot.gltf|shot.bin|plot.png|plot.svg)$' &&
    fail "temporary files left behind: $(ls "$scratch/demo")"

# The demo's files are written together or not at all: when scene.json cannot be
# replaced (a folder holds its name), no new motion.csv appears either.
mkdir -p "$scratch/half/scene.json"
set +e
out="$("$tavencam" demo --out "$scratch/half" 2>&1)"
[ $? -eq 1 ] || fail "a demo that cannot write scene.json should fail"
set -e
grep -qF "scene.json: cannot replace the file" <<<"$out" || fail "half demo message: $out"
[ "$(ls -A "$scratch/half")" = "scene.json" ] || fail "a failed demo left: $(ls -A "$scratch/half")"

# The module named by the environment is used when --module is absent.
set +e
out="$(TAVENCAM_MODULE="$not_a_module" "$tavencam" demo --out "$scratch/env" 2>&1)"
[ $? -eq 1 ] || fail "TAVENCAM_MODULE is ignored"
set -e
grep -q "$not_a_module" <<<"$out" || fail "TAVENCAM_MODULE message: $out"
# Baking the demo's scene file gives the demo's motion again, byte for byte.
out="$("$tavencam" bake "$scratch/demo/scene.json" --out "$scratch/render" --format csv)"
grep -qF "$scratch/render${sep}motion.csv" <<<"$out" || fail "bake does not say where it wrote: $out"
cmp -s "$scratch/render/motion.csv" "$csv" || fail "the baked scene differs from the demo's motion"

# Several items with the modifier: one file each, named after the item and made safe.
cat >"$scratch/two.json" <<'EOF'
{
  "format": "tavencam-scene",
  "version": 1,
  "frame_rate": 24.0,
  "frame_range": [2, 12],
  "items": [
    {"name": "Crate", "type": "object"},
    {"name": "Cam A/1", "type": "camera", "position": {"z": [[0.0, 0.0], [0.5, 2.0]]},
     "modifiers": [{"server": "Tavencam_v2", "blocks": []}]},
    {"name": "Cam A:1", "type": "camera", "modifiers": [{"server": "Tavencam_v2", "blocks": []}]}
  ]
}
EOF
"$tavencam" bake "$scratch/two.json" --out "$scratch/two" --format csv >/dev/null
[ "$(ls "$scratch/two" | tr '\n' ' ')" = "motion_Cam_A_1.csv motion_Cam_A_1_2.csv " ] ||
    fail "files for two items: $(ls "$scratch/two")"
for f in "$scratch"/two/*.csv; do
    [ "$(wc -l <"$f")" -eq 12 ] || fail "$f should hold frames 2 to 12"
    [ "$(sed -n 2p "$f" | cut -d, -f1)" = "2" ] || fail "$f should start at frame 2"
done

# A malformed, cut or missing scene is refused by name, place and problem, and writes
# nothing.
sed 's/"frame_rate": 24.0,/"frame_rate": "fast",/' "$scratch/two.json" >"$scratch/bad.json"
printf '{"format": ' >"$scratch/cut.json"
set +e
out="$("$tavencam" bake "$scratch/bad.json" --out "$scratch/refused" 2>&1)"
[ $? -eq 1 ] || fail "a malformed scene should fail"
grep -qF "$scratch/bad.json: at /frame_rate: expected a number" <<<"$out" ||
    fail "malformed scene message: $out"
out="$("$tavencam" bake "$scratch/cut.json" --out "$scratch/refused" 2>&1)"
[ $? -eq 1 ] || fail "a cut scene should fail"
grep -qF "$scratch/cut.json: line 1, column" <<<"$out" || fail "cut scene message: $out"
out="$("$tavencam" bake "$scratch/missing.json" --out "$scratch/refused" 2>&1)"
[ $? -eq 1 ] || fail "a missing scene should fail"
grep -qF "$scratch/missing.json: cannot open" <<<"$out" || fail "missing scene message: $out"
out="$("$tavencam" bake --out "$scratch/refused" 2>&1)"
[ $? -eq 2 ] || fail "bake without an input is a usage error"
set -e
[ ! -e "$scratch/refused" ] || fail "a refused bake left output behind"

# The panel driven from the command line: a value, the built-in "Walk" preset by its
# shared label, and "Save" with its name answered in advance.
if "$tavencam" panel --help | grep -q -- "--press"; then
    content="$scratch/content"
    mkdir -p "$content"
    out="$("$tavencam" panel --content "$content" --set "Shake Amount=2" --choose "Preset=Walk" \
        --press Save --answer MyShot --text 2>&1 </dev/null)"
    preset="$content/TavencamPresets/MyShot.txt"
    [ -f "$preset" ] || fail "panel Save wrote no preset: $out"
    grep -qx "shake_amount 0.800000" "$preset" || fail "the saved preset is not Walk's: $(head -4 "$preset")"
    grep -q "info: Preset saved. MyShot" <<<"$out" || fail "panel Save message: $out"
    grep -q 'Preset (0x8501) = "MyShot" (entry 0 of 1)' <<<"$out" || fail "user preset popup: $out"
    set +e
    out="$("$tavencam" panel --content "$content" --choose "Preset=Nowhere" 2>&1)"
    [ $? -eq 2 ] || fail "an entry no popup has is a usage error (2)"
    set -e
    grep -q '"Preset" names 2 controls' <<<"$out" || fail "shared label message: $out"

    # A pressed button whose action fails fails the command: a name Save refuses, a
    # preset folder that is a file, Rename with no preset selected.
    blocked="$scratch/blocked"
    mkdir -p "$blocked"
    : >"$blocked/TavencamPresets"
    while IFS='|' read -r dir steps expected; do
        set +e
        # shellcheck disable=SC2086 # the steps are several words
        out="$("$tavencam" panel --content "$dir" $steps 2>&1 </dev/null)"
        status=$?
        set -e
        [ $status -eq 1 ] || fail "a failed button step exited $status: $steps: $out"
        grep -qF "tavencam panel: $expected" <<<"$out" || fail "failed step message: $out"
    done <<EOS
$content|--press Save --answer a\\b|pressing Save failed: Failed to save preset.
$blocked|--press Save --answer Fine|pressing Save failed: Failed to save preset.
$blocked|--press Rename --answer Other|pressing Rename failed: No preset selected.
EOS
    [ "$(ls "$content/TavencamPresets")" = "MyShot.txt" ] || fail "a refused Save wrote a preset"
fi

echo "tavencam command: all checks passed"
