#!/usr/bin/env python3
"""Draws the edit controls' button glyph strips into resources/pictures/.

Each strip holds 16 x 16 images side by side in the order the button bitmaps
use: up, disabled, pressed, down. Run it again after changing a drawing; the
PNG files are checked in, so the build needs no Python.
"""
import os
import struct
import sys
import zlib

SIZE = 16


class Canvas:
    def __init__(self):
        self.px = [[(0, 0, 0, 0)] * SIZE for _ in range(SIZE)]

    def dot(self, x, y, colour):
        if 0 <= x < SIZE and 0 <= y < SIZE:
            self.px[y][x] = colour + (255,) if len(colour) == 3 else colour

    def fill(self, x0, y0, x1, y1, colour):
        for y in range(y0, y1 + 1):
            for x in range(x0, x1 + 1):
                self.dot(x, y, colour)

    def frame(self, x0, y0, x1, y1, colour):
        for x in range(x0, x1 + 1):
            self.dot(x, y0, colour)
            self.dot(x, y1, colour)
        for y in range(y0, y1 + 1):
            self.dot(x0, y, colour)
            self.dot(x1, y, colour)


def disk(c, outline, body, shutter, label, lines):
    c.fill(1, 1, 14, 14, body)
    c.frame(1, 1, 14, 14, outline)
    # the cut corner of the slide side
    c.dot(14, 1, (0, 0, 0, 0))
    c.dot(13, 2, outline)
    c.fill(4, 1, 11, 5, shutter)
    c.frame(4, 1, 11, 5, outline)
    c.fill(9, 2, 10, 4, outline)
    c.fill(3, 8, 12, 14, label)
    c.frame(3, 8, 12, 14, outline)
    c.fill(5, 10, 10, 10, lines)
    c.fill(5, 12, 10, 12, lines)


def tick(c, colour, halo):
    # a check mark in the lower right corner, drawn over a light halo
    path = [(7, 11), (8, 12), (9, 13), (10, 12), (11, 11), (12, 10), (13, 9), (14, 8)]
    for x, y in path:
        for dx, dy in ((-1, 0), (1, 0), (0, -1), (0, 1), (0, 2), (-1, 1), (1, 1)):
            c.dot(x + dx, y + dy, halo)
    for x, y in path:
        c.dot(x, y, colour)
        c.dot(x, y + 1, colour)


def save_field_strip():
    up, disabled, pressed, down = Canvas(), Canvas(), Canvas(), Canvas()
    disk(up, (62, 72, 88), (112, 128, 150), (206, 211, 219), (248, 248, 248), (150, 150, 150))
    disk(disabled, (168, 168, 168), (204, 204, 204), (226, 226, 226), (238, 238, 238), (212, 212, 212))
    disk(pressed, (18, 56, 124), (46, 104, 196), (214, 224, 240), (255, 255, 255), (140, 160, 190))
    disk(down, (18, 56, 124), (46, 104, 196), (214, 224, 240), (255, 255, 255), (140, 160, 190))
    tick(down, (24, 140, 36), (255, 255, 255))
    return [up, disabled, pressed, down]


def calendar(c, outline, band, page, cell, today):
    c.fill(1, 3, 14, 14, page)
    c.frame(1, 3, 14, 14, outline)
    c.fill(2, 4, 13, 5, band)
    for x in (4, 11):
        c.fill(x, 1, x, 4, outline)
    for row, y in enumerate((7, 11)):
        for col, x in enumerate((3, 6, 9, 12)):
            c.fill(x, y, x + 1, y + 1, today if (row, col) == (1, 2) else cell)


def edit_button_strip():
    up, disabled, pressed = Canvas(), Canvas(), Canvas()
    calendar(up, (62, 72, 88), (196, 52, 44), (252, 252, 252), (150, 150, 150), (46, 104, 196))
    calendar(disabled, (168, 168, 168), (214, 214, 214), (240, 240, 240), (208, 208, 208), (196, 196, 196))
    calendar(pressed, (18, 56, 124), (150, 30, 26), (236, 242, 252), (110, 120, 140), (18, 56, 124))
    return [up, disabled, pressed]


def write_png(path, canvases):
    width, height = SIZE * len(canvases), SIZE
    raw = bytearray()
    for y in range(height):
        raw.append(0)
        for c in canvases:
            for r, g, b, a in c.px[y]:
                raw += bytes((r, g, b, a))

    def chunk(kind, data):
        body = kind + data
        return struct.pack('>I', len(data)) + body + struct.pack('>I', zlib.crc32(body) & 0xFFFFFFFF)

    png = b'\x89PNG\r\n\x1a\n'
    png += chunk(b'IHDR', struct.pack('>IIBBBBB', width, height, 8, 6, 0, 0, 0))
    png += chunk(b'IDAT', zlib.compress(bytes(raw), 9))
    png += chunk(b'IEND', b'')
    with open(path, 'wb') as out:
        out.write(png)


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    target = sys.argv[1] if len(sys.argv) > 1 else os.path.join(here, '..', '..', 'resources', 'pictures')
    os.makedirs(target, exist_ok=True)
    write_png(os.path.join(target, 'savefield.png'), save_field_strip())
    write_png(os.path.join(target, 'editbutton.png'), edit_button_strip())


if __name__ == '__main__':
    main()
