#!/usr/bin/env bash
# test.sh -- installs what is missing, builds everything in Release and runs the whole test suite.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/deps.sh
cmake --preset release >/dev/null
cmake --build --preset release
ctest --preset release -j"$(nproc)"
