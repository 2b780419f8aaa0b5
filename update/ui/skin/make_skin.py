#!/usr/bin/env python3
"""Draws Update's skin pictures and writes them as 8-bit RGB PNG files.

Every picture is written twice: NAME.png and NAME@2x.png, the same drawing at twice
the size for screens of device pixel ratio 1.5 and above.

Run by hand after changing a picture (the PNG files are committed):
    python3 update/ui/skin/make_skin.py update/ui/skin

Only the standard library is used. The pictures carry no alpha channel: the
window cuts its shapes by a key colour, magenta (255, 0, 255), so every pixel
that must let the parent show through is exactly magenta and no edge is blended
into it (a blend would leave a pink fringe that the key does not match).
"""

import struct
import sys
import zlib
from pathlib import Path

MAGENTA = (255, 0, 255)
SAMPLES = 4  # supersampling per axis for the soft edges of glyphs
SCALE = 1  # device pixels per logical pixel of the picture being drawn


def blend(a, b, t):
    return tuple(round(x + (y - x) * t) for x, y in zip(a, b))


class Picture:
    """A picture drawn in logical pixels and stored at SCALE device pixels to each."""

    def __init__(self, width, height, fill=MAGENTA):
        self.width = width
        self.height = height
        self.rows = [[fill] * (width * SCALE) for _ in range(height * SCALE)]

    def put(self, x, y, colour):
        if 0 <= x < self.width and 0 <= y < self.height:
            for row in self.rows[y * SCALE : (y + 1) * SCALE]:
                row[x * SCALE : (x + 1) * SCALE] = [colour] * SCALE

    def vertical_gradient(self, x0, x1, stops):
        """Fills columns x0..x1-1 with colours interpolated between (row, colour) stops."""
        rows = len(self.rows)
        for y, row in enumerate(self.rows):
            colour = interpolate(stops, y / max(1, rows - 1))
            row[x0 * SCALE : x1 * SCALE] = [colour] * ((x1 - x0) * SCALE)

    def fill_shape(self, colour_at):
        """Sets each device pixel whose centre colour_at(x, y) (logical) names a colour."""
        for y, row in enumerate(self.rows):
            for x in range(len(row)):
                colour = colour_at((x + 0.5) / SCALE, (y + 0.5) / SCALE)
                if colour is not None:
                    row[x] = colour

    def cover(self, colour, inside, x0=0, y0=0, x1=None, y1=None):
        """Blends colour over the pixels by the share of subsamples where inside(x, y) holds."""
        x1 = self.width if x1 is None else x1
        y1 = self.height if y1 is None else y1
        step = 1.0 / (SAMPLES * SCALE)
        for y in range(y0 * SCALE, y1 * SCALE):
            for x in range(x0 * SCALE, x1 * SCALE):
                hits = 0
                for sy in range(SAMPLES):
                    for sx in range(SAMPLES):
                        if inside(x / SCALE + (sx + 0.5) * step, y / SCALE + (sy + 0.5) * step):
                            hits += 1
                if hits:
                    self.rows[y][x] = blend(self.rows[y][x], colour, hits / SAMPLES**2)

    def paste(self, other, left):
        for y, row in enumerate(other.rows):
            self.rows[y][left * SCALE : (left + other.width) * SCALE] = row

    def png(self):
        raw = b"".join(b"\0" + bytes(c for pixel in row for c in pixel) for row in self.rows)

        def chunk(kind, data):
            body = kind + data
            return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body))

        header = struct.pack(">IIBBBBB", len(self.rows[0]), len(self.rows), 8, 2, 0, 0, 0)
        return (
            b"\x89PNG\r\n\x1a\n"
            + chunk(b"IHDR", header)
            + chunk(b"IDAT", zlib.compress(raw, 9))
            + chunk(b"IEND", b"")
        )


def interpolate(stops, t):
    for (t0, c0), (t1, c1) in zip(stops, stops[1:]):
        if t <= t1:
            return blend(c0, c1, 0 if t1 == t0 else (t - t0) / (t1 - t0))
    return stops[-1][1]


# Shapes as inside-tests on continuous coordinates.
def rounded_rect(left, top, right, bottom, radius):
    def inside(x, y):
        if not (left <= x < right and top <= y < bottom):
            return False
        cx = min(max(x, left + radius), right - radius)
        cy = min(max(y, top + radius), bottom - radius)
        return (x - cx) ** 2 + (y - cy) ** 2 <= radius**2

    return inside


def segment(x0, y0, x1, y1, half_width):
    def inside(x, y):
        dx, dy = x1 - x0, y1 - y0
        t = max(0.0, min(1.0, ((x - x0) * dx + (y - y0) * dy) / (dx * dx + dy * dy)))
        px, py = x0 + t * dx - x, y0 + t * dy - y
        return px * px + py * py <= half_width**2

    return inside


