#!/usr/bin/env python3
"""Plots interleaved stereo float32 files (the engine's golden references, or
the 32-bit float stereo WAV files of zk417_render) to PNG.

    plot_golden.py OUT.png FILE.f32|FILE.wav [...]

One row per file, left channel above right; each pixel column shows the
minimum and maximum of the samples it covers. Needs only the standard library.
"""

import struct
import sys
import zlib

WIDTH = 1200
ROW_HEIGHT = 110
LABEL_GAP = 4


def read_stereo(path):
    data = open(path, "rb").read()
    if data[:4] == b"RIFF":
        start = data.find(b"data") + 8
        data = data[start:]
    count = len(data) // 4
    values = struct.unpack("<%df" % count, data[: count * 4])
    return values[0::2], values[1::2]


def write_png(path, width, height, pixels):
    def chunk(kind, payload):
        body = kind + payload
        return struct.pack(">I", len(payload)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)

    raw = b"".join(b"\x00" + bytes(pixels[y * width * 3:(y + 1) * width * 3]) for y in range(height))
    png = b"\x89PNG\r\n\x1a\n"
    png += chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0))
    png += chunk(b"IDAT", zlib.compress(raw, 9))
    png += chunk(b"IEND", b"")
    open(path, "wb").write(png)


def main():
    if len(sys.argv) < 3:
        print(__doc__)
        return 2

    files = sys.argv[2:]
    panels = []
    for path in files:
        left, right = read_stereo(path)
        panels += [(path + " L", left), (path + " R", right)]

    height = len(panels) * (ROW_HEIGHT + LABEL_GAP)
    pixels = bytearray([255] * (WIDTH * height * 3))

    def put(x, y, colour):
        if 0 <= x < WIDTH and 0 <= y < height:
            i = (y * WIDTH + x) * 3
            pixels[i:i + 3] = colour

    for row, (name, samples) in enumerate(panels):
        top = row * (ROW_HEIGHT + LABEL_GAP)
        peak = max(1e-9, max(abs(v) for v in samples))
        mid = top + ROW_HEIGHT // 2
        for x in range(WIDTH):
            put(x, mid, (200, 200, 200))
            put(x, top + ROW_HEIGHT, (120, 120, 120))
        per_column = len(samples) / WIDTH
        colour = (20, 60, 200) if name.endswith("L") else (200, 60, 20)
        for x in range(WIDTH):
            chunk_ = samples[int(x * per_column): max(int((x + 1) * per_column), int(x * per_column) + 1)]
            lo, hi = min(chunk_), max(chunk_)
            y0 = mid - int(hi / peak * (ROW_HEIGHT // 2 - 2))
            y1 = mid - int(lo / peak * (ROW_HEIGHT // 2 - 2))
            for y in range(y0, y1 + 1):
                put(x, y, colour)
        print("%-60s peak %.4f" % (name, peak))

    write_png(sys.argv[1], WIDTH, height, pixels)
    return 0


if __name__ == "__main__":
    sys.exit(main())
