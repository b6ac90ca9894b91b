# The Node packages the preview page is built from (three.js and esbuild, pinned by
# preview/package-lock.json): `npm ci` installs them into preview/node_modules when it is
# missing or was installed from another lock file, and does nothing otherwise. The build
# bundles the page from them (preview/CMakeLists.txt). Sourced by the set-up scripts,
# after ensure_node (scripts/packages.sh).
install_preview_packages() {
    local dir=preview
    local stamp="$dir/node_modules/.installed-from-lock"
    local lock
    lock="$(sha256sum "$dir/package-lock.json" | cut -d' ' -f1)"
    if [ -f "$stamp" ] && [ "$(cat "$stamp")" = "$lock" ] &&
        [ -f "$dir/node_modules/three/package.json" ] &&
        [ -f "$dir/node_modules/esbuild/package.json" ]; then
        return 0
    fi
    echo "Installing the preview page's Node packages (npm ci in $dir)"
    (cd "$dir" && npm ci --ignore-scripts --no-audit --no-fund --loglevel=error) || return 1
    echo "$lock" >"$stamp"
}
