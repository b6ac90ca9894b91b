#!/usr/bin/env bash
# The `tavencam` command: help, usage errors, the demo's output and its refusal of a
# module file that is not a module (which must leave no output behind).
# Arguments: the tavencam binary, a scratch directory, a text file that is not a module.
set -euo pipefail
tavencam="$1"
scratch="$2"
not_a_module="$3"
rm -rf "$scratch"
mkdir -p "$scratch"
fail() { echo "FAIL: $*" >&2; exit 1; }

"$tavencam" --help | grep -q "demo" || fail "--help does not list demo"
"$tavencam" demo --help | grep -q -- "--out DIR" || fail "demo --help does not show --out"

set +e
"$tavencam" >/dev/null 2>&1; [ $? -eq 2 ] || fail "no command should be a usage error"
out="$("$tavencam" frobnicate 2>&1)"; [ $? -eq 2 ] || fail "unknown command exit status"
set -e
echo "$out" | grep -q "unknown command 'frobnicate'" || fail "unknown command message: $out"
set +e
out="$("$tavencam" demo --speed 3 2>&1)"; [ $? -eq 2 ] || fail "unknown option exit status"
echo "$out" | grep -q "unknown option '--speed'" || fail "unknown option message: $out"
out="$("$tavencam" demo --out 2>&1)"; [ $? -eq 2 ] || fail "missing value exit status"
echo "$out" | grep -q "needs a value" || fail "missing value message: $out"

out="$("$tavencam" demo --out "$scratch/bad" --module "$not_a_module" 2>&1)"
[ $? -eq 1 ] || fail "a text file as module should fail"
set -e
echo "$out" | grep -q "$not_a_module: not a loadable module" || fail "module refusal: $out"
[ ! -e "$scratch/bad" ] || fail "a refused demo left output behind"

out="$("$tavencam" demo --out "$scratch/demo")"
echo "$out" | grep -q "$scratch/demo/motion.csv" || fail "demo does not say where it wrote: $out"
csv="$scratch/demo/motion.csv"
[ "$(head -1 "$csv")" = "frame,time,pos_x,pos_y,pos_z,rot_h,rot_p,rot_b,off_x,off_y,off_z,off_h,off_p,off_b" ] ||
    fail "CSV header"
[ "$(wc -l <"$csv")" -eq 362 ] || fail "CSV should hold 361 frames"
[ "$(tail -1 "$csv" | cut -d, -f1,2)" = "360,12" ] || fail "last row: $(tail -1 "$csv")"
awk -F, 'NF != 14 { exit 1 }' "$csv" || fail "every row has 14 fields"
ls "$scratch/demo" | grep -qvE '^(motion.csv|scene.json)$' && fail "temporary files left behind"

# The module named by the environment is used when --module is absent.
set +e
out="$(TAVENCAM_MODULE="$not_a_module" "$tavencam" demo --out "$scratch/env" 2>&1)"
[ $? -eq 1 ] || fail "TAVENCAM_MODULE is ignored"
set -e
echo "$out" | grep -q "$not_a_module" || fail "TAVENCAM_MODULE message: $out"
echo "tavencam command: all checks passed"
