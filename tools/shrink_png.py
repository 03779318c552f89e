#!/usr/bin/env python3
"""Shrinks a screenshot of the game for the README: reads an 8-bit RGB or RGBA PNG (what the game's
screenshots are), scales it to WIDTH pixels wide by averaging the area each new pixel covers, and writes an
8-bit RGB PNG. Standard library only, so it runs wherever python3 does.

    tools/shrink_png.py IN.png OUT.png [WIDTH]    (WIDTH defaults to 360)
"""
import struct
import sys
import zlib

PNG_SIGNATURE = b"\x89PNG\r\n\x1a\n"


def read_png(path):
    data = open(path, "rb").read()
    if not data.startswith(PNG_SIGNATURE):
        sys.exit(f"{path}: not a PNG file")
    pos, idat, header = 8, [], None
    while pos < len(data):
        length, kind = struct.unpack(">I4s", data[pos:pos + 8])
        body = data[pos + 8:pos + 8 + length]
        pos += 12 + length
        if kind == b"IHDR":
            header = struct.unpack(">IIBBBBB", body)
        elif kind == b"IDAT":
            idat.append(body)
        elif kind == b"IEND":
            break
    if header is None:
        sys.exit(f"{path}: no PNG header")
    width, height, depth, colour, _, _, interlace = header
    if depth != 8 or colour not in (2, 6) or interlace != 0:
        sys.exit(f"{path}: only 8-bit, non-interlaced RGB or RGBA PNGs are read")
    channels = 3 if colour == 2 else 4
    raw = zlib.decompress(b"".join(idat))
    stride = width * channels
    rows, previous = [], bytearray(stride)
    for y in range(height):
        kind = raw[y * (stride + 1)]
        row = bytearray(raw[y * (stride + 1) + 1:(y + 1) * (stride + 1)])
        for i in range(stride):
            left = row[i - channels] if i >= channels else 0
            up = previous[i]
            up_left = previous[i - channels] if i >= channels else 0
            if kind == 1:
                row[i] = (row[i] + left) & 255
            elif kind == 2:
                row[i] = (row[i] + up) & 255
            elif kind == 3:
                row[i] = (row[i] + (left + up) // 2) & 255
            elif kind == 4:
                p = left + up - up_left
                pa, pb, pc = abs(p - left), abs(p - up), abs(p - up_left)
                row[i] = (row[i] + (left if pa <= pb and pa <= pc else up if pb <= pc else up_left)) & 255
        rows.append(row)
        previous = row
    # Alpha is dropped: the game's screenshots are opaque.
    pixels = [[list(r[x * channels:x * channels + 3]) for x in range(width)] for r in rows]
    return width, height, pixels


def weights(source, target):
    """For each target index, the (source index, share) pairs of the source span it covers."""
    scale = source / target
    out = []
    for t in range(target):
        start, end = t * scale, (t + 1) * scale
        parts, s = [], int(start)
        while s < end and s < source:
            share = min(end, s + 1) - max(start, s)
            if share > 1e-9:
                parts.append((s, share / scale))
            s += 1
        out.append(parts)
    return out


def shrink(width, height, pixels, new_width):
    new_height = max(1, round(height * new_width / width))
    across, down = weights(width, new_width), weights(height, new_height)
    narrow = [[[sum(row[s][c] * w for s, w in parts) for c in range(3)] for parts in across] for row in pixels]
    return new_width, new_height, [
        [[min(255, round(sum(narrow[s][x][c] * w for s, w in parts))) for c in range(3)] for x in range(new_width)]
        for parts in down
    ]


def write_png(path, width, height, pixels):
    raw = bytearray()
    previous = bytes(width * 3)
    for row in pixels:
        line = bytes(v for px in row for v in px)
        # Per row the filter that leaves the smallest sum of bytes, the usual heuristic.
        sub = bytes((line[i] - (line[i - 3] if i >= 3 else 0)) & 255 for i in range(len(line)))
        up = bytes((line[i] - previous[i]) & 255 for i in range(len(line)))
        cost = lambda b: sum(v if v < 128 else 256 - v for v in b)
        kind, body = min(((0, line), (1, sub), (2, up)), key=lambda kb: cost(kb[1]))
        raw.append(kind)
        raw += body
        previous = line

    def chunk(kind, body):
        return struct.pack(">I", len(body)) + kind + body + struct.pack(">I", zlib.crc32(kind + body))

    with open(path, "wb") as out:
        out.write(PNG_SIGNATURE)
        out.write(chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0)))
        out.write(chunk(b"IDAT", zlib.compress(bytes(raw), 9)))
        out.write(chunk(b"IEND", b""))


def main():
    if len(sys.argv) not in (3, 4):
        sys.exit(__doc__)
    new_width = int(sys.argv[3]) if len(sys.argv) == 4 else 360
    width, height, pixels = read_png(sys.argv[1])
    write_png(sys.argv[2], *shrink(width, height, pixels, new_width))


if __name__ == "__main__":
    main()
