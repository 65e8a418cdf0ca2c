#!/usr/bin/env bash
# deps.sh -- installs the Debian packages the build, tests and tools need, if any is missing.
# Usage: scripts/deps.sh [extra-package ...]
set -euo pipefail

packages=(cmake ninja-build g++ pkg-config libsdl2-dev googletest libgtest-dev libgmock-dev
    libbenchmark-dev clang libclang-rt-dev libpng-dev zlib1g-dev xvfb xauth dpkg-dev desktop-file-utils libenet-dev libcli11-dev
    libnats-dev nats-server coturn libnice-dev libsodium-dev python3 "$@")

missing=()
for p in "${packages[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
        missing+=("$p")
    fi
done
[ ${#missing[@]} -eq 0 ] && exit 0

echo "Installing: ${missing[*]}"
sudo=""
if [ "$(id -u)" -ne 0 ]; then sudo="sudo"; fi
export DEBIAN_FRONTEND=noninteractive
$sudo apt-get update -qq
$sudo apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
