#!/usr/bin/env bash
# `tavencam bake` run as a user runs it: every output of a scene, .chan and glTF in and
# out, settings, the progress line, a failed write to standard output, and a table of bad
# input that must each give one clear message, a failing status and no file.
# Arguments: the tavencam binary, a scratch directory, and optionally the platform's path
# separator (default /).
set -uo pipefail
tavencam="$1"
scratch="$2"
sep="${3:-/}"
rm -rf "$scratch"
mkdir -p "$scratch"
fail() { echo "FAIL: $*" >&2; exit 1; }

"$tavencam" demo --out "$scratch/demo" >/dev/null || fail "the demo does not run"
scene="$scratch/demo/scene.json"

# --- every output of a scene --------------------------------------------------------------
out="$("$tavencam" bake "$scene" --out "$scratch/all" 2>"$scratch/all.err")" || fail "bake: $out"
[ -s "$scratch/all.err" ] && ! grep -q "left out plot" "$scratch/all.err" &&
    fail "bake wrote to standard error although it is not a terminal: $(cat "$scratch/all.err")"
for f in motion.csv Camera.chan shot.gltf shot.bin baked.json; do
    [ -e "$scratch/all/$f" ] || fail "no $f: $out"
done
# A build without cairo leaves the plot out and says so.
for f in plot.png plot.svg; do
    [ -e "$scratch/all/$f" ] || grep -q "left out plot.png and plot.svg" "$scratch/all.err" ||
        fail "no $f and no word why: $out"
