#!/usr/bin/python3
"""web-images.py -- the web page's pictures, made from the game's own: the still the page opens on
(a screenshot of the headless game, a 24-bit BMP) and the icons at the sizes an installed web app
asks for (the desktop's icons, 8-bit RGBA PNGs, enlarged pixel by pixel). Both are written as
compressed PNGs.

Usage: web-images.py still IN.bmp OUT.png
       web-images.py icon IN.png FACTOR OUT.png

Only the game's own files are read: uncompressed 24-bit BMPs, bottom-up or top-down, and the
desktop icons' PNGs (8-bit RGBA, unfiltered rows).
"""
import struct
import sys
import zlib


def read_bmp(path):
    data = open(path, "rb").read()
    if len(data) < 54 or data[:2] != b"BM":
        sys.exit(f"web-images.py: {path} is not a BMP picture")
    offset = struct.unpack_from("<I", data, 10)[0]
    width, height, _, bits, compression = struct.unpack_from("<iiHHI", data, 18)
    if bits != 24 or compression != 0 or width <= 0 or height == 0 or width > 4096 or abs(height) > 4096:
        sys.exit(f"web-images.py: {path} is not an uncompressed 24-bit BMP")
    stride = (width * 3 + 3) & ~3
    if offset + stride * abs(height) > len(data):
        sys.exit(f"web-images.py: {path} is shorter than its picture")
    rows = []
    for y in range(abs(height)):
        # A positive height stores the bottom row first.
        source = abs(height) - 1 - y if height > 0 else y
        row = data[offset + source * stride : offset + source * stride + width * 3]
        rgb = bytearray(row)
        rgb[0::3], rgb[2::3] = row[2::3], row[0::3]  # BMP keeps blue, green, red
        rows.append(bytes(rgb))
    return width, abs(height), rows


def read_icon(path):
    data = open(path, "rb").read()
    if data[:8] != b"\x89PNG\r\n\x1a\n" or len(data) < 33:
        sys.exit(f"web-images.py: {path} is not a PNG picture")
    width, height, depth, colour, _, _, interlace = struct.unpack_from(">IIBBBBB", data, 16)
    if depth != 8 or colour != 6 or interlace != 0 or not 0 < width <= 4096 or not 0 < height <= 4096:
        sys.exit(f"web-images.py: {path} is not an 8-bit RGBA PNG")
    compressed, at = b"", 8
    while at + 8 <= len(data):
        length, kind = struct.unpack_from(">I4s", data, at)
        if kind == b"IDAT":
            compressed += data[at + 8 : at + 8 + length]
        at += 12 + length
    try:
        raw = zlib.decompress(compressed)
    except zlib.error as error:
        sys.exit(f"web-images.py: {path}: {error}")
    stride = 1 + width * 4
    if len(raw) != stride * height or any(raw[y * stride] != 0 for y in range(height)):
        sys.exit(f"web-images.py: {path} has filtered or missing rows")
    return width, height, [raw[y * stride + 1 : (y + 1) * stride] for y in range(height)]


def enlarged(width, height, rows, factor):
    """Each pixel as a factor x factor block: the icon's pixels stay sharp."""
    wide = [b"".join(row[x * 4 : x * 4 + 4] * factor for x in range(width)) for row in rows]
    return width * factor, height * factor, [row for row in wide for _ in range(factor)]


def png_chunk(kind, body):
    return struct.pack(">I", len(body)) + kind + body + struct.pack(">I", zlib.crc32(kind + body))


def write_png(path, width, height, rows, colour=2):
    header = struct.pack(">IIBBBBB", width, height, 8, colour, 0, 0, 0)
    pixels = b"".join(b"\x00" + row for row in rows)  # filter 0 on every row
    with open(path, "wb") as out:
        out.write(b"\x89PNG\r\n\x1a\n")
        out.write(png_chunk(b"IHDR", header))
        out.write(png_chunk(b"IDAT", zlib.compress(pixels, 9)))
        out.write(png_chunk(b"IEND", b""))


def main():
    args = sys.argv[1:]
    if len(args) == 3 and args[0] == "still":
        write_png(args[2], *read_bmp(args[1]))
    elif len(args) == 4 and args[0] == "icon" and args[2].isdigit() and 1 <= int(args[2]) <= 16:
        write_png(args[3], *enlarged(*read_icon(args[1]), int(args[2])), colour=6)
    else:
        sys.exit("usage: web-images.py still IN.bmp OUT.png | icon IN.png FACTOR OUT.png")


if __name__ == "__main__":
    main()
