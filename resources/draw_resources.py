#!/usr/bin/env python3
"""Draws the program's bitmaps, icon and animation frames as PNG files (standard library only).

Run from this folder: python3 draw_resources.py
"""
import math
import os
import struct
import zlib

SAMPLES = 4  # supersampling per axis


class Canvas:
    def __init__(self, w, h, unit=32.0):
        self.w, self.h = w, h
        self.s = min(w, h) / unit  # drawing units -> pixels
        self.px = [[(0.0, 0.0, 0.0, 0.0) for _ in range(w)] for _ in range(h)]

    def _fill(self, inside, box, colour, alpha=1.0):
        """Blends colour over every pixel by the share of its samples inside the shape."""
        x0, y0, x1, y1 = box
        s = self.s
        px0 = max(0, int(math.floor(x0 * s)) - 1)
        py0 = max(0, int(math.floor(y0 * s)) - 1)
        px1 = min(self.w, int(math.ceil(x1 * s)) + 1)
        py1 = min(self.h, int(math.ceil(y1 * s)) + 1)
        r, g, b = colour
        step = 1.0 / SAMPLES
        for py in range(py0, py1):
            for px in range(px0, px1):
                hits = 0
                for sy in range(SAMPLES):
                    y = (py + (sy + 0.5) * step) / s
                    for sx in range(SAMPLES):
                        x = (px + (sx + 0.5) * step) / s
                        if inside(x, y):
                            hits += 1
                if hits:
                    a = alpha * hits / (SAMPLES * SAMPLES)
                    cr, cg, cb, ca = self.px[py][px]
                    na = a + ca * (1 - a)
                    if na > 0:
                        cr = (r * a + cr * ca * (1 - a)) / na
                        cg = (g * a + cg * ca * (1 - a)) / na
                        cb = (b * a + cb * ca * (1 - a)) / na
                    self.px[py][px] = (cr, cg, cb, na)

    def rect(self, x0, y0, x1, y1, colour, radius=0.0, alpha=1.0):
        def inside(x, y):
            if not (x0 <= x <= x1 and y0 <= y <= y1):
                return False
            if radius <= 0:
                return True
            cx = min(max(x, x0 + radius), x1 - radius)
            cy = min(max(y, y0 + radius), y1 - radius)
            return (x - cx) ** 2 + (y - cy) ** 2 <= radius * radius
        self._fill(inside, (x0, y0, x1, y1), colour, alpha)

    def frame(self, x0, y0, x1, y1, colour, width=1.0, radius=0.0):
        def inside(x, y):
            def within(a0, b0, a1, b1, r):
                if not (a0 <= x <= a1 and b0 <= y <= b1):
                    return False
                if r <= 0:
                    return True
                cx = min(max(x, a0 + r), a1 - r)
                cy = min(max(y, b0 + r), b1 - r)
                return (x - cx) ** 2 + (y - cy) ** 2 <= r * r
            return within(x0, y0, x1, y1, radius) and not within(
                x0 + width, y0 + width, x1 - width, y1 - width, max(0.0, radius - width))
        self._fill(inside, (x0, y0, x1, y1), colour)

    def ellipse(self, cx, cy, rx, ry, colour, alpha=1.0):
        def inside(x, y):
            return ((x - cx) / rx) ** 2 + ((y - cy) / ry) ** 2 <= 1.0
        self._fill(inside, (cx - rx, cy - ry, cx + rx, cy + ry), colour, alpha)

    def circle(self, cx, cy, r, colour, alpha=1.0):
        self.ellipse(cx, cy, r, r, colour, alpha)

    def ring(self, cx, cy, r, width, colour, gap=None):
        """gap: (from, to) in degrees, 0 at the top, clockwise, left out of the ring."""
        def inside(x, y):
            d = math.hypot(x - cx, y - cy)
            if not (r - width / 2 <= d <= r + width / 2):
                return False
            if gap is None:
                return True
            ang = math.degrees(math.atan2(x - cx, -(y - cy))) % 360
            g0, g1 = gap[0] % 360, gap[1] % 360
            if g0 <= g1:
                return not (g0 <= ang <= g1)
            return not (ang >= g0 or ang <= g1)
        o = r + width
        self._fill(inside, (cx - o, cy - o, cx + o, cy + o), colour)

    def line(self, xa, ya, xb, yb, width, colour, round_caps=True):
        dx, dy = xb - xa, yb - ya
        ll = dx * dx + dy * dy
        half = width / 2.0

        def inside(x, y):
            t = ((x - xa) * dx + (y - ya) * dy) / ll
            if not round_caps and (t < 0 or t > 1):
                return False
            t = min(1.0, max(0.0, t))
            qx, qy = xa + t * dx, ya + t * dy
            return (x - qx) ** 2 + (y - qy) ** 2 <= half * half
        self._fill(inside, (min(xa, xb) - half, min(ya, yb) - half,
                            max(xa, xb) + half, max(ya, yb) + half), colour)

    def polygon(self, points, colour, alpha=1.0):
        def inside(x, y):
            c = False
            n = len(points)
            for i in range(n):
                xi, yi = points[i]
                xj, yj = points[i - 1]
                if (yi > y) != (yj > y) and x < (xj - xi) * (y - yi) / (yj - yi) + xi:
                    c = not c
            return c
        xs = [p[0] for p in points]
        ys = [p[1] for p in points]
        self._fill(inside, (min(xs), min(ys), max(xs), max(ys)), colour, alpha)

    def save(self, path):
        raw = bytearray()
        for row in self.px:
            raw.append(0)
            for r, g, b, a in row:
                raw += bytes((int(round(r)), int(round(g)), int(round(b)), int(round(a * 255))))

        def chunk(kind, data):
            c = struct.pack(">I", len(data)) + kind + data
            return c + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)
        png = b"\x89PNG\r\n\x1a\n"
        png += chunk(b"IHDR", struct.pack(">IIBBBBB", self.w, self.h, 8, 6, 0, 0, 0))
        png += chunk(b"IDAT", zlib.compress(bytes(raw), 9))
        png += chunk(b"IEND", b"")
        with open(path, "wb") as f:
            f.write(png)


