#!/usr/bin/env bash
# `tavencam bake` with moves from other tools and the outputs that go back to them: the
# frame rate a .chan does not hold, --name, --format glb, --chan-order, a still glTF
# camera, and a table of bad input that must each give one clear message, status 1 and no
# file: an output that would overwrite an input (by identity, a hard link and a glTF
# buffer included), two animations moving one node without --animation, an --animation
# that is not in the file, a CUBICSPLINE sampler whose sizes do not fit its keys, a lens
# that is not finite and positive.
# Arguments: the tavencam binary, a scratch directory, the fixtures folder.
set -uo pipefail
tavencam="$1"
scratch="$2"
fixtures="$3"
rm -rf "$scratch"
mkdir -p "$scratch"
fail() { echo "FAIL: $*" >&2; exit 1; }

# refused STATUS TEXT DIR COMMAND...: the command fails with STATUS, says TEXT on standard
# error in one line (and, for a refused command line, where --help is) and leaves DIR as
# it was (its listing and contents).
refused() {
    local status="$1" text="$2" dir="$3"
    shift 3
    local before after err
    before="$(cd "$dir" 2>/dev/null && find . -type f | LC_ALL=C sort | xargs -r sha256sum)"
    err="$("$@" 2>&1 >/dev/null)"
    local got=$?
    [ "$got" -eq "$status" ] || fail "$*: status $got, not $status: $err"
    grep -qF -- "$text" <<<"$err" || fail "$*: the message does not say '$text': $err"
    # A refused command line adds a line on --help.
    [ "$(grep -vc -- "--help" <<<"$err")" -eq 1 ] || fail "$*: more than one line: $err"
    after="$(cd "$dir" 2>/dev/null && find . -type f | LC_ALL=C sort | xargs -r sha256sum)"
    [ "$before" = "$after" ] || fail "$*: the folder changed:
$before
---
$after"
}

ex="$fixtures/exchange"
blender="$fixtures/blender"

# --- a .chan's frame rate ----------------------------------------------------------------
out="$("$tavencam" bake "$ex/camera.chan" --format chan --out "$scratch/chan30")" ||
    fail ".chan without --fps: $out"
grep -qF "at 30 fps (a .chan holds no frame rate: --fps sets it)" <<<"$out" ||
    fail "the report does not say which frame rate was taken: $out"
out="$("$tavencam" bake "$ex/camera.chan" --fps 24 --format chan --out "$scratch/chan24")" ||
    fail ".chan with --fps: $out"
grep -qF "at 24 fps" <<<"$out" && ! grep -q "holds no frame rate" <<<"$out" ||
    fail "--fps 24 is what was given: $out"

# --- --name, glb, --chan-order -------------------------------------------------------------
"$tavencam" bake "$blender/euler_merged.glb" --set Mix=0 --format csv,chan,gltf,glb \
    --name take2 --out "$scratch/named" >/dev/null || fail "bake with --name"
[ "$(cd "$scratch/named" && ls | tr '\n' ' ')" = "take2.bin take2.chan take2.csv take2.glb take2.gltf " ] ||
    fail "--name take2 names every file: $(ls "$scratch/named")"
[ "$(head -c 4 "$scratch/named/take2.glb")" = glTF ] || fail "take2.glb is not a .glb"
# The .glb reads back as the same move as the .gltf.
"$tavencam" bake "$scratch/named/take2.glb" --set Mix=0 --format csv --out "$scratch/from_glb" \
    >/dev/null || fail "the .glb does not read back"
"$tavencam" bake "$scratch/named/take2.gltf" --set Mix=0 --format csv --out "$scratch/from_gltf" \
    >/dev/null || fail "the .gltf does not read back"
cmp -s "$scratch/from_glb/motion.csv" "$scratch/from_gltf/motion.csv" ||
    fail "the .glb and the .gltf hold different moves"
# Blender's XYZ .chan read in XYZ and written in XYZ gives its own angles back (to the six
# decimals Blender wrote); read as ZXY it is another move.
"$tavencam" bake "$blender/euler_xyz.chan" --fps 24 --chan-order XYZ --set Mix=0 \
    --format chan --out "$scratch/xyz" >/dev/null || fail "--chan-order XYZ"
python3 - "$blender/euler_xyz.chan" "$scratch/xyz/euler_xyz.chan" <<'PY' || fail "XYZ in, XYZ out differ"
import sys
a = [list(map(float, l.split())) for l in open(sys.argv[1])]
b = [list(map(float, l.split())) for l in open(sys.argv[2])]
assert len(a) == len(b) == 120, (len(a), len(b))
worst = max(abs(x - y) for la, lb in zip(a, b) for x, y in zip(la, lb))
assert worst < 2e-6, worst
PY
refused 2 "--chan-order takes XYZ, XZY, YXZ, YZX, ZXY or ZYX" "$scratch" \
    "$tavencam" bake "$ex/camera.chan" --chan-order XYX --out "$scratch/bad_order"
refused 2 "--name takes a file name without a folder" "$scratch" \
    "$tavencam" bake "$ex/camera.chan" --name ../up --out "$scratch/bad_name"

