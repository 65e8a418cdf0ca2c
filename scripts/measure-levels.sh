#!/usr/bin/env bash
# measure-levels.sh -- builds the release tree and plays seeded matches against the computer on the
# headless backend: level 3 against level 1, a player who only holds punch against level 2, and
# each level's longest opening let pass and frames outside the picture. Usage: [MATCHES] (50).
set -euo pipefail
cd "$(dirname "$0")/.."
cmake --preset release >/dev/null
cmake --build --preset release --target measure-levels game_data >/dev/null
build/release/tools/levels/measure-levels build/release/data "${1:-50}" 2>/dev/null
