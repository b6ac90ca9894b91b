#!/usr/bin/env bash
# Runs preview/test/browser_test.mjs with node; exit 77 (skipped) without node or Chromium.
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
node="${NODE:-}"
[ -n "$node" ] && [ -x "$node" ] || node="$(command -v node || true)"
if [ -z "$node" ]; then echo "preview browser test skipped: node is not installed"; exit 77; fi
if [ -z "${CHROMIUM:-}" ] || [ ! -x "${CHROMIUM}" ]; then
    echo "preview browser test skipped: Chromium is not installed (Debian package chromium)"
    exit 77
fi
exec "$node" "$here/../../preview/test/browser_test.mjs" "$@"