def cross(cx, cy, arm, half_width):
    a = segment(cx - arm, cy - arm, cx + arm, cy + arm, half_width)
    b = segment(cx - arm, cy + arm, cx + arm, cy - arm, half_width)
    return lambda x, y: a(x, y) or b(x, y)


def ring(cx, cy, radius, half_width):
    return lambda x, y: abs(((x - cx) ** 2 + (y - cy) ** 2) ** 0.5 - radius) <= half_width


# Palette: a calm blue skin on light grey-blue panels.
TITLE_TOP = (86, 156, 232)
TITLE_BOTTOM = (28, 92, 176)
PANEL = (218, 221, 228)
PANEL_LIGHT = (246, 248, 251)
BORDER = (30, 84, 160)
WHITE = (255, 255, 255)
GREY_GLYPH = (170, 176, 186)


def state_strip(frame_width, height, radius, faces, draw_glyph):
    """Four frames (normal, hover, pressed, disabled) side by side.

    faces: per state, (top colour, bottom colour, border colour, glyph colour).
    Outside the rounded face stays magenta, with hard corners.
    """
    strip = Picture(frame_width * 4, height)
    for state, (top, bottom, border, glyph) in enumerate(faces):
        frame = Picture(frame_width, height)
        outer = rounded_rect(0, 0, frame_width, height, radius)
        inner = rounded_rect(1, 1, frame_width - 1, height - 1, max(0, radius - 1))

        def colour_at(x, y):
            if inner(x, y):
                t = min(max((y - 0.5) / max(1, height - 1), 0.0), 1.0)
                return interpolate([(0, top), (1, bottom)], t)
            return border if outer(x, y) else None

        frame.fill_shape(colour_at)
        draw_glyph(frame, glyph, state == 2)
        strip.paste(frame, state * frame_width)
    return strip


def button_faces(normal, hover, pressed):
    """Face colours for the four states; the disabled face is a flat grey."""
    return [
        normal,
        hover,
        pressed,
        ((226, 228, 232), (206, 209, 214), (176, 180, 188), GREY_GLYPH),
    ]


def close_strip():
    faces = button_faces(
        ((92, 160, 234), (44, 108, 190), (24, 72, 140), WHITE),
        ((238, 96, 86), (206, 52, 44), (150, 30, 26), WHITE),
        ((176, 40, 34), (140, 26, 22), (110, 18, 16), WHITE),
    )

    def glyph(frame, colour, pressed):
        shift = 1 if pressed else 0
        frame.cover(colour, cross(18 + shift, 13 + shift, 4.5, 1.1))

    return state_strip(36, 26, 5, faces, glyph)


def minimise_strip():
    faces = button_faces(
        ((92, 160, 234), (44, 108, 190), (24, 72, 140), WHITE),
        ((132, 190, 246), (76, 140, 220), (34, 90, 170), WHITE),
        ((40, 100, 180), (26, 76, 150), (18, 56, 120), WHITE),
    )

    def glyph(frame, colour, pressed):
        shift = 1 if pressed else 0
        frame.cover(colour, segment(9 + shift, 16 + shift, 19 + shift, 16 + shift, 1.1))

    return state_strip(28, 26, 5, faces, glyph)


def cancel_all_strip():
    faces = button_faces(
        ((252, 253, 255), (222, 230, 242), (120, 146, 186), (40, 84, 150)),
        ((255, 255, 255), (204, 224, 250), (66, 124, 204), (24, 92, 190)),
        ((196, 212, 236), (222, 232, 246), (40, 84, 150), (20, 64, 130)),
    )

    def glyph(frame, colour, pressed):
        s = 1 if pressed else 0
        # A circled cross for "cancel", and three list lines for "all".
        frame.cover(colour, ring(20 + s, 13 + s, 6.5, 1.0))
        frame.cover(colour, cross(20 + s, 13 + s, 3.0, 1.0))
        for row in range(3):
            y = 8.5 + row * 4.5 + s
            frame.cover(colour, segment(34 + s, y, 58 + s, y, 0.9))

    return state_strip(74, 26, 4, faces, glyph)


def row_button_strip():
    faces = button_faces(
        ((250, 251, 253), (224, 228, 236), (150, 160, 178), (96, 104, 120)),
        ((242, 112, 100), (214, 60, 50), (160, 34, 28), WHITE),
        ((180, 42, 36), (146, 28, 24), (110, 18, 16), WHITE),
    )

    def glyph(frame, colour, pressed):
        s = 0.5 if pressed else 0
        frame.cover(colour, cross(7.5 + s, 6.5 + s, 2.6, 0.85))

    return state_strip(15, 13, 3, faces, glyph)


