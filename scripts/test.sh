#!/usr/bin/env bash
# Installs what is needed, builds with AddressSanitizer and UndefinedBehaviorSanitizer,
# and runs every test; GCC builds the release program meanwhile. Any sanitizer
# report, failing test or compiler warning fails the run.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
build=${VANTOREL_TEST_BUILD:-build/test}
# Clang compiles the sanitizer build in about half GCC's time, and its
# precompiled headers pay for themselves (GCC's do not); lld links the
# sanitized test programs faster. GCC remains the default compiler of a plain
# build, so both stay in use. The benchmarks are timed in a release build, so
# they are not built here.
compiler=()
if command -v clang++ >/dev/null; then
  compiler=(-DCMAKE_CXX_COMPILER=clang++ -DVANTOREL_PCH=ON)
  if command -v ld.lld >/dev/null; then
    compiler+=(-DCMAKE_EXE_LINKER_FLAGS=-fuse-ld=lld -DCMAKE_SHARED_LINKER_FLAGS=-fuse-ld=lld)
  fi
fi
# Sources compile in batches here too: on two cores that saves minutes, and
# the batches are the release build's, so a name two files share fails here.
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DVANTOREL_SANITIZE=ON -DVANTOREL_BENCH=OFF \
  -DVANTOREL_UNITY=ON "${compiler[@]}" >/dev/null
cmake --build "$build" -j "$(nproc)"

# GCC, Debian's default compiler, builds the optimised program exactly as the
# README installs it, so its warnings at -O3 fail here too. Many tests spend
# their time waiting in real time, so it builds beside them at a lower
# priority instead of after them.
release=${VANTOREL_RELEASE_BUILD:-build/release-gcc}
release_log=$(mktemp)
(
  cmake -S . -B "$release" -G Ninja -DCMAKE_BUILD_TYPE=Release -DVANTOREL_TESTS=OFF -DVANTOREL_BENCH=OFF \
    -DCMAKE_CXX_COMPILER=g++ >/dev/null &&
    nice -n 10 cmake --build "$release" -j "$(nproc)"
) >"$release_log" 2>&1 &
release_pid=$!

export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1:strict_string_checks=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
export QT_QPA_PLATFORM=offscreen
tests=0
# The real-program and desktop-session tests start first and spend minutes
# waiting on real time with little CPU (the full-disk one a minute and a
# half, the measuring one four and a half): two slots more than there are
# cores keep the short programs running beside them, not queued behind them.
ctest --test-dir "$build" --output-on-failure -j "$(($(nproc) + 2))" --timeout 300 || tests=$?

gcc=0
wait "$release_pid" || gcc=$?
if [ "$gcc" -ne 0 ]; then
  echo "The GCC release build failed:"
  grep -E -B2 -A12 'error|FAILED' "$release_log" | head -200 || tail -50 "$release_log"
else
  echo "The GCC release build succeeded."
fi
rm -f "$release_log"
[ "$tests" -eq 0 ] && [ "$gcc" -eq 0 ]