# --- a still camera --------------------------------------------------------------------------
refused 1 "no animation moves \"Shot camera\" or its parents, so the file gives no frames; give them with --frames A-B" \
    "$scratch" "$tavencam" bake "$ex/bad_no_animation.gltf" --out "$scratch/still"
out="$("$tavencam" bake "$ex/bad_no_animation.gltf" --frames 0-10 --format csv --out "$scratch/still")" ||
    fail "a still camera with --frames: $out"
[ "$(wc -l <"$scratch/still/motion.csv")" -eq 12 ] || fail "a still camera: 11 frames"

# --- bad input: one message, status 1, nothing written ---------------------------------------
# Outputs that would overwrite an input: the .chan itself, in its own folder, as a run
# there without --out would; a hard link to it under another name; a glTF's buffer.
mkdir -p "$scratch/own"
cp "$ex/camera.chan" "$scratch/own/tracked.chan"
refused 1 "tracked.chan would overwrite" "$scratch/own" \
    bash -c "cd '$scratch/own' && '$tavencam' bake tracked.chan --format chan --out ."
ln "$scratch/own/tracked.chan" "$scratch/own/linked.chan"
refused 1 "linked.chan would overwrite $scratch/own/tracked.chan" "$scratch/own" \
    "$tavencam" bake "$scratch/own/tracked.chan" --format csv,chan --name linked \
    --out "$scratch/own"
cmp -s "$ex/camera.chan" "$scratch/own/tracked.chan" || fail "the input changed"
mkdir -p "$scratch/rig"
cp "$ex/camera_rig.bin" "$scratch/rig/"
cp "$ex/camera_rig.gltf" "$scratch/rig/layout.gltf" # names camera_rig.bin
refused 1 "camera_rig.bin would overwrite $scratch/rig/camera_rig.bin, which the bake reads" "$scratch/rig" \
    "$tavencam" bake "$scratch/rig/layout.gltf" --format gltf --name camera_rig \
    --out "$scratch/rig/."

# Two animations moving the camera: refused without --animation, an unknown one refused,
# either one chosen bakes.
python3 - "$scratch/two.gltf" <<'PY'
import base64, json, struct, sys
data = struct.pack("<2f6f6f", 0, 1, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 2, 0)
doc = {
    "asset": {"version": "2.0"},
    "nodes": [{"name": "Cam", "camera": 0}],
    "cameras": [{"type": "perspective", "perspective": {"yfov": 0.6, "znear": 0.1}}],
    "buffers": [{"byteLength": len(data),
                 "uri": "data:application/octet-stream;base64," + base64.b64encode(data).decode()}],
    "bufferViews": [{"buffer": 0, "byteOffset": 0, "byteLength": 8},
                    {"buffer": 0, "byteOffset": 8, "byteLength": 24},
                    {"buffer": 0, "byteOffset": 32, "byteLength": 24}],
    "accessors": [{"bufferView": 0, "componentType": 5126, "count": 2, "type": "SCALAR"},
                  {"bufferView": 1, "componentType": 5126, "count": 2, "type": "VEC3"},
                  {"bufferView": 2, "componentType": 5126, "count": 2, "type": "VEC3"}],
    "animations": [
        {"name": "Dolly", "channels": [{"sampler": 0, "target": {"node": 0, "path": "translation"}}],
         "samplers": [{"input": 0, "output": 1}]},
        {"name": "Crane", "channels": [{"sampler": 0, "target": {"node": 0, "path": "translation"}}],
         "samplers": [{"input": 0, "output": 2}]}],
}
json.dump(doc, open(sys.argv[1], "w"))
PY
refused 1 "two.gltf: nodes[0] ('Cam'): its translation is moved by several animations, 'Dolly' and 'Crane': choose one with --animation NAME" \
    "$scratch" "$tavencam" bake "$scratch/two.gltf" --fps 24 --out "$scratch/two"
refused 1 "two.gltf: animations: no animation is named 'Jib' (the animations are 'Dolly', 'Crane')" \
    "$scratch" "$tavencam" bake "$scratch/two.gltf" --fps 24 --animation Jib --out "$scratch/two"
"$tavencam" bake "$scratch/two.gltf" --fps 24 --animation Crane --set Mix=0 --format csv \
    --out "$scratch/crane" >/dev/null || fail "--animation Crane"
tail -1 "$scratch/crane/motion.csv" | grep -q "^24,1,0,2,0," || fail "--animation Crane: $(tail -1 "$scratch/crane/motion.csv")"

# A CUBICSPLINE sampler whose output does not hold three values a key.
refused 1 "bad_cubicspline.gltf: animations[0].samplers[0]: a CUBICSPLINE sampler holds an in-tangent, a value and an out-tangent for each key" \
    "$scratch" "$tavencam" bake "$ex/bad_cubicspline.gltf" --out "$scratch/cubic"

# A lens that is not finite and positive, in the scene file.
"$tavencam" demo --out "$scratch/demo" >/dev/null || fail "the demo does not run"
sed 's/"near": 0.01/"near": -1/' "$scratch/demo/scene.json" >"$scratch/bad_lens.json"
refused 1 "bad_lens.json: at /items/4/lens/near: a lens entry must be a finite positive number, not -1" \
    "$scratch" "$tavencam" bake "$scratch/bad_lens.json" --out "$scratch/lens"
exit 0
