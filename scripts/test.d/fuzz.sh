#!/usr/bin/env bash
# Builds the libFuzzer targets with clang under AddressSanitizer and
# UndefinedBehaviorSanitizer and runs each for a bounded time, starting from the seed
# inputs in fuzz/corpus, with the target's dictionary of its format's words
# (fuzz/TARGET.dict) when it has one. Any crash or sanitizer report fails the stage; the
# input that caused it is left in build/fuzz/artifacts.
# FUZZ_SECONDS sets the time per target (default 25).
set -euo pipefail
cd "$(dirname "$0")/../.."
seconds="${FUZZ_SECONDS:-25}"

CXX=clang++ cmake -S fuzz -B build/fuzz -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build/fuzz -j6

mkdir -p build/fuzz/artifacts
for target in preset_file scene_file scene_eval chan_file gltf_file; do
    work="build/fuzz/corpus/$target"
    mkdir -p "$work"
    # A target with a dictionary of its format's words gets it.
    dict=()
    [ -f "fuzz/$target.dict" ] && dict=(-dict="fuzz/$target.dict")
    echo "-- fuzz_$target for ${seconds}s"
    ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
        "build/fuzz/fuzz_$target" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
        -max_len=65536 -print_final_stats=1 -artifact_prefix=build/fuzz/artifacts/ "${dict[@]}" \
        "$work" "fuzz/corpus/$target" 2>&1 | tail -n 12
    [ "${PIPESTATUS[0]}" -eq 0 ] || { echo "fuzz_$target failed"; exit 1; }
done