WHITE = (255, 255, 255)
PAPER = (250, 250, 244)
OUTLINE = (70, 78, 92)
GREY = (150, 156, 166)
LINES = (120, 150, 200)
RED = (208, 40, 36)
DARKRED = (150, 20, 20)
GREEN = (40, 160, 60)
DARKGREEN = (20, 110, 40)
BLUE = (40, 90, 180)
YELLOW = (250, 205, 50)


def page(c, x0=7, y0=3, x1=24, y1=29, fold=5):
    body = [(x0, y0), (x1 - fold, y0), (x1, y0 + fold), (x1, y1), (x0, y1)]
    c.polygon([(x0 - 1, y0 - 1), (x1 - fold + 0.4, y0 - 1), (x1 + 1, y0 + fold - 0.4),
               (x1 + 1, y1 + 1), (x0 - 1, y1 + 1)], OUTLINE)
    c.polygon(body, PAPER)
    c.polygon([(x1 - fold, y0), (x1 - fold, y0 + fold), (x1, y0 + fold)], (205, 210, 220))
    for i, y in enumerate(range(y0 + 8, y1 - 2, 4)):
        c.rect(x0 + 3, y, x1 - 3 - (4 if i % 2 else 0), y + 1.2, LINES)


def card(c):
    c.rect(2, 6, 30, 27, OUTLINE, radius=3)
    c.rect(3, 7, 29, 26, (232, 240, 252), radius=2.4)
    c.circle(10.5, 13.5, 3.6, BLUE)
    c.polygon([(4.5, 24), (5.5, 19.5), (8, 18), (13, 18), (15.5, 19.5), (16.5, 24)], BLUE)
    for y in (11, 15, 19):
        c.rect(18.5, y, 27, y + 1.5, LINES)


def finaliza():
    c = Canvas(32, 32)
    c.circle(16, 16.5, 14.5, (245, 230, 228))
    c.ring(16, 17, 10, 4, RED, gap=(-35, 35))
    c.line(16, 4, 16, 16, 4, RED)
    c.line(16, 5, 16, 14, 1.2, (240, 120, 110))
    return c


def novo():
    c = Canvas(33, 33, unit=33)
    page(c, 6, 3, 24, 30)
    c.circle(23.5, 23.5, 8, DARKGREEN)
    c.circle(23.5, 23.5, 7, GREEN)
    c.rect(22.2, 18.5, 24.8, 28.5, WHITE)
    c.rect(18.5, 22.2, 28.5, 24.8, WHITE)
    return c


