#!/usr/bin/env python3
"""Draws the splash picture (resources/pictures/splash.png, 400 x 300) and the
pictures of the welcome pages (resources/welcome/english/*.png). Plain Python, no
imaging library: shapes are painted onto a canvas three or four times the size
and averaged down.

Run from the repository root: python3 mainwindow/tools/make_welcome_pictures.py
"""

import math
import os

from make_list_pictures import polygon as filled_polygon, write_png


class Canvas:
    def __init__(self, width, height, scale, background=None):
        self.w, self.h, self.s = width * scale, height * scale, scale
        self.width, self.height = width, height
        # premultiplied RGBA, one list per row
        self.px = [[(0.0, 0.0, 0.0, 0.0)] * self.w for _ in range(self.h)]
        if background:
            for y in range(self.h):
                row = self.px[y]
                for x in range(self.w):
                    r, g, b = background((x + 0.5) / scale, (y + 0.5) / scale)
                    row[x] = (r, g, b, 255.0)

    def paint(self, inside, colour, box):
        """Paints colour where inside(x, y) holds, x and y in picture pixels."""
        r, g, b, a = colour
        alpha = a / 255.0
        x1, y1, x2, y2 = box
        s = self.s
        for sy in range(max(0, int(y1 * s) - 1), min(self.h, int(y2 * s) + 2)):
            y = (sy + 0.5) / s
            row = self.px[sy]
            for sx in range(max(0, int(x1 * s) - 1), min(self.w, int(x2 * s) + 2)):
                if inside((sx + 0.5) / s, y):
                    pr, pg, pb, pa = row[sx]
                    row[sx] = (r * alpha + pr * (1 - alpha), g * alpha + pg * (1 - alpha),
                               b * alpha + pb * (1 - alpha), 255.0 * alpha + pa * (1 - alpha))

    def pixels(self, with_alpha):
        s = self.s
        out = []
        for y in range(self.height):
            row = []
            for x in range(self.width):
                acc = [0.0, 0.0, 0.0, 0.0]
                for sy in range(y * s, y * s + s):
                    line = self.px[sy]
                    for sx in range(x * s, x * s + s):
                        for i, v in enumerate(line[sx]):
                            acc[i] += v
                n = s * s
                alpha = acc[3] / n
                if alpha > 0:
                    rgb = [min(255, int(round(acc[i] / n * 255.0 / alpha))) for i in range(3)]
                else:
                    rgb = [0, 0, 0]
                row.extend(rgb)
                if with_alpha:
                    row.append(int(round(alpha)))
            out.append(row)
        return out


# ---- shapes: (inside(x, y), bounding box)

def polygon(points):
    xs, ys = [p[0] for p in points], [p[1] for p in points]
    return filled_polygon(points), (min(xs), min(ys), max(xs), max(ys))


def stroke(points, width):
    """An open polyline drawn with round ends and joins."""
    half = width / 2

    def inside(x, y):
        for (x1, y1), (x2, y2) in zip(points, points[1:]):
            dx, dy = x2 - x1, y2 - y1
            length = dx * dx + dy * dy
            t = 0.0 if length == 0 else max(0.0, min(1.0, ((x - x1) * dx + (y - y1) * dy) / length))
            if math.hypot(x - (x1 + t * dx), y - (y1 + t * dy)) <= half:
                return True
        return False
    xs, ys = [p[0] for p in points], [p[1] for p in points]
    return inside, (min(xs) - half, min(ys) - half, max(xs) + half, max(ys) + half)


def ellipse(cx, cy, rx, ry):
    return (lambda x, y: ((x - cx) / rx) ** 2 + ((y - cy) / ry) ** 2 <= 1.0), (cx - rx, cy - ry, cx + rx, cy + ry)


def circle(cx, cy, r):
    return ellipse(cx, cy, r, r)


def ring(cx, cy, r1, r2):
    return (lambda x, y: r1 <= math.hypot(x - cx, y - cy) <= r2), (cx - r2, cy - r2, cx + r2, cy + r2)


def box(x1, y1, x2, y2):
    return (lambda x, y: x1 <= x <= x2 and y1 <= y <= y2), (x1, y1, x2, y2)


def draw(canvas, shape, colour):
    inside, bounds = shape
    canvas.paint(inside, colour, bounds)


# ---- the title in stroked capitals on a 4 x 6 grid

LETTERS = {
    "Z": [[(0, 0), (4, 0), (0, 6), (4, 6)]],
    "E": [[(4, 0), (0, 0), (0, 6), (4, 6)], [(0, 3), (3, 3)]],
    "L": [[(0, 0), (0, 6), (4, 6)]],
    "V": [[(0, 0), (2, 6), (4, 0)]],
    "A": [[(0, 6), (2, 0), (4, 6)], [(1, 3.8), (3, 3.8)]],
    "R": [[(0, 6), (0, 0), (3, 0), (4, 1), (4, 2), (3, 3), (0, 3)], [(2, 3), (4, 6)]],
    "2": [[(0, 1), (1, 0), (3, 0), (4, 1), (4, 2), (0, 6), (4, 6)]],
}


