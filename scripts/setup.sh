#!/usr/bin/env bash
# Installs what is missing on a Debian machine, builds, then starts the program ("run") or runs
# every test ("test").
set -euo pipefail
cd "$(dirname "$0")/.."

mode=${1:-run}
case "$mode" in
run | test) ;;
*)
    echo "usage: scripts/setup.sh [run|test]" >&2
    exit 2
    ;;
esac

# Each stage starts with a heading, so that a long log shows where it is.
heading() {
    printf '\n===== %s\n' "$*"
}
# libheif-dev: HEIC and AVIF pictures; its libheif1 brings the encoders that make the tests' own.
# liblcms2-dev: the colour profiles of the pictures read and written.
# libzip-dev: documents, which are zip archives. desktop-file-utils: the desktop entry's check.
packages=(build-essential cmake ninja-build pkg-config qt6-base-dev qt6-image-formats-plugins
          libheif-dev libgtest-dev googletest libbenchmark-dev clang libclang-rt-dev
          fonts-dejavu-core libpng-dev libtiff-dev libjpeg-dev liblcms2-dev zlib1g-dev libzip-dev desktop-file-utils)

heading "Install: the Debian packages that are missing"
source scripts/instala.sh
instala_o_que_falta "${packages[@]}"

jobs=$(nproc)
heading "Build: build/ ($jobs jobs)"
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build build -j "$jobs"

case "$mode" in
run)
    exec ./build/tessamura
    ;;
test)
    heading "Tests"
    export QT_QPA_PLATFORM=offscreen
    ctest --test-dir build --output-on-failure -j "$jobs"
    heading "Fuzzing: each target for a minute from its committed corpus (clang, build-fuzz/)"
    FUZZ_JOBS="$jobs" bash fuzz/run.sh 60
    heading "Sanitizer build: build-sanitize/ with AddressSanitizer and UndefinedBehaviorSanitizer"
    cmake -S . -B build-sanitize -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTESSAMURA_SANITIZE=ON
    cmake --build build-sanitize -j "$jobs"
    heading "Sanitizer tests: every test again under both sanitizers"
    # The check of every rosette's every pixel (labelled slow) ran above; it is arithmetic that
    # the other rosette tests exercise under the sanitizers already, at several times the cost.
    ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
        ctest --test-dir build-sanitize --output-on-failure -j "$jobs" -LE slow
    ;;
esac
