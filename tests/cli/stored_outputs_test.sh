#!/usr/bin/env bash
# Every file the command writes, byte for byte, against stored hashes: the demo, its scene
# baked again, a farm chunk of it, a glTF (text and binary) and a .chan fixture, each into
# every format with the preview page, and the pictures of `trail` and `panel`. What each
# command prints is stored beside them, with the scratch folder written as OUT.
# A change to any output shows here as the file whose hash moved; the hashes are made
# again, after checking that the change is meant, with
#   bash tests/cli/stored_outputs_test.sh build/dev/bin/tavencam /tmp/outputs --update
# Natively only: another platform's libraries draw other pictures.
# Arguments: the tavencam binary, a scratch directory, and optionally --update.
set -uo pipefail
tavencam="$1"
scratch="$2"
update="${3:-}"
here="$(cd "$(dirname "$0")" && pwd)"
fixtures="$here/../fixtures"
stored="$fixtures/cli/stored_outputs.sha256"
rm -rf "$scratch"
mkdir -p "$scratch/out"
fail() { echo "FAIL: $*" >&2; exit 1; }

# A page template of our own: the page the build makes changes with preview/, the filling
# does not.
page_template="$fixtures/cli/page_template.html"

# run NAME COMMAND...: runs one command with its outputs in out/NAME, keeping what it
# prints (the scratch path written as OUT) as out/NAME.txt.
run() {
    local name="$1"
    shift
    local printed
    printed="$("$@" 2>"$scratch/$name.err")" || fail "$name: $* failed: $(cat "$scratch/$name.err")"
    [ -s "$scratch/$name.err" ] && fail "$name: wrote to standard error: $(cat "$scratch/$name.err")"
    printf '%s\n' "${printed//$scratch\/out/OUT}" >"$scratch/out/$name.txt"
}

out="$scratch/out"
# The inputs from the fixtures are copied beside the outputs: the preview page names its
# input from its own folder, so that its command line runs there.
in="$scratch/in"
mkdir -p "$in"
cp "$fixtures/exchange/camera_rig.gltf" "$fixtures/exchange/camera_rig.bin" \
    "$fixtures/exchange/camera_rig.glb" "$fixtures/exchange/camera.chan" "$in/"
run demo "$tavencam" demo --out "$out/demo"
run scene "$tavencam" preview "$out/demo/scene.json" --template "$page_template" --out "$out/scene"
run chunk "$tavencam" preview "$out/demo/scene.json" --frames 100-199 --preset Walk \
    --template "$page_template" --out "$out/chunk"
run gltf "$tavencam" preview "$in/camera_rig.gltf" --template "$page_template" \
    --out "$out/gltf"
run glb "$tavencam" preview "$in/camera_rig.glb" --item "Shot camera" \
    --template "$page_template" --out "$out/glb"
run chan "$tavencam" preview "$in/camera.chan" --fps 24 \
    --template "$page_template" --out "$out/chan"
run trail "$tavencam" trail --out "$out/trail"
run panel "$tavencam" panel --set "Shake Amount=2" --text --png "$out/panel" --content "$scratch"

# cairo numbers its drawing surfaces across the process, and the plot's PNG and SVG are
# drawn at once: which of the two is the first is left to the threads, and the SVG's one
# surface id with it.
find "$out" -name '*.svg' -exec sed -i 's/<g id="surface[0-9]*"/<g id="surface"/' {} +
(cd "$out" && find . -type f | LC_ALL=C sort | xargs sha256sum) >"$scratch/outputs.sha256"
if [ "$update" = "--update" ]; then
    cp "$scratch/outputs.sha256" "$stored"
    echo "stored $(wc -l <"$stored") hashes in $stored"
    exit 0
fi
diff "$stored" "$scratch/outputs.sha256" >"$scratch/changed.txt" ||
    fail "outputs differ from the stored ones (< stored, > now):
$(cat "$scratch/changed.txt")"
exit 0
