#!/usr/bin/env python3
"""Writes the sandbox ad network's house-ad pictures (assets/ads/*.png): simple two-colour
banners, 640x360, made with the standard library only so the build needs no image tools."""
import os
import struct
import zlib

ADS = [
    ("house_mountain.png", (40, 90, 160), (230, 170, 40)),
    ("house_desert.png", (200, 120, 50), (250, 220, 150)),
    ("house_forest.png", (30, 110, 60), (180, 220, 120)),
]
WIDTH, HEIGHT = 640, 360


def chunk(kind, data):
    body = kind + data
    return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)


def picture(top, bottom):
    rows = []
    for y in range(HEIGHT):
        t = y / (HEIGHT - 1)
        # A ridge line across the middle: sky above, ground below, blended at the edge.
        ridge = HEIGHT * (0.55 + 0.1 * ((y * 7) % 13) / 13)
        row = bytearray([0])
        for x in range(WIDTH):
            ground = y > ridge - 40 * abs(((x / WIDTH) * 4) % 2 - 1)
            c = bottom if ground else tuple(int(a + (b - a) * t * 0.5) for a, b in zip(top, bottom))
            row += bytes(c)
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
