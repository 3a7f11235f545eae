#!/usr/bin/env python3
"""Draws the 16 x 16 pictures of the file lists (rating stars, picture mark,
release-type marks) into resources/pictures/list. Plain Python, no imaging
library: each picture is a stack of filled shapes, sampled 4 x 4 per pixel.

Run from the repository root: python3 mainwindow/tools/make_list_pictures.py
"""

import math
import os
import struct
import zlib

SIZE = 16
SAMPLES = 4


def polygon(points):
    def inside(x, y):
        hit = False
        n = len(points)
        for i in range(n):
            x1, y1 = points[i]
            x2, y2 = points[(i + 1) % n]
            if (y1 > y) != (y2 > y):
                cross = x1 + (y - y1) * (x2 - x1) / (y2 - y1)
                if x < cross:
                    hit = not hit
        return hit
    return inside


def outline(points, width):
    def near(x, y):
        n = len(points)
        for i in range(n):
            x1, y1 = points[i]
            x2, y2 = points[(i + 1) % n]
            dx, dy = x2 - x1, y2 - y1
            t = max(0.0, min(1.0, ((x - x1) * dx + (y - y1) * dy) / (dx * dx + dy * dy)))
            if math.hypot(x - (x1 + t * dx), y - (y1 + t * dy)) <= width / 2:
                return True
        return False
    return near


def circle(cx, cy, r):
    return lambda x, y: math.hypot(x - cx, y - cy) <= r


def ring(cx, cy, r1, r2):
    return lambda x, y: r1 <= math.hypot(x - cx, y - cy) <= r2


def rect(x1, y1, x2, y2):
    return lambda x, y: x1 <= x <= x2 and y1 <= y <= y2


def star_points(cx=8.0, cy=8.4, outer=7.4, inner=3.0):
    points = []
    for k in range(10):
        angle = -math.pi / 2 + k * math.pi / 5
        r = outer if k % 2 == 0 else inner
        points.append((cx + r * math.cos(angle), cy + r * math.sin(angle)))
    return points


def render(layers):
    pixels = []
    for py in range(SIZE):
        row = []
        for px in range(SIZE):
            acc = [0.0, 0.0, 0.0, 0.0]  # premultiplied
            for sy in range(SAMPLES):
                for sx in range(SAMPLES):
                    x = px + (sx + 0.5) / SAMPLES
                    y = py + (sy + 0.5) / SAMPLES
                    colour = [0.0, 0.0, 0.0, 0.0]
                    for shape, (r, g, b, a) in layers:
                        if shape(x, y):
                            alpha = a / 255.0
                            colour = [r * alpha + colour[0] * (1 - alpha), g * alpha + colour[1] * (1 - alpha),
                                      b * alpha + colour[2] * (1 - alpha), alpha + colour[3] * (1 - alpha)]
                    for i in range(4):
                        acc[i] += colour[i]
            count = SAMPLES * SAMPLES
            alpha = acc[3] / count
            if alpha > 0:
                row.extend(int(round(acc[i] / count / alpha)) for i in range(3))
            else:
                row.extend((0, 0, 0))
            row.append(int(round(alpha * 255)))
        pixels.append(row)
    return pixels


def write_png(path, pixels, width=SIZE, height=SIZE, alpha=True):
    """Rows of RGBA bytes, or RGB without alpha."""
    raw = b"".join(b"\x00" + bytes(row) for row in pixels)

    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)

    colour_type = 6 if alpha else 2
    png = b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, colour_type, 0, 0, 0))
    png += chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b"")
    with open(path, "wb") as f:
        f.write(png)


GOLD = (245, 184, 20, 255)
GOLD_EDGE = (176, 112, 0, 255)
GREY_EDGE = (150, 150, 150, 255)
PALE = (246, 246, 246, 255)
DARK = (60, 60, 60, 255)
SILVER = (205, 212, 222, 255)


def disc(cx, cy, r, body, label):
    return [(circle(cx, cy, r), DARK), (circle(cx, cy, r - 0.9), body),
            (circle(cx, cy, r * 0.42), label), (circle(cx, cy, r * 0.14), (0, 0, 0, 0))]


