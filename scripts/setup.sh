#!/usr/bin/env bash
# Shared set-up for ./run and ./test: makes sure the Debian packages the build
# needs are present, then configures and builds the project into build/.
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build_dir="${VELA_BUILD_DIR:-$root/build}"

packages=(
    build-essential cmake ninja-build pkg-config python3 ccache
    juce-modules-source juce-tools
    libasound2-dev libjack-jackd2-dev
    libfreetype-dev libfontconfig1-dev libpng-dev libjpeg-dev libcurl4-openssl-dev
    libgl-dev libx11-dev libxrandr-dev libxinerama-dev libxcursor-dev libxcomposite-dev libxext-dev
    libgtest-dev libbenchmark-dev clang libclang-rt-14-dev
    liblilv-dev lilv-utils
    xvfb xauth xdotool imagemagick x11-utils
)

missing=()
for p in "${packages[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
        missing+=("$p")
    fi
done

if [ ${#missing[@]} -gt 0 ]; then
    if [ "$(id -u)" -eq 0 ]; then
        echo "Installing Debian packages: ${missing[*]}"
        export DEBIAN_FRONTEND=noninteractive
        apt-get update -qq
        apt-get install -y -qq --no-install-recommends "${missing[@]}"
    else
        echo "These Debian packages are missing: ${missing[*]}" >&2
        echo "Install them with: sudo apt-get install ${missing[*]}" >&2
        exit 1
    fi
fi

jobs="$(nproc 2>/dev/null || echo 2)"
source "$root/scripts/ccache.sh"
cmake -S "$root" -B "$build_dir" -G Ninja -DCMAKE_BUILD_TYPE=Release "${vela_compiler_launcher[@]}"
cmake --build "$build_dir" --parallel "$jobs"
