#!/usr/bin/env bash
# Installs the Debian packages Wexlo builds and tests with; only what is missing.
# Safe to run again: it does nothing when everything is present.
set -euo pipefail

packages=(
    build-essential cmake ninja-build ccache pkg-config
    libwxgtk3.2-dev libglu1-mesa-dev libglew-dev libftgl-dev
    libfreetype-dev libfontconfig-dev libfftw3-dev libtiff-dev
    libgtest-dev libgmock-dev libbenchmark-dev
    xvfb xauth gettext locales fonts-dejavu-core fonts-liberation2
)

missing=()
for p in "${packages[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
        missing+=("$p")
    fi
done

if [ ${#missing[@]} -gt 0 ]; then
    echo "install-deps: installing ${missing[*]}"
    sudo_cmd=()
    if [ "$(id -u)" -ne 0 ]; then sudo_cmd=(sudo); fi
    export DEBIAN_FRONTEND=noninteractive
    "${sudo_cmd[@]}" apt-get update -qq
    "${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
