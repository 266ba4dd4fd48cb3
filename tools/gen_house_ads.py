#!/usr/bin/env python3
"""Writes the sandbox ad network's house-ad pictures (assets/ads/*.png): hills under a sky and a
road, 640x360, made with the standard library only so the build needs no image tools."""
import math
import os
import struct
import zlib

ADS = [
    ("house_mountain.png", (40, 90, 160), (230, 170, 40)),
    ("house_desert.png", (120, 170, 220), (250, 220, 150)),
    ("house_forest.png", (80, 140, 200), (40, 120, 60)),
]
WIDTH, HEIGHT = 640, 360


def chunk(kind, data):
    body = kind + data
    return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)


def picture(top, bottom):
    # A ridge of hills across a sky that darkens towards the horizon, and a road at the bottom.
    ridge = [HEIGHT * (0.52 + 0.10 * math.sin(x * 0.018) + 0.05 * math.sin(x * 0.051 + 1.3))
             for x in range(WIDTH)]
    road = tuple(c // 3 for c in bottom)
    rows = []
    for y in range(HEIGHT):
        t = y / (HEIGHT - 1)
        sky = tuple(int(a + (b - a) * t * 0.6) for a, b in zip(top, bottom))
        row = bytearray([0])
        for x in range(WIDTH):
            if y > HEIGHT * 0.82:
                row += bytes(road)
            elif y > ridge[x]:
                shade = 0.75 + 0.25 * (y - ridge[x]) / HEIGHT
                row += bytes(int(c * shade) for c in bottom)
            else:
                row += bytes(sky)
        rows.append(bytes(row))
    raw = zlib.compress(b"".join(rows), 9)
    header = struct.pack(">IIBBBBB", WIDTH, HEIGHT, 8, 2, 0, 0, 0)
    return b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", raw) + chunk(b"IEND", b"")


def main():
    folder = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "assets", "ads")
    os.makedirs(folder, exist_ok=True)
    for name, top, bottom in ADS:
        with open(os.path.join(folder, name), "wb") as out:
            out.write(picture(top, bottom))


if __name__ == "__main__":
    main()
