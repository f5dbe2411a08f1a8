#!/usr/bin/env python3
"""Generates resources/vela_plate_map.png, the texture map of the rack plates.

Regenerate (from the repository root, Python 3 standard library only):

    python3 scripts/gen_plate_map.py            # writes resources/vela_plate_map.png
    python3 scripts/gen_plate_map.py OUT.png    # writes elsewhere

The output is committed next to this script; rerun it after changing any
constant below and commit both. The pixels are a pure function of the
constants (no randomness), so a rerun reproduces them exactly.

The image is 192 x 2880, 8-bit RGB, and each channel is a separate control
signal that VelaLookAndFeel::paintVelaRackPlate turns into colour:

  R  glow amount. 1.2 * R mixes the dark plate colour toward the accent pink
     (and past R = 1/1.2 on toward the light accent). Here R is a vertical
     ramp: a dim floor at the top and bottom edges, rising smoothly to its
     peak 62 % of the way down the plate.
  G  sheen: mix toward white. Kept near zero, a faint soft diagonal streak.
  B  shade: mix toward black. A bevel along the left, top and bottom edges
     (the right edge meets the faceplate and has none) plus fine horizontal
     grooves spaced evenly down the whole plate.
"""

import math
import os
import struct
import sys
import zlib

WIDTH = 192
HEIGHT = 2880

# R: glow ramp.
GLOW_PEAK_POS = 0.62      # fraction of the height where R peaks
GLOW_MIN = 0.04           # R at the very top and bottom
GLOW_MAX = 0.45           # R at the peak
GLOW_SHAPE = 1.6          # > 1 keeps the ends dark and narrows the peak

# G: sheen.
SHEEN_BASE = 0.008
SHEEN_AMOUNT = 0.035
SHEEN_CENTRE = 0.30       # where the streak crosses the left edge (fraction of the height)
SHEEN_RISE_PX = 120.0     # the streak climbs this many pixels from the left to the right edge
SHEEN_WIDTH_PX = 180.0    # gaussian half width of the streak in pixels

# B: bevel and grooves.
BEVEL_PX = 10.0           # depth of the edge bevel in pixels
BEVEL_MAX = 0.70          # shade at the outermost pixel
GROOVE_PERIOD = 16        # pixels between grooves
GROOVE_PROFILE = (0.10, 0.30, 0.10)  # shade across one groove, top to bottom
GROOVE_MARGIN = 24        # no grooves this close to the top and bottom edges


def glow(y):
    t = y / (HEIGHT - 1)
    if t <= GLOW_PEAK_POS:
        s = t / GLOW_PEAK_POS
    else:
        s = (1.0 - t) / (1.0 - GLOW_PEAK_POS)
    s = 0.5 - 0.5 * math.cos(math.pi * s)  # smooth 0 at the ends, 1 at the peak
    return GLOW_MIN + (GLOW_MAX - GLOW_MIN) * s ** GLOW_SHAPE


def sheen(x, y):
    centre = SHEEN_CENTRE * (HEIGHT - 1) - SHEEN_RISE_PX * x / (WIDTH - 1)
    d = (y - centre) / SHEEN_WIDTH_PX
    return SHEEN_BASE + SHEEN_AMOUNT * math.exp(-d * d)


def bevel(distance):
    """Shade of a pixel `distance` pixels in from an edge (0 = the edge pixel)."""
    if distance >= BEVEL_PX:
        return 0.0
    f = 1.0 - distance / BEVEL_PX
    return BEVEL_MAX * f * f


def groove(y):
    if y < GROOVE_MARGIN or y >= HEIGHT - GROOVE_MARGIN:
        return 0.0
    k = (y - GROOVE_MARGIN) % GROOVE_PERIOD
    return GROOVE_PROFILE[k] if k < len(GROOVE_PROFILE) else 0.0


def shade(x, y):
    edge = max(bevel(x), bevel(y), bevel(HEIGHT - 1 - y))
    # Grooves and bevel combine like two layers of darkening.
    return 1.0 - (1.0 - edge) * (1.0 - groove(y))


def to_byte(v):
    return max(0, min(255, int(round(v * 255.0))))


def render():
    rows = []
    for y in range(HEIGHT):
        r = to_byte(glow(y))
        row = bytearray()
        for x in range(WIDTH):
            row += bytes((r, to_byte(sheen(x, y)), to_byte(shade(x, y))))
        rows.append(bytes(row))
    return rows


def png_chunk(tag, data):
    body = tag + data
    return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)


def encode_png(rows):
    raw = bytearray()
    for row in rows:
        # Filter type 1 (Sub): each byte minus the same channel of the pixel to its left.
        raw.append(1)
        prev = bytes(3)
        for i in range(0, len(row), 3):
            px = row[i:i + 3]
            raw += bytes((px[c] - prev[c]) & 0xFF for c in range(3))
            prev = px
    header = struct.pack(">IIBBBBB", WIDTH, HEIGHT, 8, 2, 0, 0, 0)  # 8-bit RGB, no interlace
    return (b"\x89PNG\r\n\x1a\n"
            + png_chunk(b"IHDR", header)
            + png_chunk(b"IDAT", zlib.compress(bytes(raw), 9))
            + png_chunk(b"IEND", b""))


def main():
    root = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
    out = sys.argv[1] if len(sys.argv) > 1 else os.path.join(root, "resources", "vela_plate_map.png")
    with open(out, "wb") as f:
        f.write(encode_png(render()))


if __name__ == "__main__":
    main()
