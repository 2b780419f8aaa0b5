#!/usr/bin/env python3
"""Draws the report dialog's header picture (60 x 50, 8-bit RGB PNG) and the
program's icon in 48, 32, 24 and 16 pixels (the same drawing, square, with an
alpha channel), each also as NAME@2x.png: the same drawing at twice the size, for
screens of device pixel ratio 1.5 and above.

Run by hand after changing them (the PNG files are committed):
    python3 crash_sender/ui/pictures/make_header.py crash_sender/ui/pictures

Only the standard library is used. The header picture is drawn on the band's
white, so it needs no transparency: an envelope with a red warning disc on its
corner. The icons leave out the white around it.
"""

import struct
import sys
import zlib
from pathlib import Path

WIDTH, HEIGHT = 60, 50
WHITE = (255, 255, 255)
PAPER = (250, 246, 232)
EDGE = (120, 96, 60)
FLAP = (222, 208, 176)
RED = (200, 32, 32)
SAMPLES = 4  # supersampling per axis for soft edges


def blend(a, b, t):
    return tuple(round(x + (y - x) * t) for x, y in zip(a, b))


def inside_triangle(px, py, a, b, c):
    def side(p, q, r):
        return (p[0] - r[0]) * (q[1] - r[1]) - (q[0] - r[0]) * (p[1] - r[1])

    d1, d2, d3 = side((px, py), a, b), side((px, py), b, c), side((px, py), c, a)
    negative = d1 < 0 or d2 < 0 or d3 < 0
    positive = d1 > 0 or d2 > 0 or d3 > 0
    return not (negative and positive)


def colour_at(x, y):
    """The colour of the point (x, y), in pixels from the top left corner."""
    # The warning disc with its white bar and dot, over everything else.
    cx, cy, radius = 45.0, 34.0, 11.0
    if (x - cx) ** 2 + (y - cy) ** 2 <= radius**2:
        if abs(x - cx) <= 1.6 and cy - 7.0 <= y <= cy + 2.0:
            return WHITE
        if (x - cx) ** 2 + (y - cy - 5.0) ** 2 <= 2.0**2:
            return WHITE
        return RED
    # The envelope: a frame, its paper and the flap's two edges.
    left, top, right, bottom = 4.0, 8.0, 50.0, 40.0
    if not (left <= x <= right and top <= y <= bottom):
        return WHITE
    if x < left + 1.5 or x > right - 1.5 or y < top + 1.5 or y > bottom - 1.5:
        return EDGE
    middle = (left + right) / 2
    apex = (middle, top + 18.0)
    if inside_triangle(x, y, (left, top), (right, top), apex):
        for end in ((left, top), (right, top)):
            dx, dy = apex[0] - end[0], apex[1] - end[1]
            distance = abs(dy * (x - end[0]) - dx * (y - end[1])) / (dx * dx + dy * dy) ** 0.5
            if distance < 1.2:
                return EDGE
        return FLAP
    return PAPER


def pixel(x, y, scale=1.0, top=0.0, alpha=False):
    """The pixel (x, y) of a picture that shows the drawing `scale` times its size,
    from the drawing's row `top`; with `alpha`, the white around it is transparent."""
    total = [0, 0, 0, 0]
    for sy in range(SAMPLES):
        for sx in range(SAMPLES):
            point = ((x + (sx + 0.5) / SAMPLES) / scale, top + (y + (sy + 0.5) / SAMPLES) / scale)
            colour = colour_at(*point)
            if alpha and colour == WHITE and not near_drawing(*point):
                continue
            total = [t + c for t, c in zip(total, colour + (255,))]
    samples = SAMPLES**2
    if not alpha:
        return tuple(round(t / samples) for t in total[:3])
    covered = total[3] / 255
    if covered == 0:
        return (0, 0, 0, 0)
    return tuple(round(t / covered) for t in total[:3]) + (round(total[3] / samples),)


def near_drawing(x, y):
    """Inside the envelope or the disc: the white of the disc's bar and dot stays."""
    return (4.0 <= x <= 50.0 and 8.0 <= y <= 40.0) or (x - 45.0) ** 2 + (y - 34.0) ** 2 <= 121.0


def png(width, height, rows):
    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body))

    raw = b"".join(b"\0" + bytes(v for colour in row for v in colour) for row in rows)
    colour_type = 6 if len(rows[0][0]) == 4 else 2  # RGBA or RGB
    header = struct.pack(">IIBBBBB", width, height, 8, colour_type, 0, 0, 0)
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(raw, 9))
            + chunk(b"IEND", b""))


def main():
    folder = Path(sys.argv[1] if len(sys.argv) > 1 else ".")
    for factor, suffix in ((1, ""), (2, "@2x")):
        width, height = WIDTH * factor, HEIGHT * factor
        rows = [[pixel(x, y, factor) for x in range(width)] for y in range(height)]
        (folder / f"report_header{suffix}.png").write_bytes(png(width, height, rows))
        # The icons show the drawing's square from x 2 to 58 and y 4 to 60.
        for size in (16, 24, 32, 48):
            pixels = size * factor
            scale = pixels / 56.0
            rows = [[pixel(x + 2 * scale, y, scale, 4.0, alpha=True) for x in range(pixels)]
                    for y in range(pixels)]
            (folder / f"application_icon_{size}{suffix}.png").write_bytes(png(pixels, pixels, rows))


if __name__ == "__main__":
    main()
