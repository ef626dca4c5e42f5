#!/usr/bin/env bash
# Builds the fuzz targets with clang in build-fuzz/ and runs each for SECONDS seconds (default
# 60) on a copy of its corpus in fuzz/corpus/. Exits non-zero when a target crashes, leaks or
# times out; the input that did it is left in build-fuzz/crashes/TARGET/.
set -euo pipefail
cd "$(dirname "$0")/.."

seconds=${1:-60}
case "$seconds" in
'' | *[!0-9]*)
    echo "usage: fuzz/run.sh [SECONDS]" >&2
    exit 2
    ;;
esac

CC=clang CXX=clang++ cmake -S . -B build-fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DTESSAMURA_FUZZ=ON -DBUILD_TESTING=OFF
cmake --build build-fuzz -j "${FUZZ_JOBS:-$(nproc)}" --target fuzz_triangulo fuzz_rebuild fuzz_loader fuzz_documento

export QT_QPA_PLATFORM=offscreen
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
status=0
for name in triangulo rebuild loader documento; do
    target=fuzz_$name
    work=build-fuzz/corpus/$name
    crashes=build-fuzz/crashes/$name
    rm -rf "$work"
    mkdir -p "$work" "$crashes"
    cp fuzz/corpus/$name/* "$work"/
    echo "== $target: $seconds s"
    # The fuzzer's running commentary goes to a log; a failure shows its end.
    log=build-fuzz/$target.log
    if "build-fuzz/fuzz/$target" "$work" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
        -artifact_prefix="$crashes/" -print_final_stats=1 >"$log" 2>&1; then
        grep -E '^Done [0-9]+ runs' "$log" || true
    else
        tail -n 60 "$log" >&2
        echo "== $target failed; the input is in $crashes/" >&2
        status=1
    fi
done
exit $status
