#!/usr/bin/env bash
# The Windows build: cross-compiles the module (a DLL exporting only _mod_descrip), the
# curve editor and the Windows tests with mingw-w64, builds Google Test from Debian's
# sources with the same compiler, and runs the tests under Wine on a virtual X display.
set -euo pipefail
cd "$(dirname "$0")/../.."
. scripts/packages.sh
ensure_packages $WINDOWS_PACKAGES

build=build/windows
toolchain="$PWD/cmake/mingw-w64-x86_64.cmake"
jobs="$(nproc)"
[ "$jobs" -gt 6 ] && jobs=6

echo "-- Google Test for mingw-w64"
if [ ! -f "$build/gtest/lib/cmake/GTest/GTestConfig.cmake" ]; then
    cmake -S /usr/src/googletest -B "$build/googletest" -DCMAKE_TOOLCHAIN_FILE="$toolchain" \
        -DCMAKE_BUILD_TYPE=Release -DBUILD_GMOCK=OFF -Dgtest_disable_pthreads=ON \
        -DCMAKE_INSTALL_PREFIX="$PWD/$build/gtest" >/dev/null
    cmake --build "$build/googletest" -j"$jobs" >/dev/null
    cmake --install "$build/googletest" >/dev/null
fi

echo "-- module and tests"
cmake -S . -B "$build/tavencam" -DCMAKE_TOOLCHAIN_FILE="$toolchain" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DTAVENCAM_BENCH=OFF -DGTest_DIR="$PWD/$build/gtest/lib/cmake/GTest" >/dev/null
cmake --build "$build/tavencam" -j"$jobs"

dll="$build/tavencam/lib/tavencam.dll"
[ -f "$dll" ] || dll="$build/tavencam/bin/tavencam.dll"
exports="$(x86_64-w64-mingw32-objdump -p "$dll" |
    awk '/\[Ordinal\/Name Pointer\] Table/{on=1; next} on && /^[ \t]*\[/{print $NF} on && /^$/{on=0}')"
if [ "$exports" != "_mod_descrip" ]; then
    echo "tavencam.dll must export only _mod_descrip, it exports: $exports"
    exit 1
fi
echo "tavencam.dll exports: $exports"

echo "-- tests under Wine"
export WINEPREFIX="$PWD/$build/wineprefix" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
bin="$build/tavencam/bin"
if [ ! -f "$WINEPREFIX/.tavencam-unmanaged" ]; then
    # Unmanaged windows: without a window manager Wine would wait for one at every hide.
    wine reg add 'HKCU\Software\Wine\X11 Driver' /v Managed /d N /f >/dev/null 2>&1
    wineserver -w
    touch "$WINEPREFIX/.tavencam-unmanaged"
fi
# One virtual display for every run. The window class test must be the first to open an
# editor in its process, so it runs on its own.
xvfb-run -a -s "-screen 0 1280x1024x24" bash -euo pipefail -c '
    bin="$1"
    run() { echo "--- $*"; wine "$@" --gtest_brief=1 2>&1 | grep -v "^Running main"; }
    run "$bin/test_windows.exe" --gtest_filter="-CurveEditorClass.*"
    run "$bin/test_windows.exe" --gtest_filter="CurveEditorClass.*"
    for dir in engine plugin host panel presets trail; do run "$bin/test_windows_$dir.exe"; done
' windows-tests "$bin"
wineserver -k 2>/dev/null || true
echo "Windows tests passed under Wine."
