#!/usr/bin/env bash
# `tavencam controls` and the names and values the command takes for the module's
# controls: the list (text and JSON) holds every setting with its names, unit, range and
# default, and an input's values; each way of naming a control reaches the same control;
# a shared label, an unknown name and every value a control's rule refuses are usage
# errors (2) naming the control, the value and the rule, and change nothing.
# Arguments: the tavencam binary, a scratch directory, the scenes folder of the fixtures.
set -uo pipefail
tavencam="$1"
scratch="$2"
scenes="$3"
rm -rf "$scratch"
mkdir -p "$scratch"
cd "$scratch" || exit 1
fail() { echo "FAIL: $*" >&2; exit 1; }

# --- the list ------------------------------------------------------------------------------
list="$("$tavencam" controls)" || fail "controls: $list"
"$tavencam" controls --json >controls.json || fail "controls --json"
# The keys of a preset file the module saves: the list must name each of them.
"$tavencam" panel --content "$scratch" --press Save --answer Every >/dev/null 2>&1 ||
    fail "the panel does not save a preset"
python3 - controls.json "$scratch/TavencamPresets/Every.txt" <<'EOF' || fail "controls --json does not hold what it should"
import json, sys
doc = json.load(open(sys.argv[1]))
by_key = {c["preset_key"]: c for c in doc["controls"] if c["preset_key"]}
def check(cond, what):
    if not cond:
        sys.exit("controls --json: " + what)
check("value" not in doc["controls"][0], "no input, no values")
c = by_key["shake_amount"]
check((c["label"], c["tab"], c["id"], c["channel"], c["unit"], c["range"], c["default"]) ==
      ("Shake Amount", "Motion", "0x8100", "ShakeAmount", "factor", {"min": 0, "max": 10}, 1.0),
      "Shake Amount: %r" % c)
check(by_key["always_micro"]["name"] == "always_micro" and by_key["always_micro"]["id"] == "0x8205",
      "the At Rest beside Micro Jitter is named by its key")
check(by_key["shake_seed"]["kind"] == "whole number" and by_key["shake_seed"]["range"] == {"min": 0, "max": 9999},
      "Seed")
for axis in ["pos_x", "pos_y", "pos_z", "rot_h", "rot_p", "rot_b"]:
    i = by_key["infl_" + axis]
    check(i["id"] is None and i["channel"].startswith("Influence") and "preset file" in i["where"],
          "influence %s lives in the preset file and its channel: %r" % (axis, i))
check(by_key["phys_rot_curve"]["kind"] == "curve", "the curves are listed")
edits = [c for c in doc["controls"] if c["label"] == "Edit..."]
check(sorted(c["name"] for c in edits) == ["0x8707", "0x8709"], "the Edit... buttons by identifier")
saved = set()
for line in open(sys.argv[2]):
    key = line.split()[0]
    saved.add(key[:-len("_count")] if key.endswith("_count") else key[:-len("_pt")] if key.endswith("_pt") else key)
check(saved == set(by_key), "the keys of a saved preset and the list differ: %r" % (saved ^ set(by_key)))
EOF
[ "$(grep -c '^  [^ ]' <<<"$list")" -eq "$(python3 -c 'import json,sys; print(len(json.load(open(sys.argv[1]))["controls"]))' controls.json)" ] ||
    fail "the text lists as many controls as the JSON"
grep -q '^  Shake Amount  0x8100  (key shake_amount, channel ShakeAmount)  number 0 to 10, factor; default 1.000$' <<<"$list" ||
    fail "the text line of Shake Amount: $(grep 'Shake Amount' <<<"$list")"

# With an input: its stored values (the fixture stores shake_amount 1.25 and seed 7).
out="$("$tavencam" controls "$scenes/scene_blocks_v2.json" --json)" || fail "controls INPUT: $out"
python3 -c '
import json, sys
doc = json.loads(sys.argv[1])
v = {c["preset_key"]: c.get("value") for c in doc["controls"] if c["preset_key"]}
assert doc["item"] == "Camera", doc["item"]
assert v["shake_amount"] == 1.25 and v["shake_seed"] == 7 and v["infl_pos_x"] == 1.0, v
' "$out" || fail "controls INPUT shows the input's values"

