#!/usr/bin/env bash
# sanitize.sh -- builds the test suite under a sanitizer and runs it: asan (ASan+UBSan) or tsan.
set -euo pipefail
cd "$(dirname "$0")/.."
preset=${1:?usage: scripts/sanitize.sh asan|tsan}
scripts/deps.sh
cmake --preset "$preset" >/dev/null
cmake --build --preset "$preset"
ctest --preset "$preset" -j"$(nproc)"
