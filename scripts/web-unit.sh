#!/usr/bin/env bash
# web-unit.sh -- builds the mixing and blitting test suites for WebAssembly (with its 128-bit
# vectors) into build/web-tests/ and runs them under node: every form of the mixing routines and
# the blitter's vector paths checked against the scalar references, as on the desktop.
#
# Usage: scripts/web-unit.sh                  build and run the suites
#        scripts/web-unit.sh --build TARGET...  only build the named targets (for bench-web.sh)
set -euo pipefail
cd "$(dirname "$0")/.."
export EMSDK_PYTHON=/usr/bin/python3
export NODE_PATH=/usr/share/nodejs
scripts/deps.sh emscripten python3 googletest

dir=build/web-tests
emcmake cmake -S . -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=Release -DTARN_WITH_SDL=OFF \
    -DTARN_BUILD_TESTS=ON -DTARN_WERROR=ON >/dev/null
if [ "${1:-}" = "--build" ]; then
    shift
    cmake --build "$dir" --target "$@"
    exit 0
fi
[ $# -eq 0 ] || { echo "usage: scripts/web-unit.sh [--build TARGET...]" >&2; exit 2; }
cmake --build "$dir" --target tarn_sound_tests tarn_render_tests
(cd "$dir" && ctest --output-on-failure -R 'tarn_(sound|render)_tests')
