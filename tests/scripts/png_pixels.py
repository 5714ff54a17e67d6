"""Prints the colours of a PNG image at given points, as a renderer drew
them: a reader of the plain PNG forms (8 bits a channel, grey, RGB or RGBA,
not interlaced) on Python's zlib alone.

usage: png_pixels.py PNG X,Y [X,Y ...]
Prints one line "R G B" per point (alpha dropped), or a fault and exits 1.
"""
import struct
import sys
import zlib

CHANNELS = {0: 1, 2: 3, 4: 2, 6: 4}  # colour type: samples a pixel


def chunks(data):
    at = 8
    while at < len(data):
        (length,) = struct.unpack(">I", data[at : at + 4])
        kind = data[at + 4 : at + 8]
        yield kind, data[at + 8 : at + 8 + length]
        at += 12 + length


def paeth(a, b, c):
    p = a + b - c
    pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
    if pa <= pb and pa <= pc:
        return a
    return b if pb <= pc else c


def unfilter(raw, width, height, bpp):
    stride = width * bpp
    rows = []
    previous = bytearray(stride)
    at = 0
    for _ in range(height):
        kind = raw[at]
        line = bytearray(raw[at + 1 : at + 1 + stride])
        at += 1 + stride
        for i in range(stride):
            left = line[i - bpp] if i >= bpp else 0
            up = previous[i]
            corner = previous[i - bpp] if i >= bpp else 0
            if kind == 1:
                line[i] = (line[i] + left) & 0xFF
            elif kind == 2:
                line[i] = (line[i] + up) & 0xFF
            elif kind == 3:
                line[i] = (line[i] + (left + up) // 2) & 0xFF
            elif kind == 4:
                line[i] = (line[i] + paeth(left, up, corner)) & 0xFF
        rows.append(line)
        previous = line
    return rows


def main():
    data = open(sys.argv[1], "rb").read()
    if data[:8] != b"\x89PNG\r\n\x1a\n":
        print("FAULT: not a PNG file")
        return 1
    header = None
    compressed = b""
    for kind, body in chunks(data):
        if kind == b"IHDR":
            header = struct.unpack(">IIBBBBB", body)
        elif kind == b"IDAT":
            compressed += body
    width, height, depth, colour_type, _, _, interlace = header
    if depth != 8 or interlace != 0 or colour_type not in CHANNELS:
        print(f"FAULT: a PNG form this reader does not know: {header}")
        return 1
    bpp = CHANNELS[colour_type]
    rows = unfilter(zlib.decompress(compressed), width, height, bpp)
    for point in sys.argv[2:]:
        x, y = (int(float(v)) for v in point.split(","))
        pixel = rows[y][x * bpp : x * bpp + bpp]
        rgb = list(pixel[:3]) if bpp >= 3 else [pixel[0]] * 3
        print(*rgb)
    return 0


if __name__ == "__main__":
    sys.exit(main())