def edita():
    c = Canvas(32, 32)
    page(c, 4, 3, 21, 29)
    c.line(11, 27, 26.5, 7.5, 6.2, OUTLINE, round_caps=False)
    c.line(11.3, 26.6, 26.2, 7.9, 4.6, YELLOW, round_caps=False)
    c.line(24.5, 10, 27.2, 6.6, 4.6, (230, 130, 150), round_caps=False)
    c.polygon([(8.2, 30.2), (9.2, 24.6), (13.2, 27.6)], (238, 205, 160))
    c.polygon([(8.2, 30.2), (8.7, 27.5), (10.4, 28.8)], (40, 40, 40))
    return c


def consulta():
    c = Canvas(32, 32)
    card(c)
    return c


def exclui():
    c = Canvas(32, 32)
    card(c)
    c.line(13, 13, 28, 28, 5.2, WHITE)
    c.line(28, 13, 13, 28, 5.2, WHITE)
    c.line(13, 13, 28, 28, 3.4, RED)
    c.line(28, 13, 13, 28, 3.4, RED)
    return c


def pesquisa():
    c = Canvas(32, 32)
    c.line(20, 20, 28.5, 28.5, 5.5, (110, 70, 30))
    c.line(20, 20, 28, 28, 3.5, (170, 115, 55))
    c.circle(13, 13, 10.5, OUTLINE)
    c.circle(13, 13, 8.3, (200, 228, 250))
    c.ellipse(10.5, 10, 3.5, 2.2, WHITE, alpha=0.8)
    return c


def recado():
    c = Canvas(24, 24, unit=24)
    c.rect(1, 4.5, 23, 20, OUTLINE, radius=1.5)
    c.rect(2, 5.5, 22, 19, (255, 244, 200), radius=1)
    c.polygon([(2, 5.5), (22, 5.5), (12, 13.5)], (240, 215, 140))
    c.line(2.3, 6, 12, 13.5, 1.2, OUTLINE)
    c.line(21.7, 6, 12, 13.5, 1.2, OUTLINE)
    c.circle(18.5, 17, 3.8, RED)
    c.rect(17.8, 14.6, 19.2, 17.8, WHITE)
    c.rect(17.8, 18.5, 19.2, 19.7, WHITE)
    return c


def agenda():
    c = Canvas(32, 32)
    c.rect(3, 5, 29, 29, OUTLINE, radius=2.5)
    c.rect(4, 6, 28, 28, PAPER, radius=1.8)
    c.rect(4, 6, 28, 12, RED, radius=1.8)
    c.rect(4, 10, 28, 12, RED)
    for x in (10, 22):
        c.rect(x - 1.5, 2, x + 1.5, 9, OUTLINE, radius=1.4)
        c.rect(x - 0.6, 3, x + 0.6, 8, (200, 200, 205))
    for row in range(3):
        for col in range(4):
            x = 6.5 + col * 5.4
            y = 14 + row * 4.6
            colour = (230, 110, 40) if (row, col) == (1, 2) else (165, 180, 205)
            c.rect(x, y, x + 3.6, y + 3.2, colour, radius=0.6)
    return c


def imprime():
    c = Canvas(32, 32)
    c.rect(8, 2, 24, 14, OUTLINE)
    c.rect(9, 3, 23, 14, WHITE)
    c.rect(2, 11, 30, 24, OUTLINE, radius=3)
    c.rect(3, 12, 29, 23, (185, 190, 200), radius=2.2)
    c.rect(3, 12, 29, 15, (215, 218, 225), radius=2.2)
    c.circle(25.5, 16.5, 1.4, GREEN)
    c.rect(7, 19, 25, 21, OUTLINE)
    c.rect(8, 20, 24, 30, OUTLINE)
    c.rect(9, 20.5, 23, 29, WHITE)
    for y in (23, 25.5):
        c.rect(11, y, 21, y + 1, LINES)
    return c


def grava():
    c = Canvas(32, 32)
    c.polygon([(3, 3), (26, 3), (29, 6), (29, 29), (3, 29)], (30, 60, 130))
    c.polygon([(4, 4), (25.5, 4), (28, 6.5), (28, 28), (4, 28)], (50, 95, 190))
    c.rect(9, 4, 23, 12, (205, 210, 218))
    c.rect(18.5, 5.5, 21.5, 10.5, (60, 70, 90))
    c.rect(7, 16, 25, 28, PAPER, radius=1)
    for y in (19, 22.5, 26):
        c.rect(9, y, 23, y + 1, LINES)
    return c


def cancela():
    c = Canvas(32, 32)
    c.circle(16, 16, 14, DARKRED)
    c.circle(16, 16, 12.8, RED)
    c.line(10.5, 10.5, 21.5, 21.5, 4, WHITE)
    c.line(21.5, 10.5, 10.5, 21.5, 4, WHITE)
    return c