def title():
    picture = Picture(437, 35)
    picture.vertical_gradient(0, 437, [(0, TITLE_TOP), (0.55, (52, 124, 210)), (1, TITLE_BOTTOM)])
    for x in range(437):
        picture.put(x, 0, (150, 196, 244))  # a highlight along the top edge
        picture.put(x, 34, BORDER)
    for y in range(35):
        picture.put(0, y, BORDER)
        picture.put(436, y, BORDER)
    # A small download mark at the left, before the caption.
    mark = (232, 242, 255)
    picture.cover(mark, segment(73, 10, 73, 20, 1.3))
    picture.cover(mark, segment(68.5, 16, 73, 21, 1.3))
    picture.cover(mark, segment(77.5, 16, 73, 21, 1.3))
    picture.cover(mark, segment(67, 25, 79, 25, 1.1))
    return picture


def edge(left):
    picture = Picture(3, 23)
    columns = [BORDER, (120, 160, 214), (232, 237, 245)]
    if not left:
        columns.reverse()
    for x, colour in enumerate(columns):
        picture.vertical_gradient(x, x + 1, [(0, colour), (1, colour)])
    return picture


def bottom():
    picture = Picture(437, 43)
    picture.vertical_gradient(0, 437, [(0, PANEL_LIGHT), (1, PANEL)])
    for x in range(437):
        picture.put(x, 0, (188, 196, 210))  # where the list ends
        picture.put(x, 42, BORDER)
    for y in range(43):
        for x, colour in enumerate([BORDER, (120, 160, 214)]):
            picture.put(x, y, colour)
            picture.put(436 - x, y, colour)
    return picture


def header_background():
    picture = Picture(10, 23)
    picture.vertical_gradient(0, 10, [(0, PANEL_LIGHT), (0.5, (234, 237, 242)), (1, PANEL)])
    for x in range(10):
        picture.put(x, 22, (170, 178, 194))
    return picture


def header_separator():
    picture = Picture(2, 18)
    picture.vertical_gradient(0, 1, [(0, (196, 202, 214)), (0.5, (160, 168, 184)), (1, (196, 202, 214))])
    picture.vertical_gradient(1, 2, [(0, WHITE), (1, WHITE)])
    return picture


def progress_frame():
    picture = Picture(135, 12)
    picture.vertical_gradient(0, 135, [(0, (226, 230, 236)), (1, (246, 248, 250))])
    border = (150, 160, 178)
    for x in range(135):
        picture.put(x, 0, border)
        picture.put(x, 11, border)
    for y in range(12):
        picture.put(0, y, border)
        picture.put(134, y, border)
    return picture


def segment_picture(light, middle, dark):
    picture = Picture(1, 12)
    picture.vertical_gradient(0, 1, [(0, dark), (0.15, light), (0.5, middle), (1, dark)])
    return picture


def application_icon():
    picture = Picture(32, 32)
    picture.vertical_gradient(0, 32, [(0, TITLE_TOP), (1, TITLE_BOTTOM)])
    arrow = WHITE
    picture.cover(arrow, segment(16, 5, 16, 20, 2.2))
    picture.cover(arrow, segment(9, 14, 16, 21.5, 2.2))
    picture.cover(arrow, segment(23, 14, 16, 21.5, 2.2))
    picture.cover(arrow, segment(7, 26, 25, 26, 1.8))
    return picture


# Resource id, file name, picture. The file names are what skin_bitmaps.cpp maps.
PICTURES = [
    (128, "application_icon.png", application_icon),
    (129, "header_background.png", header_background),
    (130, "title.png", title),
    (132, "cancel_all_strip.png", cancel_all_strip),
    (133, "close_strip.png", close_strip),
    (134, "progress_frame.png", progress_frame),
    (135, "download_segment.png", lambda: segment_picture((150, 230, 120), (72, 186, 60), (36, 130, 36))),
    (136, "minimise_strip.png", minimise_strip),
    (139, "bottom.png", bottom),
    (140, "header_separator.png", header_separator),
    (141, "left_edge.png", lambda: edge(True)),
    (142, "right_edge.png", lambda: edge(False)),
    (144, "row_button_strip.png", row_button_strip),
    (146, "install_segment.png", lambda: segment_picture((246, 140, 120), (214, 64, 48), (150, 30, 24))),
]


def main():
    global SCALE
    if len(sys.argv) != 2:
        sys.exit("usage: make_skin.py OUTPUT_FOLDER")
    folder = Path(sys.argv[1])
    # Each picture also as NAME@2x.png: the same drawing at twice the size, for
    # screens of device pixel ratio 1.5 and above.
    for SCALE, suffix in ((1, ""), (2, "@2x")):
        for _, name, draw in PICTURES:
            (folder / name.replace(".png", suffix + ".png")).write_bytes(draw().png())


if __name__ == "__main__":
    main()
