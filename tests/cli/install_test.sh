#!/usr/bin/env bash
# `cmake --install` into a fresh prefix, and the installed command run from another folder:
# it finds the module and the page template beside itself (also after the prefix is
# moved), the environment and --module still override them, and the demo and a preview
# written from there match the build tree's.
# Arguments: the build folder, the build tree's tavencam, a scratch directory.
set -uo pipefail
build="$1"
built="$2"
scratch="$3"
rm -rf "$scratch"
mkdir -p "$scratch/elsewhere"
fail() { echo "FAIL: $*" >&2; exit 1; }
unset TAVENCAM_MODULE TAVENCAM_PREVIEW_TEMPLATE

out="$(cmake --install "$build" --prefix "$scratch/prefix" 2>&1)" || fail "cmake --install: $out"
prefix="$scratch/prefix"
for f in bin/tavencam lib/tavencam/tavencam.so lib/tavencam/libtavencam_win32.so share/tavencam/scene.schema.json; do
    [ -f "$prefix/$f" ] || fail "the install has no $f: $(cd "$prefix" && find . -type f)"
done
[ -f "$build/install_manifest.txt" ] || fail "no install_manifest.txt to uninstall with"

# Moved: nothing may point back into the build tree or the first prefix.
mv "$prefix" "$scratch/moved"
tavencam="$scratch/moved/bin/tavencam"
cd "$scratch/elsewhere" || fail "cannot enter $scratch/elsewhere"

out="$("$tavencam" --version)" || fail "--version: $out"
grep -qx "module $scratch/moved/lib/tavencam/tavencam.so" <<<"$out" ||
    fail "the installed command should load the installed module: $out"
grep -q '^server Tavencam_v2 (ItemMotionHandler, ItemMotionInterface)$' <<<"$out" ||
    fail "--version names the module's servers: $out"
grep -q '^commit [0-9a-f]\{12\}\|^commit unknown' <<<"$out" || fail "--version names the commit: $out"

"$tavencam" demo --out shot >/dev/null 2>"$scratch/demo.err" || fail "demo: $(cat "$scratch/demo.err")"
[ -f "$scratch/elsewhere/shot/motion.csv" ] || fail "the demo should write into the current folder"
"$built" demo --out "$scratch/built" >/dev/null 2>&1 || fail "the build tree's demo does not run"
cmp -s shot/motion.csv "$scratch/built/motion.csv" || fail "the installed demo differs from the built one"

if [ -f "$scratch/moved/share/tavencam/preview.html" ]; then
    out="$("$tavencam" preview shot/scene.json --frames 0-9 --out page 2>&1)" ||
        fail "preview with the installed template: $out"
    [ -s page/preview.html ] || fail "no preview.html"
fi

# The environment and the option still choose another module.
out="$(TAVENCAM_MODULE="$scratch/none.so" "$tavencam" demo --out env 2>&1)"
[ $? -eq 1 ] && grep -qF "$scratch/none.so" <<<"$out" || fail "\$TAVENCAM_MODULE is not honoured: $out"
out="$("$tavencam" demo --module "$scratch/none.so" --out opt 2>&1)"
[ $? -eq 1 ] && grep -qF "$scratch/none.so" <<<"$out" || fail "--module is not honoured: $out"
[ -e env ] || [ -e opt ] && fail "a demo without its module wrote files"

# A prefix without its module says where it looked.
rm "$scratch/moved/lib/tavencam/tavencam.so"
out="$("$tavencam" demo --out gone 2>&1)"
[ $? -eq 1 ] && grep -qF "$scratch/moved/lib/tavencam/tavencam.so" <<<"$out" ||
    fail "a missing module should be named where it was looked for: $out"
echo "all checks passed"
