#!/usr/bin/env bash
# What a script gets from the command: a control keyed from the command line (--key) moves
# the motion as keys do and joins across farm chunks; a setting without a panel control is
# set through its channel; --report holds the bake's outputs with their sizes and SHA-256;
# a preset file's lines the module would not read as written are reported by line, and
# --strict refuses them; `info` tells an input's frames without baking; --frames N bakes
# one frame.
# Arguments: the tavencam binary, a scratch directory, the exchange fixtures' folder.
set -uo pipefail
tavencam="$1"
scratch="$2"
exchange="$3"
rm -rf "$scratch"
mkdir -p "$scratch"
fail() { echo "FAIL: $*" >&2; exit 1; }

"$tavencam" demo --out "$scratch/demo" >/dev/null || fail "the demo does not run"
scene="$scratch/demo/scene.json"
bake() { "$tavencam" bake "$scene" --format csv "$@"; }

# --- keys --------------------------------------------------------------------------------
ramp="Shake Amount=0@0,2@180,0.5@360"
bake --out "$scratch/plain" >/dev/null || fail "plain bake"
bake --key "$ramp" --out "$scratch/ramp" >/dev/null || fail "bake --key"
cmp -s "$scratch/plain/motion.csv" "$scratch/ramp/motion.csv" && fail "--key changed nothing"
# A ramp keyed flat at 0 is the same as the value 0 typed in.
bake --key "ShakeAmount=0@0,0@360" --out "$scratch/flat" >/dev/null || fail "bake --key flat"
bake --set shake_amount=0 --out "$scratch/zero" >/dev/null || fail "bake --set 0"
cmp -s "$scratch/flat/motion.csv" "$scratch/zero/motion.csv" ||
    fail "keys at 0 should bake as the value 0"
# Keys flat at the default bake as the default does.
bake --key "0x8100=1@0,1@360" --out "$scratch/one" >/dev/null || fail "bake --key at the default"
cmp -s "$scratch/one/motion.csv" "$scratch/plain/motion.csv" ||
    fail "keys at the default value should bake as the default"
# --frames N: one frame, as the whole keyed bake has it there.
bake --key "$ramp" --frames 200 --out "$scratch/f200" >/dev/null || fail "--frames 200"
[ "$(wc -l <"$scratch/f200/motion.csv")" -eq 2 ] || fail "--frames N bakes one frame"
[ "$(tail -n 1 "$scratch/f200/motion.csv")" = "$(grep '^200,' "$scratch/ramp/motion.csv")" ] ||
    fail "--frames 200 differs from frame 200 of the whole bake"
# Farm chunks of the keyed bake join into the whole.
bake --key "$ramp" --frames 0-149 --out "$scratch/c1" >/dev/null || fail "chunk 1"
bake --key "$ramp" --frames 150-360 --out "$scratch/c2" >/dev/null || fail "chunk 2"
{ cat "$scratch/c1/motion.csv"; tail -n +2 "$scratch/c2/motion.csv"; } |
    cmp -s - "$scratch/ramp/motion.csv" || fail "keyed chunks do not join into the whole bake"
# A per-axis influence through its channel: X at 0 keeps the keyed X.
bake --set InfluencePosX=0 --out "$scratch/nox" >/dev/null || fail "--set InfluencePosX"
python3 - "$scratch/nox/motion.csv" <<'EOF' || fail "an influence of 0 should leave no X offset"
import csv, sys
rows = list(csv.DictReader(open(sys.argv[1])))
assert rows and all(float(r["off_x"]) == 0.0 for r in rows), "off_x moves"
assert any(float(r["off_y"]) != 0.0 for r in rows), "off_y should move"
EOF

# --- the report --------------------------------------------------------------------------
out="$("$tavencam" bake "$scene" --key "$ramp" --set "Seed=7" --out "$scratch/rep" \
    --report "$scratch/rep.json")" || fail "bake --report: $out"
