#!/usr/bin/env python3
"""Draws the toolbar and tree icons into resources/images/.

Shapes are plain polygons, rendered with 4x4 supersampling; run it again after
changing a shape. Needs only the Python standard library.
"""
import os
import struct
import zlib

SUPERSAMPLE = 4


class Canvas:
    def __init__(self, size):
        self.size = size
        self.pixels = [[(0, 0, 0, 0)] * size for _ in range(size)]

    def polygon(self, points, color):
        """Fills a polygon given in pixel coordinates, blending its coverage."""
        n = SUPERSAMPLE
        for y in range(self.size):
            for x in range(self.size):
                hits = 0
                for sy in range(n):
                    for sx in range(n):
                        if inside(points, x + (sx + 0.5) / n, y + (sy + 0.5) / n):
                            hits += 1
                if hits:
                    self.blend(x, y, color, hits / (n * n))

    def rect(self, x0, y0, x1, y1, color):
        self.polygon([(x0, y0), (x1, y0), (x1, y1), (x0, y1)], color)

    def blend(self, x, y, color, coverage):
        r, g, b, a = color
        alpha = a / 255 * coverage
        dr, dg, db, da = self.pixels[y][x]
        dalpha = da / 255
        out = alpha + dalpha * (1 - alpha)
        if out == 0:
            return
        mix = lambda s, d: round((s * alpha + d * dalpha * (1 - alpha)) / out)
        self.pixels[y][x] = (mix(r, dr), mix(g, dg), mix(b, db), round(out * 255))

    def save(self, path):
        raw = b"".join(b"\0" + bytes(c for px in row for c in px) for row in self.pixels)
        def chunk(kind, data):
            body = kind + data
            return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body))
        png = b"\x89PNG\r\n\x1a\n"
        png += chunk(b"IHDR", struct.pack(">IIBBBBB", self.size, self.size, 8, 6, 0, 0, 0))
        png += chunk(b"IDAT", zlib.compress(raw, 9))
        png += chunk(b"IEND", b"")
        with open(path, "wb") as f:
            f.write(png)


def inside(points, x, y):
    result = False
    j = len(points) - 1
    for i in range(len(points)):
        xi, yi = points[i]
        xj, yj = points[j]
        if (yi > y) != (yj > y) and x < (xj - xi) * (y - yi) / (yj - yi) + xi:
            result = not result
        j = i
    return result


def circle(cx, cy, r, steps=32):
    import math
    return [(cx + r * math.cos(2 * math.pi * i / steps), cy + r * math.sin(2 * math.pi * i / steps))
            for i in range(steps)]


GREEN = (46, 160, 67, 255)
RED = (207, 34, 46, 255)
BLUE = (33, 102, 172, 255)
GREY = (90, 90, 90, 255)
PAPER = (250, 250, 250, 255)
YELLOW = (236, 178, 46, 255)
DARK_YELLOW = (196, 138, 20, 255)
WHITE = (255, 255, 255, 255)


def plus(c, cx, cy, half, thick, color):
    c.rect(cx - half, cy - thick, cx + half, cy + thick, color)
    c.rect(cx - thick, cy - half, cx + thick, cy + half, color)


def badge_plus(c):
    c.polygon(circle(24, 24, 7.5), WHITE)
    c.polygon(circle(24, 24, 6.5), GREEN)
    plus(c, 24, 24, 4, 1.2, WHITE)


def page(c):
    c.polygon([(6, 2), (20, 2), (27, 9), (27, 30), (6, 30)], GREY)
    c.polygon([(7, 3), (19.5, 3), (26, 9.5), (26, 29), (7, 29)], PAPER)
    c.polygon([(19.5, 3), (19.5, 9.5), (26, 9.5)], GREY)


def cylinder(c):
    squash = lambda cy: [(x, cy + (y - cy) * 0.35) for x, y in circle(14, cy, 9)]
    c.rect(5, 7, 23, 25, BLUE)
    c.polygon(squash(25), BLUE)
    c.polygon(squash(7), (120, 170, 220, 255))


def draw(name, size, paint):
    c = Canvas(size)
    paint(c)
    c.save(os.path.join(os.path.dirname(os.path.abspath(__file__)), "images", name))


def folder(c):
    c.polygon([(2, 7), (12, 7), (15, 10), (30, 10), (30, 27), (2, 27)], DARK_YELLOW)
    c.polygon([(2, 13), (30, 13), (30, 27), (2, 27)], YELLOW)


def edit(c):
    c.polygon([(22, 3), (29, 10), (12, 27), (5, 20)], YELLOW)
    c.polygon([(22, 3), (29, 10), (26, 13), (19, 6)], RED)
    c.polygon([(5, 20), (12, 27), (3, 29)], GREY)


def save(c):
    c.polygon([(3, 3), (26, 3), (29, 6), (29, 29), (3, 29)], BLUE)
    c.rect(8, 3, 24, 12, PAPER)
    c.rect(19, 5, 22, 10, BLUE)
    c.rect(7, 17, 25, 29, WHITE)


def main():
    draw("add_32.png", 32, lambda c: (c.polygon(circle(16, 16, 14), GREEN), plus(c, 16, 16, 9, 2.5, WHITE)))
    draw("remove_32.png", 32, lambda c: (c.polygon(circle(16, 16, 14), RED), c.rect(7, 13.5, 25, 18.5, WHITE)))
    draw("edit_32.png", 32, edit)
    draw("save_32.png", 32, save)
    draw("folder_32.png", 32, folder)
    draw("database_add_32.png", 32, lambda c: (cylinder(c), badge_plus(c)))
    draw("page_blank_add_32.png", 32, lambda c: (page(c), badge_plus(c)))
    draw("right_arrow.png", 16, lambda c: c.polygon([(5, 3), (12, 8), (5, 13)], GREY))
    draw("down_arrow.png", 16, lambda c: c.polygon([(3, 5), (13, 5), (8, 12)], GREY))


if __name__ == "__main__":
    main()