def pictures():
    star = star_points()
    yield "star-filled", [(polygon(star), GOLD), (outline(star, 1.0), GOLD_EDGE)]
    yield "star-empty", [(polygon(star), PALE), (outline(star, 1.0), GREY_EDGE)]
    yield "pictures", [
        (rect(1, 2.5, 15, 13.5), DARK), (rect(2, 3.5, 14, 12.5), (170, 215, 245, 255)),
        (circle(11, 6, 1.6), (250, 210, 40, 255)),
        (polygon([(2, 12.5), (6.5, 7), (10, 10.5), (11.5, 9), (14, 12.5)]), (70, 150, 60, 255)),
    ]
    # 1 Maxi/EP: a small record.
    yield "releasetype-1", disc(8, 8, 5.5, (40, 40, 40, 255), (220, 60, 50, 255))
    # 2 Album: a compact disc.
    yield "releasetype-2", disc(8, 8, 7.2, SILVER, (150, 190, 235, 255))
    # 3 Compilation: two discs, one behind the other.
    yield "releasetype-3", disc(6, 6.5, 5.4, SILVER, (240, 170, 60, 255)) + \
        disc(10, 9.5, 5.4, SILVER, (150, 190, 235, 255))
    # 4 Bootleg: a cassette.
    yield "releasetype-4", [
        (rect(0.5, 3, 15.5, 13), DARK), (rect(1.5, 4, 14.5, 12), (120, 110, 100, 255)),
        (rect(3, 5, 13, 9.5), PALE), (ring(5.5, 7.2, 0.8, 1.6), DARK), (ring(10.5, 7.2, 0.8, 1.6), DARK),
        (polygon([(4, 12), (5, 10.5), (11, 10.5), (12, 12)]), DARK),
    ]
    # 5 Sampler: a stack of discs seen from the side.
    yield "releasetype-5", [
        (rect(1.5, 2, 14.5, 5), (200, 70, 60, 255)), (rect(1.5, 6.5, 14.5, 9.5), (70, 140, 200, 255)),
        (rect(1.5, 11, 14.5, 14), (90, 170, 80, 255)),
        (outline([(1.5, 2), (14.5, 2), (14.5, 5), (1.5, 5)], 0.8), DARK),
        (outline([(1.5, 6.5), (14.5, 6.5), (14.5, 9.5), (1.5, 9.5)], 0.8), DARK),
        (outline([(1.5, 11), (14.5, 11), (14.5, 14), (1.5, 14)], 0.8), DARK),
    ]
    # 6 Soundtrack: a strip of film.
    holes = [(rect(x, 2.6, x + 1.4, 3.8), PALE) for x in (2, 5, 8, 11, 13.6)] + \
            [(rect(x, 12.2, x + 1.4, 13.4), PALE) for x in (2, 5, 8, 11, 13.6)]
    yield "releasetype-6", [(rect(0.5, 1.5, 15.5, 14.5), DARK),
                            (rect(2, 5, 7.4, 11), (150, 190, 235, 255)),
                            (rect(8.6, 5, 14, 11), (150, 190, 235, 255))] + holes
    # 7 Live performance: a microphone.
    yield "releasetype-7", [
        (polygon([(7, 8), (9, 8), (8.6, 14), (7.4, 14)]), DARK),
        (rect(5, 14, 11, 15.2), DARK),
        (circle(8, 5, 4), DARK), (circle(8, 5, 3.1), SILVER),
        (rect(5.2, 4.4, 10.8, 5.2), GREY_EDGE), (rect(7.6, 1.8, 8.4, 8.2), GREY_EDGE),
    ]


def main():
    root = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
    folder = os.path.join(root, "resources", "pictures", "list")
    os.makedirs(folder, exist_ok=True)
    for name, layers in pictures():
        write_png(os.path.join(folder, name + ".png"), render(layers))


if __name__ == "__main__":
    main()
