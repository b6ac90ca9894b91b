#!/usr/bin/env bash
# `tavencam preview` run as a user runs it, with a small page template of its own (the
# built page is tested in the browser): the bake's files and preview.html come together,
# the page holds the shot with its buffer, the plot and the frames baked; bad input gives
# one clear message, a failing status and leaves the folder as it was.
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

page_template="$scratch/template.html"
cat >"$page_template" <<'HTML'
<!doctype html>
<script type="application/json" id="tavencam-shot">@@TAVENCAM_SHOT@@</script>
<script type="application/json" id="tavencam-meta">@@TAVENCAM_META@@</script>
HTML
block() { sed -n "s|.*id=\"tavencam-$2\">\\(.*\\)</script>.*|\\1|p" "$1"; }
# The bytes of the first data URI of a kind in a block, decoded.
embedded() { grep -o "data:$2;base64,[A-Za-z0-9+/=]*" <<<"$1" | head -n 1 | cut -d, -f2 | base64 -d; }

# --- a preview: the bake's files and the page -------------------------------------------
out="$("$tavencam" preview "$scene" --out "$scratch/all" --template "$page_template" 2>"$scratch/all.err")" ||
    fail "preview: $out $(cat "$scratch/all.err")"
for f in motion.csv Camera.chan shot.gltf shot.bin baked.json preview.html; do
    [ -e "$scratch/all/$f" ] || fail "no $f: $out"
done
for f in "$scratch"/all/*; do
    grep -qF "Wrote $scratch/all${sep}$(basename "$f"):" <<<"$out" || fail "no line for $(basename "$f"): $out"
done
[ "$(wc -l <<<"$out")" -eq "$(ls "$scratch/all" | wc -l)" ] || fail "one line per file: $out"
cmp -s "$scratch/all/motion.csv" "$scratch/demo/motion.csv" || fail "preview and demo bake differently"

shot="$(block "$scratch/all/preview.html" shot)"
meta="$(block "$scratch/all/preview.html" meta)"
grep -q '"uri":"shot.bin"' <<<"$shot" && fail "the page still points at shot.bin"
embedded "$shot" application/octet-stream | cmp -s - "$scratch/all/shot.bin" ||
    fail "the page's buffer is not shot.bin"
grep -q '"name":"Hand-held"' <<<"$shot" || fail "the page's shot has no Hand-held animation"
for field in '"camera":"Camera"' '"first_frame":0' '"last_frame":360' '"items":\["Camera"\]' '"fps":30(\.0)?[,}]'; do
    grep -Eq "$field" <<<"$meta" || fail "the page's metadata lacks $field: ${meta:0:300}"
done
if [ -e "$scratch/all/plot.png" ]; then
    embedded "$meta" image/png | cmp -s - "$scratch/all/plot.png" || fail "the page's plot is not plot.png"
else
    grep -q '"plot":null' <<<"$meta" || fail "no plot.png, but the page has a plot"
fi

# A chunk of frames: the page shows those frames, and the environment names the template.
TAVENCAM_PREVIEW_TEMPLATE="$page_template" "$tavencam" preview "$scene" --frames 100-149 \
    --set "Shake Amount=2" --out "$scratch/chunk" >/dev/null || fail "a chunk does not preview"
meta="$(block "$scratch/chunk/preview.html" meta)"
grep -q '"first_frame":100,' <<<"$meta" && grep -q '"last_frame":149,' <<<"$meta" ||
    fail "the chunk's page does not hold frames 100 to 149: ${meta:0:300}"

# --- refusals: each leaves the folder as it was ---------------------------------------------
sed 's/"type": "camera"/"type": "object"/' "$scene" >"$scratch/no_camera.json"
printf '<html>no placeholders</html>\n' >"$scratch/plain.html"
cat "$page_template" "$page_template" >"$scratch/twice.html"
before="$(cd "$scratch/all" && ls -A && md5sum ./*)"
refuse() { # EXPECTED-MESSAGE ARGS...
    local expected="$1"
    shift
    local got status
    got="$("$tavencam" preview "$@" --out "$scratch/all" 2>&1 >/dev/null)"
    status=$?
    [ $status -eq 1 ] || fail "preview $*: status $status, not 1 ($got)"
    grep -qF -- "$expected" <<<"$got" || fail "preview $*: '$got' does not say '$expected'"
    [ "$(wc -l <<<"$got")" -eq 1 ] || fail "preview $*: more than one line: $got"
    [ "$(cd "$scratch/all" && ls -A && md5sum ./*)" = "$before" ] ||
        fail "preview $* changed the folder: $(ls -A "$scratch/all")"
}
refuse "$scratch/missing.html: the preview page template cannot be read" "$scene" --template "$scratch/missing.html"
refuse "does not hold the placeholder @@TAVENCAM_SHOT@@ exactly once" "$scene" --template "$scratch/plain.html"
refuse "does not hold the placeholder @@TAVENCAM_SHOT@@ exactly once" "$scene" --template "$scratch/twice.html"
refuse "the scene has no camera to look through" "$scratch/no_camera.json" --template "$page_template"
got="$("$tavencam" preview "$scene" --preset Nope --template "$page_template" --out "$scratch/all" 2>&1)"
[ $? -eq 2 ] && grep -qF 'no built-in preset "Nope"' <<<"$got" ||
    fail "an unknown preset is a usage error (2): $got"
TAVENCAM_PREVIEW_TEMPLATE="$scratch/missing.html" refuse "$scratch/missing.html" "$scene"

# --- usage: the bake's output choice is not the preview's --------------------------------------
got="$("$tavencam" preview "$scene" --format csv --out "$scratch/all" 2>&1)"
[ $? -eq 2 ] && grep -q -- "--format" <<<"$got" || fail "preview --format: $got"

echo "tavencam preview: all checks passed"
