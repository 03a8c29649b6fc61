#!/bin/sh
# Builds the settings-file fuzzer with clang and runs it for a bounded time.
#   scripts/fuzz.sh [SECONDS]            (default 120)
# Environment: KESTOVA_FUZZ_BUILD (build directory, default build-fuzz in the
# repository), KESTOVA_FUZZ_OUT (grown corpus and crash files, default fuzz-out).
# Any crashing input lands in $KESTOVA_FUZZ_OUT as crash-* and makes this fail.
set -eu

seconds=${1:-120}
root=$(cd "$(dirname "$0")/.." && pwd)
build=${KESTOVA_FUZZ_BUILD:-$root/build-fuzz}
out=${KESTOVA_FUZZ_OUT:-$root/fuzz-out}

missing=""
command -v clang >/dev/null 2>&1 && command -v clang++ >/dev/null 2>&1 || missing="$missing clang"
dpkg -s libclang-rt-14-dev >/dev/null 2>&1 || missing="$missing libclang-rt-14-dev"
command -v cmake >/dev/null 2>&1 || missing="$missing cmake"
command -v ninja >/dev/null 2>&1 || missing="$missing ninja-build"
if [ -n "$missing" ]; then
    if [ "$(id -u)" -eq 0 ]; then
        apt-get update && apt-get install -y $missing
    else
        sudo apt-get update && sudo apt-get install -y $missing
    fi
fi

CC=clang CXX=clang++ cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DKESTOVA_FUZZ=ON -DKESTOVA_BUILD_UI=OFF -DKESTOVA_BUILD_TESTS=OFF
ninja -C "$build" -j2 profile_fuzz

# The grown corpus goes to its own directory so the seeds stay as written.
mkdir -p "$out/corpus"
# -max_len lets an input grow to a multi-megabyte line now and then;
# -timeout turns a hang or a quadratic blow-up into a reported finding.
"$build/fuzz/profile_fuzz" \
    -max_total_time="$seconds" \
    -max_len=12582912 \
    -rss_limit_mb=4096 \
    -timeout=30 \
    -print_final_stats=1 \
    -artifact_prefix="$out/" \
    "$out/corpus" "$root/fuzz/corpus"
