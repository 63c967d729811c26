#!/usr/bin/env bash
# Builds the screenshot tool and renders every component under Xvfb, once per
# font family (GNOME's Cantarell and the DejaVu most desktops fall back to),
# each in its own folder; fails, naming them, when a label draws its text
# outside its rectangle:
#   scripts/screenshots.sh [OUTPUT_DIR] [NAME_FILTER]
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
out="${1:-$root/build/screenshots}"
filter="${2:-}"
build="$root/build/screenshots-tool"

launcher=()
command -v ccache >/dev/null && launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DVANTOREL_TESTS=OFF -DVANTOREL_TOOLS=ON -DVANTOREL_BENCH=OFF "${launcher[@]}" >/dev/null
cmake --build "$build" -j4 --target screenshots

mkdir -p "$out"
# Fixed fonts settings and no desktop theme, so pictures do not vary by machine.
export QT_QPA_PLATFORMTHEME=
export QT_SCALE_FACTOR=1
status=0
for family in "Cantarell" "DejaVu Sans"; do
  dir="$out/$(echo "$family" | tr 'A-Z ' 'a-z-')"
  mkdir -p "$dir"
  VANTOREL_SCREENSHOT_FONT="$family" \
    xvfb-run -a -s "-screen 0 1280x1024x24 -dpi 96" "$build/tools/screenshots/screenshots" --check-labels "$dir" $filter \
    || status=$?
done
exit "$status"
