#!/usr/bin/env bash
# Installs a build into a temporary root (DESTDIR) and checks that a desktop
# would list the program: the executable, the desktop entry, the icon at every
# size and the AppStream metainfo, the last two validated by their own tools.
# Usage: check-install.sh <build dir> "<icon sizes>"
# Exits 77 (skipped) only when a validator is not installed.
set -euo pipefail
build=$1
sizes=${2//;/ }
root=$(mktemp -d)
trap 'rm -rf "$root"' EXIT

DESTDIR="$root" cmake --install "$build" --prefix /usr >/dev/null
usr=$root/usr
fail=0
problem() { echo "install: $*"; fail=1; }

[ -x "$usr/bin/vantorel" ] || problem "no executable bin/vantorel"
entry=$usr/share/applications/vantorel.desktop
[ -f "$entry" ] || problem "no desktop entry share/applications/vantorel.desktop"
[ -f "$usr/share/icons/hicolor/scalable/apps/vantorel.svg" ] || problem "no scalable icon"
for s in $sizes; do
  png=$usr/share/icons/hicolor/${s}x${s}/apps/vantorel.png
  if [ ! -f "$png" ]; then
    problem "no ${s}x${s} icon"
    continue
  fi
  # The PNG header's width and height (big-endian, bytes 16 to 23).
  read -r w h < <(od -An -tu1 -j16 -N8 "$png" |
    awk '{print $1*16777216+$2*65536+$3*256+$4, $5*16777216+$6*65536+$7*256+$8}')
  [ "$w" = "$s" ] && [ "$h" = "$s" ] || problem "${s}x${s} icon is ${w}x${h}"
done
metainfo=$(find "$usr/share/metainfo" -name '*.metainfo.xml' 2>/dev/null | head -n 1)
[ -n "$metainfo" ] || problem "no metainfo in share/metainfo"
[ "$fail" -eq 0 ] || exit 1

# The entry starts the installed program by name and names the installed icon;
# the metainfo launches this entry.
grep -qx 'Exec=vantorel' "$entry" || problem "the entry does not start vantorel"
grep -qx 'Icon=vantorel' "$entry" || problem "the entry does not name the icon vantorel"
grep -q '<launchable type="desktop-id">vantorel.desktop</launchable>' "$metainfo" ||
  problem "the metainfo does not launch vantorel.desktop"
[ "$fail" -eq 0 ] || exit 1

for tool in desktop-file-validate appstreamcli; do
  if ! command -v "$tool" >/dev/null; then
    echo "skipped: $tool is not installed (scripts/install-deps.sh installs it); the files are in place"
    exit 77
  fi
done

# Clean means no error, no warning and no hint.
out=$(desktop-file-validate "$entry" 2>&1) || problem "desktop-file-validate failed"
[ -z "$out" ] || problem "desktop-file-validate: $out"
appstreamcli validate --no-net "$metainfo" >/dev/null 2>&1 || {
  appstreamcli validate --no-net "$metainfo" || true
  problem "appstreamcli validate failed"
}
exit "$fail"
