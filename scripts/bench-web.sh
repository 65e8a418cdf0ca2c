#!/usr/bin/env bash
# bench-web.sh -- the browser build against the native program on this machine, in one run: the
# virtual-time demo per frame in headless chromium over the native headless run, the click to the
# first frame, the download, and the mixing rates of WebAssembly's scalar and vector forms (under
# node) beside the native ones. Prints "name value" lines after the machine line. Wall times: run
# it on a quiet machine.
set -euo pipefail
cd "$(dirname "$0")/.."
export CMAKE_CXX_COMPILER_LAUNCHER=${CMAKE_CXX_COMPILER_LAUNCHER:-ccache}
export CMAKE_C_COMPILER_LAUNCHER=${CMAKE_C_COMPILER_LAUNCHER:-ccache}
scripts/deps.sh chromium
command -v npm >/dev/null || scripts/deps.sh npm
scripts/web.sh >/dev/null
cmake --build --preset release --target tarnholme tarn_mix_rate >/dev/null
scripts/web-unit.sh --build tarn_mix_rate >/dev/null

cpu=$(grep -m1 'model name' /proc/cpuinfo | cut -d: -f2 | sed 's/^ *//')
echo "machine: $cpu, $(nproc) cores, load average $(cut -d' ' -f1-3 /proc/loadavg), $(date -u '+%Y-%m-%d %H:%M') UTC," \
    "chromium $(chromium --version 2>/dev/null | awk '{print $2}'), node $(node --version)"
build/release/bench/web/tarn_mix_rate | sed 's/^mix \([a-z0-9]*\) /native_mix_mframes_per_s_\1 /'
node --no-experimental-fetch build/web-tests/bench/web/tarn_mix_rate.js | sed 's/^mix \([a-z0-9]*\) /wasm_mix_mframes_per_s_\1 /'
cd tests/web
npm ci --no-audit --no-fund --loglevel=error >/dev/null
node measure.mjs
