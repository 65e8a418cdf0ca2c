#!/usr/bin/env bash
# play.sh -- installs what is missing, builds the game in Release and starts it.
# Any arguments go to the game (e.g. scripts/play.sh --windowed). It opens on the title and its
# menus unless the arguments ask for a match themselves.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/deps.sh
cmake --preset release >/dev/null
cmake --build --preset release --target tarnholme
menu=--menu
for arg in "$@"; do
    case $arg in
    --cpu | --rounds | --host | --join | --replay | --demo | --training | --frame-data | --menu | --help | -h | --version) menu= ;;
    esac
done
exec build/release/app/tarnholme $menu "$@"
