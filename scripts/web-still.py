#!/usr/bin/python3
"""web-still.py -- turns a screenshot of the headless game (a 24-bit BMP) into the PNG the web page
opens on, so that players see the game before they press Start.

Usage: web-still.py IN.bmp OUT.png

Only the game's own screenshots are read: uncompressed 24-bit BMPs, bottom-up or top-down.
"""
import struct
import sys
import zlib


def read_bmp(path):
    data = open(path, "rb").read()
    if len(data) < 54 or data[:2] != b"BM":
        sys.exit(f"web-still.py: {path} is not a BMP picture")
    offset = struct.unpack_from("<I", data, 10)[0]
    width, height, _, bits, compression = struct.unpack_from("<iiHHI", data, 18)
    if bits != 24 or compression != 0 or width <= 0 or height == 0 or width > 4096 or abs(height) > 4096:
        sys.exit(f"web-still.py: {path} is not an uncompressed 24-bit BMP")
    stride = (width * 3 + 3) & ~3
    if offset + stride * abs(height) > len(data):
        sys.exit(f"web-still.py: {path} is shorter than its picture")
    rows = []
    for y in range(abs(height)):
        # A positive height stores the bottom row first.
        source = abs(height) - 1 - y if height > 0 else y
        row = data[offset + source * stride : offset + source * stride + width * 3]
        rgb = bytearray(row)
        rgb[0::3], rgb[2::3] = row[2::3], row[0::3]  # BMP keeps blue, green, red
        rows.append(bytes(rgb))
    return width, abs(height), rows


def png_chunk(kind, body):
    return struct.pack(">I", len(body)) + kind + body + struct.pack(">I", zlib.crc32(kind + body))


def write_png(path, width, height, rows):
    header = struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0)
    pixels = b"".join(b"\x00" + row for row in rows)  # filter 0 on every row
    with open(path, "wb") as out:
        out.write(b"\x89PNG\r\n\x1a\n")
        out.write(png_chunk(b"IHDR", header))
        out.write(png_chunk(b"IDAT", zlib.compress(pixels, 9)))
        out.write(png_chunk(b"IEND", b""))


def main():
    if len(sys.argv) != 3:
        sys.exit("usage: web-still.py IN.bmp OUT.png")
    write_png(sys.argv[2], *read_bmp(sys.argv[1]))


if __name__ == "__main__":
    main()
