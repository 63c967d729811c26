#!/usr/bin/env bash
# Installs every Debian package Vantorel needs to build, test and run.
# Idempotent: quiet and quick when everything is already there.
set -euo pipefail

packages=(
  build-essential clang lld cmake ninja-build pkg-config git
  libgtest-dev libgmock-dev libbenchmark-dev
  libsqlite3-dev libicu-dev nlohmann-json3-dev libspdlog-dev libsimdjson-dev
  libcurl4-openssl-dev ca-certificates  # usage events and crash reports over https
  libssl-dev openssl  # the transport tests' local TLS server and its throwaway certificates
  qt6-base-dev qt6-base-dev-tools libqt6svg6-dev libgl-dev
  xvfb xauth dbus dbus-x11 fonts-dejavu-core fonts-cantarell
  dunst  # a real notification server for the notification tests
  python3  # an interpreter-hosted application for the quitting tests
  desktop-file-utils appstream  # the install test validates the desktop entry and metainfo
  qt6-wayland libxcb1-dev x11-utils  # the Wayland platform; X11 screenshots and queries in the desktop tests
  openbox trayer xdotool  # the X11 desktop the tests start: window manager, XEmbed tray, a user's clicks
  sway waybar grim wtype  # the Wayland desktop the tests start: compositor, tray host, screenshots, keys
)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done
[ ${#missing[@]} -eq 0 ] && exit 0

sudo=""
if [ "$(id -u)" -ne 0 ]; then sudo="sudo"; fi
echo "Installing: ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
$sudo apt-get update -qq
$sudo apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
