#!/usr/bin/env bash
# Files another tool wrote or a user passed on, tried as a hostile file would try them:
# each row of the table must end in a clear message and a failing status (or, where the
# file is sound but odd, a bake), never a crash, a hang, a read outside the input's
# folder, or a folder mixing two runs. The hostile files are fixtures
# (tests/fixtures/hostile, written by its make_hostile_fixtures.py); FIFOs, links to
# devices, names that are not UTF-8 and the large files are made here.
# Arguments: the tavencam binary, a scratch directory, the fixtures folder.
set -uo pipefail
tavencam="$1"
scratch="$2"
fixtures="$3"
rm -rf "$scratch"
mkdir -p "$scratch"
fail() { echo "FAIL: $*" >&2; exit 1; }
# The test changes folder (the working folder holds a decoy file), so the paths it is
# given must not be relative to where it started.
case "$tavencam" in /*) ;; *) tavencam="$PWD/$tavencam" ;; esac
case "$scratch" in /*) ;; *) scratch="$PWD/$scratch" ;; esac
case "$fixtures" in /*) ;; *) fixtures="$PWD/$fixtures" ;; esac

# The fixtures' folder, with a secret beside it (outside it) and a decoy in the working
# folder that a buffer name missing from the glTF's folder must not reach.
in="$scratch/in/hostile"
mkdir -p "$scratch/in" "$scratch/cwd"
cp -R "$fixtures" "$in"
printf 'SECRET-BYTES-SECRET-BYTES-SECRET-BYTES-SECRET-BY' >"$scratch/in/secret.bin"
printf 'DECOY-BYTES-DECOY-BYTES-DECOY-BYTES-DECOY-BYTES!' >"$scratch/cwd/beside.bin"
mkfifo "$in/fifo.bin" "$in/fifo.chan"
ln -s /dev/zero "$in/zero.chan"
ln -s /dev/urandom "$in/urandom.gltf"
ln -s "$scratch/in/secret.bin" "$in/linked.bin"
sed 's/"uri": "fifo.bin"/"uri": "linked.bin"/' "$in/uri_fifo.gltf" >"$in/uri_link_out.gltf"
cd "$scratch/cwd" || fail "no working folder"

# An earlier bake in the output folder, which a refused bake must leave as it was.
mkdir -p "$scratch/earlier"
printf 'earlier\n' >"$scratch/earlier/motion.csv"
printf 'earlier\n' >"$scratch/earlier/Cam.chan"

# Runs a bake with a time limit; sets $out (both streams) and $status.
run() {
    out="$(timeout 120 "$tavencam" "$@" 2>&1)"
    status=$?
}

# --- refused inputs -------------------------------------------------------------------------
# row | status | message (a fixed string the output holds) | arguments after "bake" ("@"
# stands for the fixtures' folder, "~" for a space inside an argument)
# Every refusal also: no crash (status 1 or 2), no output folder, an earlier bake's folder
# untouched, and no byte of the secret or the decoy anywhere in the output.
while IFS='|' read -r row want message args; do
    [ -z "$row" ] && continue
    read -r -a argv <<<"${args//@/$in}"
    for i in "${!argv[@]}"; do argv[$i]="${argv[$i]//\~/ }"; done # "~" stands for a space
    what="row $row: bake ${argv[*]}"
    rm -rf "$scratch/refused"
    run bake "${argv[@]}" --out "$scratch/refused"
    [ "$status" -eq "$want" ] || fail "$what: status $status, not $want: $out"
    grep -qF -- "$message" <<<"$out" || fail "$what: message: $out"
    [ -e "$scratch/refused" ] && fail "$what: left $(ls -A "$scratch/refused")"
    [ "$(grep -c . <<<"$out")" -le 2 ] || fail "$what: more than one message: $out"
    [ "${#out}" -le 600 ] || fail "$what: a message of ${#out} characters"
    rm -rf "$scratch/refused"
    cp -R "$scratch/earlier" "$scratch/refused"
    run bake "${argv[@]}" --out "$scratch/refused"
    diff -r "$scratch/earlier" "$scratch/refused" >/dev/null || fail "$what: changed an earlier bake"
done <<'EOF_ROWS'
1|1|buffer ".": is not a regular file (it is a folder)|@/uri_dot.gltf
1|1|buffer "/": lies outside the folder|@/uri_root.gltf
1|1|buffer "..": lies outside the folder|@/uri_parent_folder.gltf
1|1|is not a regular file (it is a folder)|@/uri_escaped_dot.gltf
1|1|a file name cannot hold a zero character|@/uri_nul.gltf
1|1|a file name cannot hold a zero character|@/uri_nul_inside.gltf
1|1|buffer ".": is not a regular file (it is a folder)|@/uri_dot.glb
2|1|JSON nested deeper than 128 levels|@/deep_extras.gltf
3|1|buffer "../secret.bin": lies outside the folder|@/uri_climbs.gltf
3|1|buffer "../secret.bin": lies outside the folder|@/uri_escaped_climb.gltf
3|1|buffer "/etc/passwd": lies outside the folder|@/uri_absolute.gltf
3|1|buffer "linked.bin": lies outside the folder|@/uri_link_out.gltf
3|1|buffer "beside.bin": cannot open (No such file or directory)|@/uri_beside.gltf
5|1|buffer "fifo.bin": is not a regular file (it is a FIFO)|@/uri_fifo.gltf
5|1|fifo.chan: is not a regular file (it is a FIFO)|@/fifo.chan
6|1|too long for a file name|@/long_name.gltf
7|1|the frame rate must be from 1 to 1000 frames per second, not 1e-07|@/rate_slow.gltf
7|1|the frame rate must be from 1 to 1000 frames per second, not 1000000|@/rate_fast.gltf
7|2|--fps: the frame rate must be from 1 to 1000 frames per second, not 0.5|@/cr_only.chan --fps 0.5
8|1|ShakeFrequency: the channel's value is not a finite number|@/channel_nan.json
8|1|Shake Speed (shake_freq): 1.0000000150474662e+30 is beyond a rate's range|@/frequency_1e30.json
8|1|preset_nan.txt:2: Shake Speed (shake_freq): nan is not a finite number|@/base_scene.json --preset-file @/preset_nan.txt
8|1|preset_inf.txt:2: Mix (master_mix): inf is not a finite number|@/base_scene.json --preset-file @/preset_inf.txt
8|1|preset_1e400.txt:2: Shake Amount (shake_amount): 1e400 is not a finite number|@/base_scene.json --preset-file @/preset_1e400.txt
8|1|preset_frequency.txt:2: Sway Speed (wobble_freq): 1e308 is beyond a rate's range, -1000 to 1000 hertz|@/base_scene.json --preset-file @/preset_frequency.txt
8|1|preset_damping.txt:2: Pos Damping (phys_pos_damping): 1e308 is beyond|@/base_scene.json --preset-file @/preset_damping.txt
8|2|--set Shake Speed=nan: "Shake Speed" takes a number from 0 to 30 (hertz), not "nan"|@/base_scene.json --set Shake~Speed=nan
8|2|--set Mix=1e308: "Mix" takes a number from 0 to 2 (factor on all offsets); 1e+308 is outside|@/base_scene.json --set Mix=1e308
9|1|"huge_translate" at frame 1: a position of 1e+308|@/huge_translate.chan
10|1|zero.chan: is not a regular file (it is a device)|@/zero.chan
10|1|urandom.gltf: is not a regular file (it is a device)|@/urandom.gltf
13|1|block TC3V: phys_pos_curve holds 10000 points; a curve holds 0 to 32|@/curve_count.json
13|1|block TC3V: phys_rot_curve holds 33 points; a curve holds 0 to 32|@/rotation_curve_count.json
16|1|bufferViews[0].byteOffset: -12 is not a whole number of at least 0|@/negative_offset.gltf
-|1|nodes[1]: it or a parent scales beyond what a double holds at 0 s|@/huge_scale.gltf
-|1|a buffer's data URI does not decode to its byteLength bytes|@/wrong_length.gltf
EOF_ROWS

# A long name is cut in the message, not repeated in full.
long_name="$(head -c 100000 /dev/zero | tr '\0' n)"
run bake "$in/base_scene.json" --item "$long_name" --out "$scratch/refused"
[ "$status" -eq 2 ] || fail "a long --item: status $status"
[ "${#out}" -le 600 ] || fail "a long --item: a message of ${#out} characters"
grep -qF "more bytes)" <<<"$out" || fail "a long --item: not cut: $(head -c 300 <<<"$out")"

# --- sound but odd inputs: baked, nothing read from outside -----------------------------------

# Row 4: an item named from a file name that is not UTF-8 (Latin-1 "café") bakes, every
# writer takes the name (U+FFFD for the byte), and no staged file stays.
latin="$scratch/in/caf$(printf '\351').chan"
printf '0 0 1.6 0 0 0 0\n1 0 1.6 0 0 0 0\n2 0 1.6 0 0 0 0\n' >"$latin"
run bake "$latin" --out "$scratch/latin"
[ "$status" -eq 0 ] || fail "row 4: a Latin-1 name: status $status: $out"
replacement="caf$(printf '\357\277\275')"
grep -qF "$replacement" "$scratch/latin/baked.json" || fail "row 4: baked.json lacks the name as UTF-8"
grep -qF 'caf\ufffd' "$scratch/latin/shot.gltf" || grep -qF "$replacement" "$scratch/latin/shot.gltf" ||
    fail "row 4: shot.gltf lacks the name as UTF-8"
ls -A "$scratch/latin" | grep -q '^\.' && fail "row 4: staged files stayed: $(ls -A "$scratch/latin")"

# Row 14: names holding terminal controls are escaped on standard output as on standard error.
run bake "$in/control_name.gltf" --out "$scratch/controls"
[ "$status" -eq 0 ] || fail "row 14: status $status: $out"
grep -q "$(printf '\033')" <<<"$out" && fail "row 14: an escape reached the terminal: $out"
grep -qF 'Cam\x1b[2J\x07' <<<"$out" || fail "row 14: the name is not shown escaped: $out"

# Row 3: no byte of the secret or the decoy came out anywhere.
grep -rlq "SECRET-BYTES\|DECOY-BYTES" "$scratch" --exclude=secret.bin --exclude=beside.bin \
    --exclude-dir=in && fail "row 3: a file outside the glTF's folder came out"

# Row 18: standard output a closed pipe: the failed write is reported, exit 1, no SIGPIPE.
( "$tavencam" bake "$in/base_scene.json" --format csv --out "$scratch/pipe" 2>"$scratch/pipe.err"
  echo $? >"$scratch/pipe.status" ) | true
[ "$(cat "$scratch/pipe.status")" -eq 1 ] || fail "row 18: status $(cat "$scratch/pipe.status")"
grep -q "cannot write to standard output" "$scratch/pipe.err" || fail "row 18: $(cat "$scratch/pipe.err")"

# Row 12: a stopping signal during a long bake removes the run's staged files and ends it
# with 128 + the signal; the final names stay untouched.
sed 's/"frame_range": \[0, 360\]/"frame_range": [0, 400000]/' "$in/base_scene.json" >"$scratch/long.json"
for signal in TERM INT HUP; do
    folder="$scratch/stopped-$signal"
    cp -R "$scratch/earlier" "$folder"
    "$tavencam" bake "$scratch/long.json" --format csv,chan,scene --out "$folder" >/dev/null 2>&1 &
    pid=$!
    for _ in $(seq 1 600); do
        ls -A "$folder" | grep -q '\.tmp-' && break
        sleep 0.1
    done
    ls -A "$folder" | grep -q '\.tmp-' || fail "row 12: the long bake staged nothing"
    kill -"$signal" "$pid"
    wait "$pid"
    got=$?
    want=$((128 + $(kill -l "$signal")))
    [ "$got" -eq "$want" ] || fail "row 12: SIG$signal: status $got, not $want"
    ls -A "$folder" | grep -q '\.tmp-' && fail "row 12: SIG$signal left $(ls -A "$folder")"
    diff -r "$scratch/earlier" "$folder" >/dev/null || fail "row 12: SIG$signal changed the folder"
done
# A staged file whose process is gone (killed outright) is removed by the next bake into
# the folder, which says so.
sleep 0 &
gone=$!
wait "$gone"
printf 'stale' >"$scratch/stopped-TERM/motion.csv.tmp-$gone-0-0123abcd"
printf 'mine' >"$scratch/stopped-TERM/notes.tmp-x" # not a staged file's name: kept
run bake "$in/base_scene.json" --format csv --out "$scratch/stopped-TERM"
[ "$status" -eq 0 ] || fail "row 12: the bake after a stopped one: $out"
grep -qF "removed 1 staged file of a stopped run" <<<"$out" || fail "row 12: no word of the removal: $out"
[ -e "$scratch/stopped-TERM/motion.csv.tmp-$gone-0-0123abcd" ] && fail "row 12: the stale file stayed"
[ -e "$scratch/stopped-TERM/notes.tmp-x" ] || fail "row 12: removed a file that is not a staged one"

# Rows 15 and 17: large files, made here by the fixtures' script. A chain of 32,768 camera
# nodes is searched in linear time; a million empty nodes are refused before tinygltf
# reads them; an unused 40 MB image is never decoded; a preview longer than a page plays is
# refused before baking.
if command -v python3 >/dev/null; then
    mkdir -p "$scratch/large"
    python3 "$fixtures/make_hostile_fixtures.py" --large "$scratch/large" || fail "no large fixtures"
    SECONDS=0
    run bake "$scratch/large/deep_chain.gltf" --format csv --out "$scratch/deep"
    [ "$status" -eq 0 ] || fail "row 15: status $status: $out"
    [ "$SECONDS" -le 30 ] || fail "row 15: the chain took $SECONDS s"
    run bake "$scratch/large/many_nodes.gltf" --format csv --out "$scratch/nodes"
    [ "$status" -eq 1 ] && grep -qF "nodes: the file holds 1000001 nodes; at most 100000 are read" \
        <<<"$out" || fail "row 17: a million nodes: $out"
    run bake "$scratch/large/big_image.gltf" --format csv --out "$scratch/image"
    [ "$status" -eq 0 ] || fail "row 17: an unused image: status $status: $out"
fi
sed 's/"frame_range": \[0, 360\]/"frame_range": [0, 100000]/' "$in/base_scene.json" >"$scratch/longer.json"
run preview "$scratch/longer.json" --out "$scratch/long-preview"
[ "$status" -eq 1 ] || fail "row 17: a long preview: status $status: $out"
grep -qF "a preview plays at most 100000 frames, and the shot has 100001" <<<"$out" ||
    fail "row 17: a long preview: $out"
[ -e "$scratch/long-preview" ] && fail "row 17: the long preview left files"

# Row 11: more modified items than one plot shows: the plot is left out with a note,
# decided before baking, and the other outputs are written.
if [ -z "${TAVENCAM_NO_PICTURES:-}" ]; then
    run bake "$in/many_items.json" --format csv,plot --out "$scratch/many"
    [ "$status" -eq 0 ] || fail "row 11: status $status: $out"
    grep -qF "left out plot.png and plot.svg: one plot shows at most 100 items, and 101 are baked" \
        <<<"$out" || fail "row 11: no note: $(head -c 400 <<<"$out")"
    [ "$(ls "$scratch/many" | grep -c '^motion_.*\.csv$')" -eq 101 ] || fail "row 11: not every table"
    [ -e "$scratch/many/plot.png" ] && fail "row 11: a plot was written"
    run preview "$in/many_items.json" --out "$scratch/many-preview"
    [ "$status" -eq 0 ] && [ -e "$scratch/many-preview/preview.html" ] ||
        fail "row 11: the preview of many items: status $status: $(grep -v '^Wrote' <<<"$out")"
fi

# Row 19: identical bakes at once give identical bytes in every output.
for n in 1 2 3 4 5 6; do
    "$tavencam" bake "$in/base_scene.json" --frames 0-60 --out "$scratch/same$n" >/dev/null 2>&1 &
done
wait
for f in "$scratch/same1"/*; do
    name="$(basename "$f")"
    for n in 2 3 4 5 6; do
        cmp -s "$f" "$scratch/same$n/$name" || fail "row 19: $name differs between identical bakes"
    done
done

echo "tavencam hostile input: all checks passed"
