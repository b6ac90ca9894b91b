#!/usr/bin/env bash
# The scene file's JSON Schema (docs/scene.schema.json) against the files: the schema is
# itself valid, the test scenes, the demo's scene and a baked scene pass it, and a table
# of broken scenes fails it at the place that is broken; where the host's reader refuses
# such a file too, the command must refuse it with status 1.
# Validated by python3-jsonschema (Debian).
# Arguments: the tavencam binary, a scratch directory, the schema, the scenes folder of
# the fixtures.
set -uo pipefail
tavencam="$1"
scratch="$2"
schema="$3"
fixtures="$4"
rm -rf "$scratch"
mkdir -p "$scratch"
fail() { echo "FAIL: $*" >&2; exit 1; }

python3 -c 'import jsonschema' 2>/dev/null ||
    fail "python3 cannot import jsonschema: install the Debian package python3-jsonschema"

"$tavencam" demo --out "$scratch/demo" >/dev/null || fail "the demo does not run"
"$tavencam" bake "$scratch/demo/scene.json" --format scene --out "$scratch/baked" >/dev/null ||
    fail "the demo's scene does not bake"

# validate.py SCHEMA FILE...: checks the schema, then prints one line per file: "ok" or
# the first fault as "bad JSON-POINTER".
cat >"$scratch/validate.py" <<'EOF'
import json, sys
import jsonschema
with open(sys.argv[1]) as f:
    schema = json.load(f)
jsonschema.Draft202012Validator.check_schema(schema)
validator = jsonschema.Draft202012Validator(schema)
for path in sys.argv[2:]:
    with open(path) as f:
        doc = json.load(f)
    errors = sorted(validator.iter_errors(doc), key=lambda e: len(e.absolute_path))
    if not errors:
        print("ok")
    else:
        print("bad /" + "/".join(str(p) for p in errors[-1].absolute_path))
EOF
validate() { python3 "$scratch/validate.py" "$schema" "$@"; }

# --- files that must pass ----------------------------------------------------------------
good=("$fixtures"/*.json "$scratch/demo/scene.json" "$scratch/baked/baked.json")
verdicts="$(validate "${good[@]}")" || fail "the schema is not a valid JSON Schema: $verdicts"
i=0
while read -r verdict; do
    [ "$verdict" = ok ] || fail "${good[$i]} fails the schema: $verdict"
    i=$((i + 1))
done <<<"$verdicts"
[ "$i" -eq "${#good[@]}" ] || fail "one verdict per file: $verdicts"

# --- broken scenes -----------------------------------------------------------------------
# Each case: a name, the place the schema must name (a prefix of the fault's path), whether
# the host's reader refuses the file too (yes/no), and a Python statement changing `s`, the
# demo's scene ("m" is its camera's Tavencam blocks).
cases=(
    "format|/format|yes|s['format'] = 'other-scene'"
    "version|/version|yes|s['version'] = 2"
    "frame rate|/frame_rate|yes|s['frame_rate'] = 0"
    "range pair|/frame_range|yes|s['frame_range'] = [0]"
    "unknown entry|/|yes|s['comment'] = 'x'"
    "item type|/items/0/type|yes|s['items'][0]['type'] = 'bone'"
    "negative parent|/items/0/parent|yes|s['items'][0]['parent'] = -1"
    "key triple|/items/4/position/x/0|yes|s['items'][4]['position']['x'] = [[0, 1, 2]]"
    "key time text|/items/4/position/x/0/0|yes|s['items'][4]['position']['x'] = [['inf', 1]]"
    "short tag|/items/4/modifiers/0/blocks/0/tag|yes|m[0]['tag'] = 'TC3'"
    "empty numbers|/items/4/modifiers/0/blocks/1/data/0|yes|m[1]['data'] = [[]]"
    "leaf flag|/items/4/modifiers/0/blocks/1/leaf|yes|m[1]['leaf'] = 2"
    "extra main value|/items/4/modifiers/0/blocks/1/data/0|no|m[1]['data'][0].append(0.0)"
    "text for a value|/items/4/modifiers/0/blocks/1/data/0/0|no|m[1]['data'][0][0] = 'lots'"
    "target not text|/items/4/modifiers/0/blocks|no|m.insert(10, {'tag': 'TC3T', 'data': [[1.0]]})"
    "channel header|/items/4/modifiers/0/blocks|no|m[-1]['data'][0] = 'TCVP 1 1.2.4 0 0 0'"
)
for case in "${cases[@]}"; do
    IFS='|' read -r name place refused change <<<"$case"
    file="$scratch/broken-${name// /_}.json"
    python3 - "$scratch/demo/scene.json" "$file" "$change" <<'EOF' || fail "case $name: cannot be made"
import json, sys
with open(sys.argv[1]) as f:
    s = json.load(f)
m = next(i for i in s["items"] if i.get("modifiers"))["modifiers"][0]["blocks"]
assert s["items"][4].get("modifiers"), "the demo's camera is item 4"
exec(sys.argv[3])
with open(sys.argv[2], "w") as f:
    json.dump(s, f)
EOF
    verdict="$(validate "$file")" || fail "case $name: the validator failed: $verdict"
    case "$verdict" in
    "bad $place"*) ;;
    *) fail "case $name: the schema should refuse it at $place, says: $verdict" ;;
    esac
    if [ "$refused" = yes ]; then
        out="$("$tavencam" bake "$file" --format csv --out "$scratch/out-${name// /_}" 2>&1)"
        status=$?
        [ "$status" -eq 1 ] || fail "case $name: the command should refuse it (1), got $status: $out"
        [ -e "$scratch/out-${name// /_}/motion.csv" ] && fail "case $name: a refused scene wrote"
    fi
done
echo "all checks passed"
