# Builds the preview page template, preview/dist/preview.html, that `tavencam preview`
# fills: installs the Node packages pinned by preview/package-lock.json (three.js and
# esbuild; again only when the lock file changed) and bundles the page. Sourced by the
# set-up scripts; node and npm come from Node.js 20 or later.
build_preview_page() {
    if ! command -v npm >/dev/null 2>&1; then
        echo "npm is missing: install Node.js 20 or later to build the preview page."
        return 1
    fi
    (
        cd preview
        if [ ! -f node_modules/.package-lock.json ] ||
            [ package-lock.json -nt node_modules/.package-lock.json ]; then
            npm ci --ignore-scripts --no-audit --no-fund --loglevel=error
        fi
        npm run build --silent
    )
}
