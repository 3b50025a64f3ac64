#!/usr/bin/env python3
"""Draws the default window icon (an orange tabby kitten face, mouth open, on sky blue with
confetti along the top edge) at every size the program ships. Fully opaque RGBA PNGs.

    python3 config/icons/make_icons.py    # rewrites config/icons/*.png and the favicon
"""
import math
import os
import struct
import zlib

SKY = (135, 206, 235)
ORANGE = (240, 142, 44)
STRIPE = (190, 95, 20)
CREAM = (255, 228, 185)
PINK = (245, 150, 170)
DARK = (45, 30, 25)
MOUTH = (120, 30, 40)
WHITE = (255, 255, 255)
CONFETTI = [(230, 60, 70), (250, 210, 50), (80, 190, 90), (170, 90, 220), (255, 130, 200), (60, 110, 230)]


def ellipse(cx, cy, rx, ry, angle=0.0):
    ca, sa = math.cos(angle), math.sin(angle)

    def inside(x, y):
        dx, dy = x - cx, y - cy
        u, v = dx * ca + dy * sa, -dx * sa + dy * ca
        return (u / rx) ** 2 + (v / ry) ** 2 <= 1.0
    return inside


def triangle(a, b, c):
    def side(p, q, x, y):
        return (q[0] - p[0]) * (y - p[1]) - (q[1] - p[1]) * (x - p[0])

    def inside(x, y):
        s1, s2, s3 = side(a, b, x, y), side(b, c, x, y), side(c, a, x, y)
        return (s1 >= 0 and s2 >= 0 and s3 >= 0) or (s1 <= 0 and s2 <= 0 and s3 <= 0)
    return inside


def rect(x0, y0, x1, y1, angle=0.0):
    cx, cy = (x0 + x1) / 2, (y0 + y1) / 2
    hw, hh = (x1 - x0) / 2, (y1 - y0) / 2
    ca, sa = math.cos(angle), math.sin(angle)

    def inside(x, y):
        dx, dy = x - cx, y - cy
        u, v = dx * ca + dy * sa, -dx * sa + dy * ca
        return abs(u) <= hw and abs(v) <= hh
    return inside


def line(x0, y0, x1, y1, width):
    def inside(x, y):
        vx, vy = x1 - x0, y1 - y0
        t = max(0.0, min(1.0, ((x - x0) * vx + (y - y0) * vy) / (vx * vx + vy * vy)))
        px, py = x0 + t * vx, y0 + t * vy
        return (x - px) ** 2 + (y - py) ** 2 <= (width / 2) ** 2
    return inside


def both(f, g):
    return lambda x, y: f(x, y) and g(x, y)


def scene():
    """Shapes in painting order, in unit coordinates (0..1, y down)."""
    head = ellipse(0.5, 0.62, 0.37, 0.31)
    shapes = []
    # Confetti along the top edge.
    bits = [(0.06, 0.06, 0), (0.17, 0.12, 1), (0.28, 0.05, 2), (0.40, 0.11, 3), (0.52, 0.05, 4),
            (0.63, 0.12, 5), (0.74, 0.06, 0), (0.86, 0.11, 1), (0.95, 0.05, 2)]
    for i, (x, y, c) in enumerate(bits):
        if i % 2:
            shapes.append((ellipse(x, y, 0.035, 0.035), CONFETTI[c]))
        else:
            shapes.append((rect(x - 0.045, y - 0.022, x + 0.045, y + 0.022, 0.6 * (i - 4)), CONFETTI[c]))
    # Ears, then their pink inside.
    shapes.append((triangle((0.16, 0.50), (0.22, 0.17), (0.45, 0.36)), ORANGE))
    shapes.append((triangle((0.84, 0.50), (0.78, 0.17), (0.55, 0.36)), ORANGE))
    shapes.append((triangle((0.23, 0.44), (0.25, 0.25), (0.38, 0.37)), PINK))
    shapes.append((triangle((0.77, 0.44), (0.75, 0.25), (0.62, 0.37)), PINK))
    shapes.append((head, ORANGE))
    # Tabby stripes on the forehead and cheeks, kept inside the head.
    for cx, ang in ((0.5, 0.0), (0.41, 0.25), (0.59, -0.25)):
        shapes.append((both(head, ellipse(cx, 0.38, 0.028, 0.085, ang)), STRIPE))
    for side in (-1, 1):
        for dy in (0.0, 0.07):
            shapes.append((both(head, ellipse(0.5 + side * 0.33, 0.60 + dy, 0.07, 0.018)), STRIPE))
    # Muzzle.
    shapes.append((ellipse(0.43, 0.73, 0.10, 0.08), CREAM))
    shapes.append((ellipse(0.57, 0.73, 0.10, 0.08), CREAM))
    # Eyes with a highlight.
    for cx in (0.37, 0.63):
        shapes.append((ellipse(cx, 0.57, 0.055, 0.065), DARK))
        shapes.append((ellipse(cx + 0.018, 0.55, 0.018, 0.02), WHITE))
    # Open mouth with its tongue, then the nose above it.
    mouth = ellipse(0.5, 0.80, 0.075, 0.07)
    shapes.append((mouth, MOUTH))
    shapes.append((both(mouth, ellipse(0.5, 0.85, 0.06, 0.04)), PINK))
    shapes.append((triangle((0.46, 0.66), (0.54, 0.66), (0.5, 0.71)), PINK))
    # Whiskers.
    for side in (-1, 1):
        for dy in (-0.02, 0.03):
            x0 = 0.5 + side * 0.16
            shapes.append((line(x0, 0.74 + dy, x0 + side * 0.2, 0.72 + dy * 2.2, 0.012), DARK))
    return shapes


def render(n, samples=4):
    shapes = scene()
    rows = []
    for py in range(n):
        row = bytearray()
        for px in range(n):
            acc = [0, 0, 0]
            for sy in range(samples):
                for sx in range(samples):
                    x = (px + (sx + 0.5) / samples) / n
                    y = (py + (sy + 0.5) / samples) / n
                    color = SKY
                    for inside, c in shapes:
                        if inside(x, y):
                            color = c
                    for i in range(3):
                        acc[i] += color[i]
            k = samples * samples
            row += bytes((round(acc[0] / k), round(acc[1] / k), round(acc[2] / k), 255))
        rows.append(bytes(row))
    return rows


def write_png(path, rows):
    n = len(rows)

    def chunk(tag, data):
        return struct.pack(">I", len(data)) + tag + data + struct.pack(">I", zlib.crc32(tag + data) & 0xFFFFFFFF)
    raw = b"".join(b"\x00" + r for r in rows)
    png = b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", n, n, 8, 6, 0, 0, 0))
    png += chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b"")
    with open(path, "wb") as f:
        f.write(png)


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    root = os.path.dirname(os.path.dirname(here))
    outputs = [
        (os.path.join(here, "32x32.png"), 32),
        (os.path.join(here, "128x128.png"), 128),
        (os.path.join(here, "128x128@2x.png"), 256),
        (os.path.join(root, "frontend", "public", "assets", "images", "favicon.png"), 144),
    ]
    for path, n in outputs:
        write_png(path, render(n))
        print(path, n)


if __name__ == "__main__":
    main()
