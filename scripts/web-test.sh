#!/usr/bin/env bash
# web-test.sh -- builds the browser version and the native game, then runs the browser tests
# (tests/web) in Debian's chromium, headless, against a server on loopback; first the mixing and
# blitting suites built for WebAssembly run under node (scripts/web-unit.sh).
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/deps.sh chromium
# npm comes with the nodejs that emscripten brought, or else from Debian.
command -v npm >/dev/null || scripts/deps.sh npm
scripts/web-unit.sh
scripts/web.sh
# The frame hashes are compared with the native headless run of the same demo.
cmake --build --preset release --target tarnholme
cd tests/web
npm ci --no-audit --no-fund --loglevel=error
npm test