out="$("$tavencam" controls "$scenes/scene_blocks_v2.json" --item Camra 2>&1)"
[ $? -eq 2 ] && grep -qF -- '--item: no item "Camra"; nearest: "Camera"' <<<"$out" ||
    fail "an unknown --item is a usage error (2): $out"

# --- naming --------------------------------------------------------------------------------
for name in "Shake Amount" "Motion/Shake Amount" 0x8100 33024 shake_amount ShakeAmount; do
    out="$("$tavencam" panel --set "$name=2.5" 2>&1)" || fail "--set $name: $out"
    grep -q '^set Shake Amount = 2.500 factor (channel, not keyed) \[0 to 10\]$' <<<"$out" ||
        fail "--set $name names Shake Amount: $out"
done
out="$("$tavencam" panel --set always_gait=on 2>&1)" || fail "--set always_gait: $out"
grep -q '^set At Rest (0x8204) = on$' <<<"$out" || fail "a preset key names an At Rest switch: $out"
out="$("$tavencam" panel --set InfluenceRotB=0.25 2>&1)" || fail "--set InfluenceRotB: $out"
grep -q '^set infl_rot_b = 0.250 factor (channel InfluenceRotB)$' <<<"$out" ||
    fail "an influence is set through its channel: $out"

# --- refusals: name or value, exit 2, the message, no panel printed -----------------------
while IFS='|' read -r steps expected; do
    # shellcheck disable=SC2086 # the steps are several words
    out="$(eval "\"\$tavencam\" panel $steps" 2>&1)"
    status=$?
    [ $status -eq 2 ] || fail "$steps should be a usage error (2), exited $status: $out"
    grep -qF "$expected" <<<"$out" || fail "$steps: expected '$expected' in: $out"
    grep -q '^== Main ==' <<<"$out" && fail "$steps: a refused step printed the panel"
done <<'EOS'
--set 'At Rest=1'|"At Rest" names 4 controls; name one as "always_shake" (Motion/At Rest beside "Hand Shake", 0x8202), "always_wobble"
--set 'Motion/At Rest=1'|"always_gait" (Motion/At Rest beside "Walk Cycle", 0x8204)
--press 'Edit...'|"Edit..." names 2 controls; name one as "0x8707" (Spring/Edit... beside "Pos Curve"), "0x8709"
--set 'Shake Amout=1'|no control "Shake Amout"; nearest: "Shake Amount"
--set 'shake_amout=1'|nearest: "shake_amount"
--set 0x9999=1|the panel has no control 0x9999
--set 'Seed=-5'|"Seed" takes a whole number from 0 to 9999 (seed of the noise layers); -5 is outside the range
--set 'Seed=1.5'|"Seed" takes a whole number from 0 to 9999
--set 'Shake Amount=-1'|"Shake Amount" takes a number from 0 to 10 (factor); -1 is outside the range
--set 'Run Speed=50.5'|"Run Speed" takes a number from 0 to 50 (scene units per second); 50.5 is outside
--set 'Shake Amount=2,5'|not "2,5" (the decimal separator is a point)
--set 'Shake Amount=nan'|"Shake Amount" takes a number from 0 to 10 (factor), not "nan"
--set 'infl_pos_x=inf'|"infl_pos_x" takes a number (factor), not "inf"
--set 'Enable=2'|"Enable" is a switch: it takes on, off, 1 or 0, not "2"
--set 'About...=1'|"About..." is a button: press it
--set 'phys_pos_curve=1'|"phys_pos_curve" is a response curve
--press Enable|"Enable" is not a button
--choose 'Rig Type=Tripod'|"Rig Type"
EOS
echo "all checks passed"