done
for f in "$scratch"/all/*; do
    grep -qF "Wrote $scratch/all${sep}$(basename "$f"):" <<<"$out" ||
        fail "no line for $(basename "$f"): $out"
done
[ "$(echo "$out" | wc -l)" -eq "$(ls "$scratch/all" | wc -l)" ] || fail "one line per file: $out"
cmp -s "$scratch/all/motion.csv" "$scratch/demo/motion.csv" || fail "bake and demo disagree"

# The baked scene has no modifier left and bakes to nothing more.
grep -q '"modifiers"' "$scratch/all/baked.json" && fail "baked.json still holds a modifier"
out="$("$tavencam" bake "$scratch/all/baked.json" --out "$scratch/none" 2>&1)"
[ $? -eq 1 ] || fail "a scene without modifiers should not bake"
grep -q "no item carries a motion modifier" <<<"$out" || fail "message: $out"

# --- .chan and glTF in ------------------------------------------------------------------
{
    out="$("$tavencam" bake "$scratch/all/Camera.chan" --format csv,chan --out "$scratch/chan")" ||
        fail "bake of a .chan file: $out"
    [ "$(wc -l <"$scratch/chan/motion.csv")" -eq 362 ] || fail ".chan input: 361 frames"
    grep -q "361 frames at 30 fps" <<<"$out" || fail ".chan input takes 30 fps: $out"
    out="$("$tavencam" bake "$scratch/all/Camera.chan" --fps 24 --format csv --out "$scratch/chan24")" ||
        fail "bake of a .chan file at 24 fps: $out"
    grep -q "361 frames at 24 fps" <<<"$out" || fail "--fps 24: $out"
}
{
    out="$("$tavencam" bake "$scratch/all/shot.gltf" --format csv --out "$scratch/gltf")" ||
        fail "bake of a glTF file: $out"
    grep -q "361 frames at 30 fps" <<<"$out" || fail "glTF input takes its sample spacing: $out"
    out="$("$tavencam" bake "$scratch/all/shot.gltf" --item Crate --format csv --out "$scratch/crate")" ||
        fail "bake of a named glTF node: $out"
    grep -q '"Crate"' <<<"$out" || fail "--item names the glTF node: $out"
}

# --- settings ------------------------------------------------------------------------------
"$tavencam" bake "$scene" --preset Walk --set "Shake Amount=0" --format csv --out "$scratch/set" \
    >/dev/null || fail "bake with a preset and a value"
cmp -s "$scratch/set/motion.csv" "$scratch/demo/motion.csv" && fail "the settings changed nothing"
ls "$scratch" | grep -q TavencamPresets && fail "the settings left a preset folder behind"

# --- progress -----------------------------------------------------------------------------
# A long bake on a terminal shows the progress line; --quiet and a pipe show nothing.
if [ "$sep" = / ] && command -v script >/dev/null; then
    sed 's/"frame_range": \[0, 360\]/"frame_range": [0, 200000]/' "$scene" >"$scratch/long.json"
    script -qec "'$tavencam' bake '$scratch/long.json' --format csv --out '$scratch/long' >/dev/null" \
        /dev/null >"$scratch/tty.txt" </dev/null || fail "the long bake failed on a terminal"
    grep -q "baking: frame [0-9]* of 200001, 1 item, .* spent, .* left" "$scratch/tty.txt" ||
        fail "no progress line on a terminal: $(head -c 300 "$scratch/tty.txt")"
    script -qec "'$tavencam' bake '$scratch/long.json' --quiet --format csv --out '$scratch/long' >/dev/null" \
        /dev/null >"$scratch/quiet.txt" </dev/null || fail "the quiet bake failed"
    grep -q "baking" "$scratch/quiet.txt" && fail "--quiet still shows progress"
fi

# --- a failed write to standard output fails the command ------------------------------------
# The files are complete; the report of them could not be written, and the command says so.
if [ -w /dev/full ]; then
    while IFS='|' read -r what args; do
        [ -z "$what" ] && continue
        read -r -a argv <<<"$args"
        "$tavencam" "${argv[@]}" >/dev/full 2>"$scratch/full.err" && fail "$what into a full disk exits 0"
        grep -q "cannot write to standard output" "$scratch/full.err" ||
            fail "$what into a full disk: $(cat "$scratch/full.err")"
    done <<EOF
help|bake --help
a bake's report|bake $scene --format csv --out $scratch/full
the demo's report|demo --out $scratch/full-demo
EOF
fi

# --- bad input: status, message, nothing written --------------------------------------------
printf '0 0 1.6 0 0 0 0\n1 0 1.6\n' >"$scratch/short.chan"
printf '{"asset": {"version": "2.0"}, ' >"$scratch/cut.gltf"
printf 'x' >"$scratch/in.txt"
printf 'x' >"$scratch/a-file"
esc="$(printf '\033')" # a name holding an escape sequence is shown, never sent
mkdir "$scratch/earlier"
printf 'earlier\n' >"$scratch/earlier/motion.csv"
printf '{}' >"$scratch/earlier/baked.json"
# status | message | arguments (separated by |; EMPTY stands for an empty argument).
# 1: the input or the output failed; 2: the command line was wrong, also where only the
# input shows it (frames past its end, an unknown item, preset or control, a value outside
# a control's range).
while IFS='|' read -r status message args; do
    [ -z "$status" ] && continue
    IFS=$'\x1f' read -r -a argv <<<"${args//|/$'\x1f'}"
    for i in "${!argv[@]}"; do [ "${argv[$i]}" = EMPTY ] && argv[$i]=""; done
    rm -rf "$scratch/refused"
    out="$("$tavencam" bake "${argv[@]}" --out "$scratch/refused" 2>&1)"
    got=$?
    [ "$got" -eq "$status" ] || fail "bake ${argv[*]}: status $got, not $status: $out"
    grep -qF -- "$message" <<<"$out" || fail "bake ${argv[*]}: message: $out"
    [ -e "$scratch/refused" ] && fail "bake ${argv[*]}: left $(ls "$scratch/refused")"
    if [ "$(grep -c . <<<"$out")" -gt 2 ]; then fail "bake ${argv[*]}: more than one message: $out"; fi
    # Into a folder that holds an earlier bake: it stays as it was, file for file.
    cp -R "$scratch/earlier" "$scratch/refused"
    "$tavencam" bake "${argv[@]}" --out "$scratch/refused" >/dev/null 2>&1
    diff -r "$scratch/earlier" "$scratch/refused" >/dev/null ||
        fail "bake ${argv[*]}: changed an earlier bake: $(diff -rq "$scratch/earlier" "$scratch/refused")"
done <<EOF
1|in.txt: unknown kind of input (".txt")|$scratch/in.txt
1|no-such.json: cannot open (No such file or directory)|$scratch/no-such.json
2|--fps: the frame rate must be from 1 to 1000 frames per second, not 0|$scratch/short.chan|--fps|0
2|--fps: the frame rate must be from 1 to 1000 frames per second, not -24|$scratch/short.chan|--fps=-24
2|--fps: the frame rate must be from 1 to 1000 frames per second, not inf|$scratch/short.chan|--fps|inf
2|--fps: the frame rate must be from 1 to 1000 frames per second, not 0.5|$scratch/short.chan|--fps|0.5
2|--fps takes a frame rate (frames per second), not "fast"|$scratch/short.chan|--fps|fast
2|--fps is for .chan and glTF input|$scene|--fps|24
2|--frames is empty|$scene|--frames|EMPTY
2|--frames 9-3 is reversed|$scene|--frames|9-3
2|"Shake Amount" takes a number from 0 to 10 (factor); -1 is outside the range|$scene|--set|Shake Amount=-1
2|"Seed" takes a whole number from 0 to 9999 (seed of the noise layers); -5 is outside|$scene|--set|Seed=-5
2|"At Rest" names 4 controls; name one as "always_shake"|$scene|--set|At Rest=on
2|--key Shake Amount=2@x: a key is VALUE@FRAME|$scene|--key|Shake Amount=2@x
2|"Seed" is not animatable|$scene|--key|Seed=1@0
2|--frames takes A-B|$scene|--frames|12.5
2|--frames 300-400: outside the input's frames 0 to 360|$scene|--frames|300-400
2|--subframes takes a whole number of evaluations between frames, from 0 to 1000, not "-1"|$scene|--subframes|-1
2|--subframes takes a whole number|$scene|--subframes|2.5
2|--subframes takes a whole number|$scene|--subframes|1001
2|no built-in preset "Wlak"; nearest: "Walk"|$scene|--preset|Wlak
1|no-preset.txt: no such preset file|$scene|--preset-file|$scratch/no-preset.txt
2|no control "Shake Amont"; nearest: "Shake Amount"|$scene|--set|Shake Amont=2
2|no control "Shake\x1b[2J"; nearest: |$scene|--set|Shake${esc}[2J=2
2|"Shake Amount" takes a number from 0 to 10 (factor), not "lots"|$scene|--set|Shake Amount=lots
2|--set takes CONTROL=VALUE, not "Shake"|$scene|--set|Shake
2|--item: no item "Camra"; nearest: "Camera"|$scene|--item|Camra
2|no format "pngg"|$scene|--format|csv,pngg
2|unknown option '--speed'|$scene|--speed|3
EOF
# Readers' refusals name the file and the line or JSON path.
while IFS='|' read -r message file; do
    [ -z "$message" ] && continue
    rm -rf "$scratch/refused"
    "$tavencam" bake "$scratch/$file" --out "$scratch/refused" >"$scratch/reader.txt" 2>&1 &&
        fail "bake $file should fail"
    grep -qF -- "$message" "$scratch/reader.txt" || fail "bake $file: $(cat "$scratch/reader.txt")"
    [ -e "$scratch/refused" ] && fail "bake $file left output behind"
    cp -R "$scratch/earlier" "$scratch/refused"
    "$tavencam" bake "$scratch/$file" --out "$scratch/refused" >/dev/null 2>&1
    diff -r "$scratch/earlier" "$scratch/refused" >/dev/null || fail "bake $file changed an earlier bake"
done <<EOF
short.chan:2:|short.chan
cut.gltf|cut.gltf
EOF
# A folder that cannot be made.
out="$("$tavencam" bake "$scene" --out "$scratch/a-file/out" 2>&1)"
[ $? -eq 1 ] || fail "an output folder under a file should fail"
grep -qF "a-file/out: cannot create the folder: $scratch/a-file is a file, not a folder" <<<"$out" ||
    fail "unwritable folder message: $out"

echo "tavencam bake: all checks passed"
