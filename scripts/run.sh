#!/usr/bin/env bash
# Installs what is needed, builds an optimised Vantorel and starts it.
# Arguments are passed on (e.g. --demo).
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=Release -DVANTOREL_TESTS=OFF -DVANTOREL_BENCH=OFF >/dev/null
cmake --build build/release -j "$(nproc)" --target vantorel
exec build/release/src/desktop/vantorel "$@"
