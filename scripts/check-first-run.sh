#!/usr/bin/env bash
# check-first-run.sh -- the README's play command on this checkout, as a newcomer runs it, without
# a screen: the demo must find every data file, reach its knock-out and leave a picture that shows
# the scene and both fighters.
set -euo pipefail
cd "$(dirname "$0")/.."
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

scripts/play.sh --headless --demo --screenshot "last:$work/first-run.bmp" 2>"$work/stderr"
cat "$work/stderr"
# Only the data folder and the summary: any other line is a missing or refused file.
if grep -v -e '^tarnholme: data folder ' -e '^tarnholme: [0-9]* frames shown; ' "$work/stderr"; then
    echo "check-first-run: the game complained at start (above)"; exit 1
fi
grep -q '^tarnholme: [0-9]* frames shown; fighter [12] knocked out at frame ' "$work/stderr" \
    || { echo "check-first-run: the demo did not reach its knock-out"; exit 1; }

# The scene fills the picture with many colours; each fighter's bank has colours of its own, and
# the knock-out only happens when both fighters' frames are there to collide.
python3 - "$work/first-run.bmp" <<'PY'
import struct, sys
data = open(sys.argv[1], "rb").read()
width, height = struct.unpack_from("<ii", data, 18)
bits = struct.unpack_from("<H", data, 28)[0]
offset = struct.unpack_from("<I", data, 10)[0]
assert (width, height, bits) == (320, 200, 24), (width, height, bits)
row = (width * 3 + 3) & ~3
pixels = [data[offset + y * row + x * 3: offset + y * row + x * 3 + 3] for y in range(height) for x in range(width)]
colours = len(set(pixels))
black = sum(1 for p in pixels if p == b"\0\0\0") / len(pixels)
print(f"check-first-run: {colours} colours, {black:.1%} black")
sys.exit(0 if colours >= 64 and black < 0.1 else "check-first-run: the picture does not show the scene")
PY
echo "check-first-run: the play command works"
