#!/usr/bin/env bash
# Installs every Debian package that building, running and testing Pellor needs.
# Packages already present are skipped, so a second run is quick and offline.
set -euo pipefail

packages=(
    cmake ninja-build g++ ccache pkg-config
    qt6-base-dev qt6-charts-dev qt6-svg-dev qt6-httpserver-dev
    libqt6opengl6-dev libgl-dev libegl-dev libopengl-dev libvulkan-dev libxkbcommon-dev
    libqt6sql6-sqlite libsqlite3-dev qt6-qpa-plugins
    qtkeychain-qt6-dev qcoro-qt6-dev
    libicu-dev libcmark-gfm-dev libcmark-gfm-extensions-dev libgumbo-dev libxcb1-dev
    libbenchmark-dev
    xvfb xauth dbus dbus-x11 gnome-keyring
    openbox xdotool x11-utils
    fonts-dejavu-core fonts-noto-color-emoji desktop-file-utils
)

missing=()
for package in "${packages[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed"; then
        missing+=("$package")
    fi
done

if [ ${#missing[@]} -eq 0 ]; then
    exit 0
fi

sudo_cmd=()
if [ "$(id -u)" -ne 0 ]; then
    sudo_cmd=(sudo)
fi
echo "Installing: ${missing[*]}"
"${sudo_cmd[@]}" apt-get update -qq
DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get install -y --no-install-recommends "${missing[@]}"