grep -qF "Wrote $scratch/rep.json: the report of this bake" <<<"$out" || fail "report line: $out"
python3 - "$scratch/rep.json" "$scratch/rep" "$scene" <<'EOF' || fail "the report does not hold the bake"
import hashlib, json, os, sys
r = json.load(open(sys.argv[1]))
out = sys.argv[2]
assert r["input"] == sys.argv[3] and r["items"] == ["Camera"], r["items"]
assert r["frame_range"] == [0, 360] and r["frames"] == 361 and r["frame_rate"] == 30.0, r
assert r["settings"]["Camera"]["shake_seed"] == 7, r["settings"]["Camera"]["shake_seed"]
assert r["settings"]["Camera"]["shake_amount keyed"] is True
assert any("keyed ShakeAmount: 3 keys" in a for a in r["applied"]), r["applied"]
files = sorted(os.listdir(out))
assert sorted(os.path.basename(o["path"]) for o in r["outputs"]) == files, (files, r["outputs"])
for o in r["outputs"]:
    data = open(o["path"], "rb").read()
    assert o["bytes"] == len(data) and o["sha256"] == hashlib.sha256(data).hexdigest(), o["path"]
assert r["seconds"] > 0 and isinstance(r["warnings"], list)
EOF

# --- preset files read through the command ---------------------------------------------------
printf 'shake_amount lots\nShake_Amount 2\nshake_freq 2,5\nmaster_mix 1\n' >"$scratch/hand.txt"
out="$(bake --preset-file "$scratch/hand.txt" --out "$scratch/hand" 2>&1)" ||
    fail "a preset with lines the module skips still bakes: $out"
for expected in "hand.txt line 1: \"shake_amount lots\": \"lots\" is not a number" \
    "hand.txt line 2: \"Shake_Amount 2\": no setting has the key \"Shake_Amount\" (keys are exact, in lower case: \"shake_amount\")" \
    "hand.txt line 3: \"shake_freq 2,5\": \"2,5\" reads as 2 (the decimal separator is a point)"; do
    grep -qF "warning: $scratch/$expected" <<<"$out" || fail "preset warning '$expected' in: $out"
done
grep -q "line 4" <<<"$out" && fail "a good line is reported: $out"
out="$(bake --preset-file "$scratch/hand.txt" --strict --out "$scratch/strict" 2>&1)"
[ $? -eq 1 ] || fail "--strict should refuse the preset file (1): $out"
grep -qF "hand.txt: 3 line(s) the module would not read as written (--strict)" <<<"$out" ||
    fail "--strict message: $out"
[ -e "$scratch/strict" ] && fail "a refused bake wrote files"

# --- info --------------------------------------------------------------------------------
out="$("$tavencam" info "$scene")" || fail "info: $out"
grep -qx "frames 0 to 360 (361 frames at 30 fps, 12.0333 s)" <<<"$out" || fail "info frames: $out"
grep -qx '  camera "Camera", [0-9]* keys, modifier Tavencam_v2' <<<"$out" || fail "info items: $out"
grep -qx 'cameras "Camera"' <<<"$out" || fail "info cameras: $out"
grep -qx 'lens: not given by the input' <<<"$out" || fail "a scene file stores no lens: $out"
out="$("$tavencam" info "$exchange/camera.chan")" || fail "info .chan: $out"
grep -qx 'lens: vertical field of view 38.5 to 40 degrees' <<<"$out" || fail "info .chan lens: $out"
out="$("$tavencam" info "$exchange/camera_rig.glb" --json)" || fail "info .glb: $out"
python3 -c 'import json,sys; d=json.loads(sys.argv[1]); f=d["vertical_fov_deg"]; assert f["min"] == f["max"] and abs(f["min"] - 28.6479) < 1e-4, f' "$out" ||
    fail "info .glb lens: $out"
out="$("$tavencam" info "$scratch/ramp/motion.csv" 2>&1)"
[ $? -eq 1 ] || fail "info of a file it cannot read should fail (1): $out"
"$tavencam" info "$scene" --json | python3 -c '
import json, sys
d = json.load(sys.stdin)
assert d["frame_range"] == [0, 360] and d["frames"] == 361 and d["frame_rate"] == 30.0, d
assert d["cameras"] == ["Camera"] and len(d["items"]) == 5, d
' || fail "info --json"

# --- the version ------------------------------------------------------------------------
out="$("$tavencam" --version)" || fail "--version: $out"
grep -qx 'tavencam [0-9.]*' <<<"$out" && grep -q '^commit ' <<<"$out" &&
    grep -q '^server Tavencam_v2 ' <<<"$out" || fail "--version: $out"
echo "all checks passed"
