#!/usr/bin/env bash
# package.sh -- builds the Release tree and makes the Debian package from it:
# build/release/tarnholme_VERSION_ARCH.deb (its path is the last line written).
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/deps.sh
cmake --preset release >/dev/null
cmake --build --preset release
rm -f build/release/tarnholme_*.deb
(cd build/release && cpack -G DEB >/dev/null)
ls "$PWD"/build/release/tarnholme_*.deb