def whats():
    c = Canvas(16, 16, unit=16)
    c.polygon([(2.5, 15.5), (3.5, 10.5), (6.5, 13.5)], DARKGREEN)
    c.circle(8.5, 7.5, 7.2, DARKGREEN)
    c.circle(8.5, 7.5, 6.2, (60, 190, 90))
    c.ring(8.5, 7.5, 3.6, 1.6, WHITE, gap=(20, 110))
    c.circle(11.4, 5.6, 1.3, WHITE)
    c.circle(6.5, 10.6, 1.3, WHITE)
    return c


def retorna():
    c = Canvas(20, 20, unit=20)
    c.polygon([(1, 10), (9, 2), (9, 6.5), (19, 6.5), (19, 13.5), (9, 13.5), (9, 18)], DARKGREEN)
    c.polygon([(2.6, 10), (8, 4.6), (8, 7.5), (18, 7.5), (18, 12.5), (8, 12.5), (8, 15.4)], GREEN)
    return c


def icone():
    c = Canvas(16, 16, unit=16)
    c.rect(2, 1, 14, 15, (20, 45, 110), radius=1.5)
    c.rect(3, 1.8, 13.2, 14.2, (45, 95, 185), radius=1)
    c.rect(3, 1.8, 4.4, 14.2, (25, 60, 130))
    c.rect(12, 3, 15, 5.5, YELLOW)
    c.rect(12, 7, 15, 9.5, (240, 120, 60))
    c.rect(12, 11, 15, 13.5, (110, 200, 110))
    c.line(6.6, 5.6, 10.4, 10.4, 2.2, WHITE)
    c.circle(6.4, 5.4, 1.6, WHITE)
    c.circle(10.6, 10.6, 1.6, WHITE)
    return c


FONT = {
    "D": ["11110", "10001", "10001", "10001", "10001", "10001", "11110"],
    "O": ["01110", "10001", "10001", "10001", "10001", "10001", "01110"],
    "R": ["11110", "10001", "10001", "11110", "10100", "10010", "10001"],
    "I": ["01110", "00100", "00100", "00100", "00100", "00100", "01110"],
    "X": ["10001", "10001", "01010", "00100", "01010", "10001", "10001"],
}


def animation_frame(i):
    """Frame i of 8: the maker's name in lamps with a light sweeping across it."""
    c = Canvas(150, 50, unit=50)
    c.s = 1.0
    cell = 4
    left, top = 13, 4
    sweep = 6 + i * 20
    for n, letter in enumerate("DORIX"):
        lx = left + n * (5 * cell + 6)
        for row, bits in enumerate(FONT[letter]):
            for col, bit in enumerate(bits):
                x = lx + col * cell
                y = top + row * cell
                if bit == "1":
                    near = abs((x + 2) - sweep - (y - top) * 0.3) < 10
                    colour = (255, 170, 40) if near else (30, 70, 160)
                    c.rect(x + 0.3, y + 0.3, x + cell - 0.3, y + cell - 0.3, colour, radius=1.2)
                else:
                    c.rect(x + 1.2, y + 1.2, x + cell - 1.2, y + cell - 1.2, (200, 208, 222),
                           radius=0.8)
    for d in range(8):
        cx = 75 + (d - 3.5) * 14
        if d == i:
            c.circle(cx, 41.5, 4.2, (255, 150, 20))
            c.circle(cx - 1, 40.5, 1.5, (255, 235, 190))
        else:
            c.circle(cx, 41.5, 3, (150, 165, 190))
    return c


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    out = os.path.join(here, "images")
    os.makedirs(out, exist_ok=True)
    pictures = {
        "BMPFINALIZA": finaliza, "BMPNOVO": novo, "BMPEDITA": edita, "BMPCONSULTA": consulta,
        "BMPEXCLUI": exclui, "BMPPESQ": pesquisa, "BMPRECADO": recado, "BMPAGENDA": agenda,
        "BMPPRINT": imprime, "BMPGRAVA": grava, "BMPCANCELA": cancela, "BMPWHATS": whats,
        "BMPRETORNA": retorna, "ICONEAB": icone,
    }
    for name, draw in pictures.items():
        draw().save(os.path.join(out, name + ".png"))
    for i in range(8):
        animation_frame(i).save(os.path.join(out, "DORIXAVI_%d.png" % (i + 1)))


if __name__ == "__main__":
    main()
