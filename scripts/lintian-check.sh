#!/usr/bin/env bash
# lintian-check.sh -- Debian's package checker on the package: no error and no warning may remain
# (lintian's informational notes are shown but pass).
# Usage: scripts/lintian-check.sh build/release/tarnholme_VERSION_ARCH.deb
set -euo pipefail
[ $# -eq 1 ] && [ -f "$1" ] || { echo "usage: $0 PACKAGE.deb" >&2; exit 2; }
"$(dirname "$0")/deps.sh" lintian
# Exit status 0 from --fail-on warning: nothing at warning level or above.
if lintian --fail-on error,warning --display-info "$1"; then
    echo "lintian: no errors or warnings in $(basename "$1")"
else
    echo "lintian: $(basename "$1") has the errors or warnings above" >&2
    exit 1
fi
