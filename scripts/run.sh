#!/usr/bin/env bash
# Installs what is needed, builds an optimised Vantorel and starts it.
# Arguments are passed on (e.g. --demo). Started as root, the program runs as
# the desktop's user where there is one: it measures for that user, keeps
# their files and shows on their desktop.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=Release -DVANTOREL_TESTS=OFF -DVANTOREL_BENCH=OFF >/dev/null
cmake --build build/release -j "$(nproc)" --target vantorel
program="$PWD/build/release/src/desktop/vantorel"

# The user of the desktop and the display of their session: whoever called
# sudo (with the display this shell names), else the user of the active local
# graphical session.
user=""
session_display=""
find_desktop_user() {
  if [ -n "${SUDO_USER:-}" ] && [ "$SUDO_USER" != root ]; then
    user="$SUDO_USER"
    return
  fi
  command -v loginctl >/dev/null || return 0
  local id props
  for id in $(loginctl list-sessions --no-legend 2>/dev/null | awk '{print $1}'); do
    props=$(loginctl show-session "$id" -p Active -p Remote -p Class -p Type -p Name -p Display 2>/dev/null) || continue
    if grep -qx 'Active=yes' <<<"$props" && grep -qx 'Remote=no' <<<"$props" && grep -qx 'Class=user' <<<"$props" &&
      grep -Eqx 'Type=(x11|wayland)' <<<"$props"; then
      user=$(sed -n 's/^Name=//p' <<<"$props")
      session_display=$(sed -n 's/^Display=//p' <<<"$props")
      return
    fi
  done
}

if [ "$(id -u)" -eq 0 ]; then find_desktop_user; fi
if [ -z "$user" ] || [ "$user" = root ]; then exec "$program" "$@"; fi

uid=$(id -u "$user")
runtime="/run/user/$uid"
# A clean environment: root's own folders must not become the user's.
vars=("PATH=/usr/local/bin:/usr/bin:/bin" "HOME=$(getent passwd "$user" | cut -d: -f6)" "USER=$user"
  "LOGNAME=$user")
[ -d "$runtime" ] && vars+=("XDG_RUNTIME_DIR=$runtime")
for name in LANG LANGUAGE LC_ALL LC_MESSAGES LC_NUMERIC LC_TIME XDG_CURRENT_DESKTOP XDG_SESSION_TYPE DISPLAY \
  WAYLAND_DISPLAY XAUTHORITY; do
  if [ -n "${!name:-}" ]; then vars+=("$name=${!name}"); fi
done
[ -S "$runtime/bus" ] && vars+=("DBUS_SESSION_BUS_ADDRESS=unix:path=$runtime/bus")
# Nothing named here: the session's own display.
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  for socket in "$runtime"/wayland-*; do
    if [ -S "$socket" ]; then
      vars+=("WAYLAND_DISPLAY=${socket##*/}")
      break
    fi
  done
  if [ -n "$session_display" ]; then vars+=("DISPLAY=$session_display"); fi
fi

# The build may lie where the user cannot reach it (under /root): then a copy
# the user can run.
if ! runuser -u "$user" -- test -x "$program"; then
  copy=$(mktemp -d /tmp/vantorel-run.XXXXXX)
  install -m 0755 "$program" "$copy/vantorel"
  chmod 0755 "$copy"
  program="$copy/vantorel"
fi
echo "Starting Vantorel as $user, the desktop's user."
exec runuser -u "$user" -- env -i "${vars[@]}" "$program" "$@"
