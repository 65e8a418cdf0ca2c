#!/usr/bin/env bash
# play.sh -- installs what is missing, builds the game in Release and starts it.
# Any arguments go to the game (e.g. scripts/play.sh --windowed).
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/deps.sh
cmake --preset release >/dev/null
cmake --build --preset release --target tarnholme
exec build/release/app/tarnholme "$@"
