#!/usr/bin/env bash
# package-check.sh -- installs the Debian package with apt, plays the headless demo with the
# installed game from an empty folder (no --data: the game finds its installed data), checks the
# picture and what the package holds, and purges the package again, also when a check fails.
# Usage: scripts/package-check.sh build/release/tarnholme_VERSION_ARCH.deb
set -euo pipefail
[ $# -eq 1 ] && [ -f "$1" ] || { echo "usage: $0 PACKAGE.deb" >&2; exit 2; }
deb_dir=$(cd "$(dirname "$1")" && pwd)
deb_name=$(basename "$1")
sudo=""
if [ "$(id -u)" -ne 0 ]; then sudo="sudo"; fi
export DEBIAN_FRONTEND=noninteractive
work=$(mktemp -d)

remove() {
    $sudo apt-get purge -y -qq tarnholme >/dev/null 2>&1 || true
    rm -rf "$work"
}
trap remove EXIT
fail() { echo "package check: $*" >&2; exit 1; }

# apt reads a local file only when its name has a path: ./tarnholme_*.deb
(cd "$deb_dir" && $sudo apt-get install -y -qq "./$deb_name" >/dev/null) || fail "apt-get install ./$deb_name failed"

# The game and its tools where Debian puts games, the plugin in the architecture's library folder.
plugin=/usr/lib/$(dpkg-architecture -qDEB_HOST_MULTIARCH)/tarnholme/xmplay_sdl.so
for f in /usr/games/tarnholme /usr/games/xmplay /usr/games/sprtool /usr/share/tarnholme/GRUNDA.SPR \
    /usr/share/tarnholme/TEMA1.XM /usr/share/tarnholme/DEMO.KEYS /usr/share/doc/tarnholme/copyright \
    /usr/share/doc/tarnholme/changelog.gz "$plugin"; do
    [ -s "$f" ] || fail "$f is missing"
done
[ ! -e /usr/bin/tarnholme ] && [ ! -e /usr/bin/xmplay ] || fail "programs are in /usr/bin too"
dpkg-query -W -f='${Depends}\n' tarnholme | grep -q libsdl2 || fail "the package does not depend on libsdl2"

# From an empty folder, with an empty HOME: the installed game, its installed data, nothing else.
(cd "$work" && HOME="$work" /usr/games/tarnholme --headless --demo --screenshot last:demo.bmp 2>"$work/err") \
    || fail "the demo failed: $(cat "$work/err")"
grep -q '^tarnholme: data folder /usr/share/tarnholme$' "$work/err" || fail "data: $(head -n 1 "$work/err")"
grep -q 'knocked out' "$work/err" || fail "the demo did not end in a knock-out: $(tail -n 1 "$work/err")"
# xmplay's live play loads its audio device from the installed plugin.
echo q | SDL_AUDIODRIVER=dummy /usr/games/xmplay /usr/share/tarnholme/TEMA1.XM >/dev/null 2>"$work/err" \
    || fail "xmplay could not play: $(cat "$work/err")"
# 320 x 200 pixels of 24 bits behind a 54-byte header
[ "$(head -c 2 "$work/demo.bmp")" = BM ] || fail "demo.bmp is not a BMP picture"
[ "$(stat -c %s "$work/demo.bmp")" -eq $((54 + 320 * 200 * 3)) ] || fail "demo.bmp has the wrong size"

trap - EXIT
remove
! dpkg-query -W -f='${Status}\n' tarnholme 2>/dev/null | grep -q 'ok installed' || fail "tarnholme is still installed"
[ ! -e /usr/share/tarnholme ] && [ ! -e /usr/games/tarnholme ] || fail "files were left behind"
echo "package check: installed, played the demo without --data, removed"
