#!/usr/bin/env bash
# training-screenshot.sh -- makes docs/training.png: a headless training session frozen on a
# strike with every overlay shown, and the frame-data table the docs print beside it.
#
# Usage: scripts/training-screenshot.sh   (builds tarnholme in build/release first)
set -euo pipefail
cd "$(dirname "$0")/.."
cmake --build --preset release --target tarnholme >/dev/null
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
build/release/app/tarnholme --headless --training --keys scripts/training-screenshot.keys --frames 340 \
    --screenshot "335:$work/training.bmp" 2>/dev/null
# The game writes BMP pictures; the docs keep PNG. 16-bit (5-6-5 or 5-5-5) and 24/32-bit BMPs are
# read, written as 8-bit RGB PNG.
python3 - "$work/training.bmp" docs/training.png <<'PY'
import struct, sys, zlib
data = open(sys.argv[1], 'rb').read()
offset = struct.unpack_from('<I', data, 10)[0]
width, height = struct.unpack_from('<ii', data, 18)
bits, compression = struct.unpack_from('<HI', data, 28)
stride = (width * bits // 8 + 3) & ~3
rows = []
for y in range(abs(height)):
    row, line = data[offset + y * stride:], bytearray(b'\0')
    for x in range(width):
        if bits == 16:
            v = struct.unpack_from('<H', row, 2 * x)[0]
            if compression == 3:
                rgb = (v >> 11 & 31) * 255 // 31, (v >> 5 & 63) * 255 // 63, (v & 31) * 255 // 31
            else:
                rgb = (v >> 10 & 31) * 255 // 31, (v >> 5 & 31) * 255 // 31, (v & 31) * 255 // 31
        else:
            b, g, r = row[x * bits // 8:x * bits // 8 + 3]
            rgb = r, g, b
        line += bytes(rgb)
    rows.append(bytes(line))
if height > 0:
    rows.reverse()
def chunk(kind, body):
    return struct.pack('>I', len(body)) + kind + body + struct.pack('>I', zlib.crc32(kind + body))
png = b'\x89PNG\r\n\x1a\n' + chunk(b'IHDR', struct.pack('>IIBBBBB', width, abs(height), 8, 2, 0, 0, 0))
png += chunk(b'IDAT', zlib.compress(b''.join(rows), 9)) + chunk(b'IEND', b'')
open(sys.argv[2], 'wb').write(png)
PY
echo "wrote docs/training.png"
build/release/app/tarnholme --frame-data
