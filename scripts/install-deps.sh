#!/usr/bin/env bash
# Installs the Debian 12 packages that building, running and testing Ombrix need.
# Works as root or through sudo.
set -euo pipefail

packages=(
    build-essential cmake ninja-build ccache git lld
    qt6-base-dev qt6-svg-dev qt6-pdf-dev qt6-l10n-tools qt6-tools-dev qt6-qpa-plugins libgl-dev
    p7zip-full
    util-linux xvfb xauth libxcb1-dev xdotool imagemagick
    fonts-dejavu-core fonts-dejavu-extra
    libbenchmark-dev
    libssl-dev
    openssl e2fsprogs
    python3
)

if [ "$(id -u)" -eq 0 ]; then
    run() { "$@"; }
else
    run() { sudo "$@"; }
fi

missing=()
for p in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done

if [ ${#missing[@]} -gt 0 ]; then
    export DEBIAN_FRONTEND=noninteractive
    run apt-get update
    run apt-get install -y --no-install-recommends "${missing[@]}"
fi
