#!/usr/bin/env bash
# The Windows build: cross-compiles the module DLL, the host core, the command and the
# tests with mingw-w64, checks that the DLL exports `_mod_descrip` alone, and runs the
# tests under Wine on a virtual X display: among them the command's, where the demo's
# motion must match the Linux build's table to 1e-9 and farm chunks baked in separate
# processes must join into the whole bake byte for byte. Idempotent; every step is
# bounded in time.
set -euo pipefail
cd "$(dirname "$0")/../.."
build=build/windows

# Second half, run by the first under the virtual display: one Wine server for the whole
# run (the first start creates the Windows directory tree in the build directory, a few
# seconds; later runs reuse it), then the tests through ctest, which runs the Windows
# executables with wine.
if [ "${1:-}" = "--under-display" ]; then
    trap 'timeout 30 wineserver -k >/dev/null 2>&1 || true' EXIT
    mkdir -p "$WINEPREFIX"
    timeout 60 wineserver -p
    # Booting starts Wine's own services here, away from ctest's output pipes (a service
    # started by the first test would hold them open and ctest would wait for it).
    [ -f "$WINEPREFIX/system.reg" ] || echo "-- create the Wine prefix $WINEPREFIX"
    timeout 300 wineboot --init >/dev/null 2>&1 || {
        echo "wineboot failed or took over 300 s" >&2
        exit 1
    }
    # No window manager runs on the virtual display: Wine must not wait for one to map
    # and unmap windows (it would wait two seconds for each window shown).
    timeout 60 wine reg add 'HKCU\Software\Wine\X11 Driver' /v Managed /d N /f >/dev/null 2>&1
    echo "-- run the tests under Wine"
    log="$build/wine-tests.log"
    if ! timeout 900 ctest --test-dir "$build" --output-on-failure --timeout 600 -V >"$log" 2>&1; then
        tail -n 200 "$log"
        echo "Windows tests failed (full log: $log)" >&2
        exit 1
    fi
    grep -E '\[ +(PASSED|SKIPPED|FAILED) +\]|all checks passed|tests passed|Total Test time' "$log"
    exit 0
fi

. scripts/packages.sh
ensure_packages $WINDOWS_PACKAGES
jobs="${TAVENCAM_JOBS:-$(nproc)}"
objdump=x86_64-w64-mingw32-objdump

echo "-- configure $build"
timeout 300 cmake -S . -B "$build" -DCMAKE_TOOLCHAIN_FILE="$PWD/cmake/mingw-w64.cmake" \
    -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTAVENCAM_BENCH=OFF >/dev/null
echo "-- build"
timeout 1200 cmake --build "$build" -j"$jobs"

echo "-- export table of tavencam.dll"
exports="$(timeout 60 "$objdump" -p "$build/bin/tavencam.dll" |
    sed -n '/^\[Ordinal\/Name Pointer\] Table/,/^$/p' | sed -n 's/^\s*\[ *[0-9]*\] //p')"
if [ "$exports" != "_mod_descrip" ]; then
    echo "tavencam.dll must export _mod_descrip alone; it exports: ${exports:-nothing}" >&2
    exit 1
fi
echo "exports: $exports"

export WINEPREFIX="$PWD/$build/wine"
export WINEDEBUG=-all
export WINEDLLOVERRIDES="mscoree,mshtml=" # no .NET or browser engine installers
timeout 1200 xvfb-run -a -s "-screen 0 1280x1024x24" bash "$0" --under-display
