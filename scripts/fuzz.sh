#!/usr/bin/env bash
# Builds one libFuzzer target with clang (AddressSanitizer and
# UndefinedBehaviorSanitizer on) and runs it for SECONDS. The corpus grows in
# build/fuzz/corpus/TARGET; a crash leaves its input in build/fuzz/crashes.
#   scripts/fuzz.sh TARGET SECONDS        (targets: ls fuzz/*.cpp)
set -euo pipefail
cd "$(dirname "$0")/.."
if [ $# -ne 2 ]; then
    echo "usage: $0 TARGET SECONDS" >&2
    exit 2
fi
target=$1
seconds=$2
if [ ! -f "fuzz/$target.cpp" ]; then
    echo "no fuzz target $target; there are: $(cd fuzz && ls *.cpp | sed 's/\.cpp$//' | tr '\n' ' ')" >&2
    exit 2
fi
build=${VANTOREL_FUZZ_BUILD:-build/fuzz}
launcher=()
if command -v ccache >/dev/null; then launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache); fi
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_COMPILER=clang++ \
    -DVANTOREL_SANITIZE=ON -DVANTOREL_FUZZ=ON -DVANTOREL_DESKTOP=OFF -DVANTOREL_TESTS=OFF -DVANTOREL_BENCH=OFF \
    "${launcher[@]}" >/dev/null
cmake --build "$build" -j "${VANTOREL_FUZZ_JOBS:-4}" --target "fuzz_$target"
corpus="$build/corpus/$target"
crashes="$build/crashes/$target"
mkdir -p "$corpus" "$crashes"
seeds=()
if [ -d "fuzz/seeds/$target" ]; then seeds=("fuzz/seeds/$target"); fi
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1:allocator_may_return_null=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
"$build/fuzz/fuzz_$target" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -max_len=65536 \
    -artifact_prefix="$crashes/" "$corpus" "${seeds[@]}"