def title(canvas, text, left, top, unit, width, colour):
    x = left
    for ch in text:
        for line in LETTERS.get(ch, []):
            draw(canvas, stroke([(x + px * unit, top + py * unit) for px, py in line], width), colour)
        x += 6.2 * unit


WHITE = (255, 255, 255, 255)
GOLD = (246, 186, 40, 255)
TEAL = (64, 196, 190, 255)
DARK = (40, 40, 48, 255)
NAVY = (15, 48, 99, 255)
SILVER = (205, 212, 222, 255)


def splash():
    def background(x, y):
        t = y / 300.0
        glow = max(0.0, 1.0 - math.hypot(x - 300, y - 200) / 260.0) * 40
        return (15 + 20 * t + glow * 0.3, 48 + 40 * t + glow * 0.6, 99 + 70 * t + glow)

    c = Canvas(400, 300, 3, background)
    title(c, "ZELVAR 2", 40, 20, 7, 5.5, WHITE)
    draw(c, box(40, 74, 360, 76), GOLD)
    # An equaliser over the lower part.
    for i in range(14):
        height = 28 + 70 * abs(math.sin(i * 0.7 + 0.4)) * (0.55 + 0.45 * math.cos(i * 0.31))
        x = 34 + i * 15
        draw(c, box(x, 268 - height, x + 10, 268), TEAL if i % 3 else GOLD)
    # A record on the right.
    draw(c, circle(318, 200, 62), DARK)
    for r in (30, 40, 50, 58):
        draw(c, ring(318, 200, r, r + 0.8), (70, 70, 80, 255))
    draw(c, circle(318, 200, 22), GOLD)
    draw(c, circle(318, 200, 4), DARK)
    return c


def afe_icon():
    c = Canvas(48, 48, 4)
    draw(c, polygon([(3, 12), (18, 12), (22, 16), (45, 16), (45, 42), (3, 42)]), (214, 160, 30, 255))
    draw(c, polygon([(3, 19), (45, 19), (45, 42), (3, 42)]), (250, 204, 70, 255))
    draw(c, stroke([(28, 24), (28, 36)], 2.4), NAVY)
    draw(c, stroke([(28, 24), (35, 22)], 2.4), NAVY)
    draw(c, ellipse(25, 36.5, 3.8, 2.8), NAVY)
    return c


def dbe_icon():
    c = Canvas(48, 48, 4)
    draw(c, box(8, 10, 40, 38), (52, 110, 190, 255))
    draw(c, ellipse(24, 38, 16, 5), (52, 110, 190, 255))
    for y in (19, 28):
        draw(c, ellipse(24, y, 16, 5), (40, 90, 160, 255))
        draw(c, box(8, y - 4.5, 40, y), (52, 110, 190, 255))
        draw(c, ellipse(24, y - 4.5, 16, 5), (52, 110, 190, 255))
    draw(c, ellipse(24, 10, 16, 5), (120, 170, 235, 255))
    draw(c, circle(36, 36, 9), DARK)
    draw(c, circle(36, 36, 7.8), SILVER)
    draw(c, circle(36, 36, 2.5), DARK)
    return c


def tip_icon():
    c = Canvas(32, 32, 4)
    draw(c, circle(16, 13, 9), GOLD)
    draw(c, polygon([(11, 18), (21, 18), (19, 24), (13, 24)]), GOLD)
    draw(c, box(12.5, 24, 19.5, 28), SILVER)
    draw(c, stroke([(12.5, 26), (19.5, 26)], 0.8), (150, 150, 160, 255))
    draw(c, stroke([(13, 11), (15, 15), (16, 12), (17, 15), (19, 11)], 1.1), (176, 112, 0, 255))
    return c


def stats_icon():
    c = Canvas(48, 48, 4)
    draw(c, stroke([(5, 5), (5, 43), (44, 43)], 2), DARK)
    for i, (height, colour) in enumerate([(16, TEAL), (28, GOLD), (22, (52, 110, 190, 255)), (34, TEAL)]):
        x = 10 + i * 8.5
        draw(c, box(x, 41 - height, x + 6, 41), colour)
    return c


def main():
    root = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
    pictures = os.path.join(root, "resources", "pictures")
    welcome = os.path.join(root, "resources", "welcome", "english")
    made = [(os.path.join(pictures, "splash.png"), splash(), False),
            (os.path.join(welcome, "afe.png"), afe_icon(), True),
            (os.path.join(welcome, "dbe.png"), dbe_icon(), True),
            (os.path.join(welcome, "tip.png"), tip_icon(), True),
            (os.path.join(welcome, "stats.png"), stats_icon(), True)]
    for path, canvas, with_alpha in made:
        write_png(path, canvas.pixels(with_alpha), canvas.width, canvas.height, with_alpha)


if __name__ == "__main__":
    main()
