#!/usr/bin/env bash
# package.sh -- builds what the Debian package holds (the programs, their data, icons, manual pages
# and changelog; not the tests and benchmarks) in the Release tree and makes the package from it:
# build/release/tarnholme_VERSION_ARCH.deb (its path is the last line written). The maintainer is
# the builder: DEBFULLNAME and DEBEMAIL, else git's user.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/deps.sh
# The changelog's date is the commit's, so that one commit always packs the same bytes.
if [ -z "${SOURCE_DATE_EPOCH:-}" ] && epoch=$(git log -1 --format=%ct 2>/dev/null); then
    export SOURCE_DATE_EPOCH=$epoch
fi
# cpack installs first; without this it would build every target of the tree before installing.
cmake --preset release -DCMAKE_SKIP_INSTALL_ALL_DEPENDENCY=ON >/dev/null
cmake --build --preset release --target package_contents
rm -f build/release/tarnholme_*.deb
(cd build/release && cpack -G DEB >/dev/null)
ls "$PWD"/build/release/tarnholme_*.deb
