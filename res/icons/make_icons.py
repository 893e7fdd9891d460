#!/usr/bin/env python3
"""Draws the program's pictures and writes them as PNG files and as C++ source.

- The 16 x 16 icons of the logger type image list, one per icon number that the image-code
  table in src/suite/shared_helpers.cpp names. Logger families (the image codes of the
  family table in src/suite/logger_type_table.cpp) are told apart by the shape of the device
  and its colour; the other kinds of item by a picture of what they are (a tick for an enabled
  alarm entry, a cross for a disabled one, a warning sign for the alarm report, a telephone, a
  calendar...). Codes the program never shows get a plain grey tile.
- The main window's icon (128) at 16, 32 and 48 pixels; the exchange dialog's session icons
  (218 to 221) at 32; the help pane's buttons (251 to 254) at 16.
- The message box pictures (error, warning, question, information) at 32.
- The exchange dialog's animation: packets crossing from left to right, an animated GIF.

Writes res/icons/icon_<number>[_<size>].png, res/icons/box_<kind>.png, res/exchange.gif and
src/suite/type_image_list_icons.cpp. Pure Python, deterministic: running it again gives the
same files.
"""
import colorsys
import math
import os
import re
import struct
import zlib

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
SS = 4  # supersampling per pixel side

# ---------------------------------------------------------------- drawing


class Canvas:
    """An RGBA picture drawn in design units (`units` across), supersampled."""

    def __init__(self, size, units=16):
        self.size = size
        self.n = size * SS
        self.k = self.n / units
        self.px = [[(0.0, 0.0, 0.0, 0.0)] * self.n for _ in range(self.n)]

    def _paint(self, inside, colour, box):
        r, g, b = (c / 255.0 for c in colour[:3])
        a = colour[3] / 255.0 if len(colour) > 3 else 1.0
        x0, y0, x1, y1 = box
        lo_x = max(int(x0 * self.k) - 1, 0)
        hi_x = min(int(x1 * self.k) + 2, self.n)
        lo_y = max(int(y0 * self.k) - 1, 0)
        hi_y = min(int(y1 * self.k) + 2, self.n)
        for j in range(lo_y, hi_y):
            v = (j + 0.5) / self.k
            row = self.px[j]
            for i in range(lo_x, hi_x):
                u = (i + 0.5) / self.k
                if inside(u, v):
                    pr, pg, pb, pa = row[i]
                    na = a + pa * (1 - a)
                    if na <= 0:
                        continue
                    row[i] = ((r * a + pr * pa * (1 - a)) / na, (g * a + pg * pa * (1 - a)) / na,
                              (b * a + pb * pa * (1 - a)) / na, na)

    def poly(self, pts, colour):
        xs = [p[0] for p in pts]
        ys = [p[1] for p in pts]

        def inside(u, v):
            c = False
            n = len(pts)
            for k in range(n):
                (ax, ay), (bx, by) = pts[k], pts[(k + 1) % n]
                if (ay > v) != (by > v) and u < (bx - ax) * (v - ay) / (by - ay) + ax:
                    c = not c
            return c

        self._paint(inside, colour, (min(xs), min(ys), max(xs), max(ys)))

    def rect(self, x0, y0, x1, y1, colour, radius=0.0):
        def inside(u, v):
            if not (x0 <= u <= x1 and y0 <= v <= y1):
                return False
            cx = min(max(u, x0 + radius), x1 - radius)
            cy = min(max(v, y0 + radius), y1 - radius)
            return (u - cx) ** 2 + (v - cy) ** 2 <= radius * radius + 1e-9

        self._paint(inside, colour, (x0, y0, x1, y1))

    def ellipse(self, cx, cy, rx, ry, colour, inner=0.0):
        """A filled ellipse, or a ring `inner` units wide when inner > 0."""

        def inside(u, v):
            d = ((u - cx) / rx) ** 2 + ((v - cy) / ry) ** 2
            if d > 1:
                return False
            if inner <= 0:
                return True
            return ((u - cx) / (rx - inner)) ** 2 + ((v - cy) / (ry - inner)) ** 2 >= 1

        self._paint(inside, colour, (cx - rx, cy - ry, cx + rx, cy + ry))

    def line(self, pts, width, colour, closed=False):
        h = width / 2.0
        segs = list(zip(pts, pts[1:] + (pts[:1] if closed else [])))
        xs = [p[0] for p in pts]
        ys = [p[1] for p in pts]

        def inside(u, v):
            for (ax, ay), (bx, by) in segs:
                dx, dy = bx - ax, by - ay
                ll = dx * dx + dy * dy
                t = 0.0 if ll == 0 else max(0.0, min(1.0, ((u - ax) * dx + (v - ay) * dy) / ll))
                if (u - ax - t * dx) ** 2 + (v - ay - t * dy) ** 2 <= h * h:
                    return True
            return False

        self._paint(inside, colour, (min(xs) - h, min(ys) - h, max(xs) + h, max(ys) + h))

    def outlined_poly(self, pts, fill, edge, width=1.0):
        self.poly(pts, fill)
        self.line(pts, width, edge, closed=True)

    def pixels(self):
        """Downsampled 8-bit RGBA rows."""
        out = []
        for y in range(self.size):
            row = []
            for x in range(self.size):
                sr = sg = sb = sa = 0.0
                for j in range(y * SS, y * SS + SS):
                    for i in range(x * SS, x * SS + SS):
                        r, g, b, a = self.px[j][i]
                        sr += r * a
                        sg += g * a
                        sb += b * a
                        sa += a
                cnt = SS * SS
                a = sa / cnt
                if sa > 0:
                    row.append((round(sr / sa * 255), round(sg / sa * 255), round(sb / sa * 255), round(a * 255)))
                else:
                    row.append((0, 0, 0, 0))
            out.append(row)
        return out


def hsv(h, s, v):
    return tuple(int(round(c * 255)) for c in colorsys.hsv_to_rgb(h / 360.0, s, v))


WHITE = (255, 255, 255)
BLACK = (0, 0, 0)
DARK = (48, 48, 56)
GREY = (128, 128, 128)
LIGHT = (236, 236, 236)
RED = (206, 32, 32)
GREEN = (32, 150, 48)
BLUE = (36, 90, 200)
AMBER = (250, 184, 16)
NAVY = (20, 40, 110)


def darker(c, f=0.45):
    return tuple(int(x * f) for x in c[:3])


# ---------------------------------------------------------------- marks


def tick(c, x, y, s, colour, width):
    c.line([(x, y + s * 0.55), (x + s * 0.38, y + s * 0.9), (x + s, y + s * 0.1)], width, colour)


def cross(c, x, y, s, colour, width):
    c.line([(x, y), (x + s, y + s)], width, colour)
    c.line([(x + s, y), (x, y + s)], width, colour)


def exclamation(c, cx, top, height, colour, width):
    c.line([(cx, top), (cx, top + height * 0.62)], width, colour)
    c.ellipse(cx, top + height * 0.9, width * 0.62, width * 0.62, colour)


def question(c, cx, top, height, colour, width):
    r = height * 0.26
    pts = []
    for k in range(0, 11):
        a = math.radians(200 - k * 26)  # from the left round over the top to the right and down
        pts.append((cx + r * math.cos(a), top + r - r * math.sin(a) + width * 0.3))
    pts.append((cx, top + height * 0.62))
    c.line(pts, width, colour)
    c.ellipse(cx, top + height * 0.9, width * 0.62, width * 0.62, colour)


def info_mark(c, cx, top, height, colour, width):
    c.ellipse(cx, top + height * 0.1, width * 0.65, width * 0.65, colour)
    c.line([(cx, top + height * 0.38), (cx, top + height)], width, colour)


def badge(c, kind):
    """A round badge over the lower right corner of a 16-unit picture."""
    colour = {"tick": GREEN, "cross": RED}[kind]
    c.ellipse(11.5, 11.5, 4.5, 4.5, WHITE)
    c.ellipse(11.5, 11.5, 3.8, 3.8, colour)
    if kind == "tick":
        tick(c, 9.6, 9.7, 3.8, WHITE, 1.3)
    else:
        cross(c, 10.0, 10.0, 3.0, WHITE, 1.3)


# ---------------------------------------------------------------- logger families

HUES = [0, 60, 120, 180, 240, 300]


def family_colour(hue):
    return hsv(hue, 0.78, 0.9 if hue in (60, 180) else 0.85)


def shape_can(c, fill, edge):
    c.rect(3.5, 3, 12.5, 13.5, fill)
    c.ellipse(8, 13.5, 4.5, 1.8, fill)
    c.line([(3.5, 3), (3.5, 13.5)], 1, edge)
    c.line([(12.5, 3), (12.5, 13.5)], 1, edge)
    c.ellipse(8, 13.5, 5.0, 2.3, edge, inner=1.0)
    c.rect(3.5, 11.5, 12.5, 13.5, fill)
    c.line([(3.5, 11.5), (3.5, 13.6)], 1, edge)
    c.line([(12.5, 11.5), (12.5, 13.6)], 1, edge)
    c.ellipse(8, 3, 5.0, 2.3, edge)
    c.ellipse(8, 3, 4.0, 1.4, hsv(0, 0, 0.95))


def shape_box(c, fill, edge):
    c.rect(7, 12, 9, 15.8, edge)
    c.outlined_poly([(1.5, 2.5), (14.5, 2.5), (14.5, 12.5), (1.5, 12.5)], fill, edge)
    c.rect(4, 5, 12, 7.5, WHITE)


def shape_flat(c, fill, edge):
    c.line([(11.5, 1.8), (11.5, 6)], 1.2, edge)
    c.ellipse(11.5, 1.8, 1.3, 1.3, edge)
    c.outlined_poly([(0.8, 6), (15.2, 6), (15.2, 12.5), (0.8, 12.5)], fill, edge)
    for x in (3.5, 6, 8.5):
        c.ellipse(x, 9.3, 0.9, 0.9, WHITE)


def shape_tall(c, fill, edge):
    c.outlined_poly([(4, 0.8), (12, 0.8), (12, 15.2), (4, 15.2)], fill, edge)
    c.rect(5.8, 2.8, 10.2, 7, WHITE)
    c.line([(6.5, 10.5), (9.5, 10.5)], 1, edge)
    c.line([(6.5, 12.8), (9.5, 12.8)], 1, edge)


def shape_dome(c, fill, edge):
    arc = [(8 + 6.5 * math.cos(math.radians(a)), 9 - 6.5 * math.sin(math.radians(a))) for a in range(0, 181, 15)]
    c.outlined_poly(arc + [(1.5, 14.5), (14.5, 14.5)], fill, edge)
    c.line([(1.5, 11.5), (14.5, 11.5)], 1, edge)


def shape_disc(c, fill, edge):
    c.ellipse(8, 8, 7.2, 7.2, edge)
    c.ellipse(8, 8, 6.2, 6.2, fill)
    c.ellipse(8, 8, 3.6, 3.6, WHITE)
    c.line([(8, 8), (10.2, 5.6)], 1.1, edge)


def shape_hex(c, fill, edge):
    pts = [(8 + 7.2 * math.cos(math.radians(a)), 8 + 7.2 * math.sin(math.radians(a))) for a in range(0, 360, 60)]
    c.outlined_poly(pts, fill, edge)
    c.ellipse(8, 8, 2.2, 2.2, WHITE)


SHAPES = [shape_can, shape_box, shape_flat, shape_tall, shape_dome, shape_disc, shape_hex]
HUE_STEPS = [0, 2, 4, 1]  # the four colours of one shape, a third of the circle apart or more


def draw_family(c, index):
    """The index-th distinct family picture: shape by index, colour by the round."""
    shape = index % len(SHAPES)
    hue = HUES[(shape + HUE_STEPS[index // len(SHAPES)]) % len(HUES)]
    fill = family_colour(hue)
    SHAPES[shape](c, fill, darker(fill))


def draw_unknown_logger(c):
    shape_box(c, (176, 176, 176), (80, 80, 80))
    c.rect(4, 5, 12, 7.5, (176, 176, 176))
    question(c, 8, 3.6, 8.4, WHITE, 1.5)


# ---------------------------------------------------------------- kinds of item


def draw_entry_enabled(c):
    draw_bell(c)
    badge(c, "tick")


def draw_entry_disabled(c):
    draw_bell(c, (170, 170, 170))
    badge(c, "cross")


def draw_bell(c, colour=AMBER):
    edge = darker(colour, 0.55)
    pts = [(2.5, 11), (4, 9), (4, 5.5), (5.5, 3), (8, 2), (10.5, 3), (12, 5.5), (12, 9), (13.5, 11)]
    c.outlined_poly(pts, colour, edge)
    c.ellipse(8, 12.4, 1.6, 1.4, edge)


def draw_report(c):
    c.outlined_poly([(8, 1), (15.2, 14.5), (0.8, 14.5)], AMBER, (150, 100, 0), 1.1)
    exclamation(c, 8, 5, 8.2, BLACK, 1.8)


def draw_occurrences(c):
    c.ellipse(8, 8, 7.2, 7.2, DARK)
    c.ellipse(8, 8, 6.1, 6.1, WHITE)
    c.line([(8, 8), (8, 3.6)], 1.3, DARK)
    c.line([(8, 8), (11.2, 9.8)], 1.3, RED)


def draw_stored(c):
    c.outlined_poly([(1.5, 1.5), (12.5, 1.5), (14.5, 3.5), (14.5, 14.5), (1.5, 14.5)], BLUE, NAVY)
    c.rect(4, 1.5, 11, 6, (220, 226, 240))
    c.rect(8.5, 2.4, 10, 5.2, NAVY)
    c.rect(3.5, 9, 12.5, 14.5, WHITE)


def draw_profile(c):
    c.outlined_poly([(1, 1.5), (15, 1.5), (15, 14.5), (1, 14.5)], WHITE, DARK)
    c.line([(3, 11), (5.5, 6), (8, 9), (10.5, 4), (13, 7)], 1.4, (0, 120, 190))
    c.line([(3, 12.6), (13, 12.6)], 0.8, GREY)


def draw_channel(c):
    c.outlined_poly([(1, 3), (15, 3), (15, 13), (1, 13)], (30, 60, 50), BLACK)
    pts = [(2.5 + k * 0.5, 8 - 3.2 * math.sin(k * 0.5 * 2 * math.pi / 5.5)) for k in range(23)]
    c.line(pts, 1.3, (90, 240, 120))


def draw_baud(c):
    c.outlined_poly([(9.5, 0.8), (3, 9), (7.5, 9), (6, 15.2), (13, 6.5), (8.5, 6.5)], AMBER, (150, 100, 0), 0.9)


def draw_telephone(c):
    c.outlined_poly([(1, 11), (3, 7), (13, 7), (15, 11), (15, 14.5), (1, 14.5)], RED, darker(RED))
    c.ellipse(8, 11, 2.2, 2.2, WHITE)
    c.line([(2.5, 4.5), (4.5, 2.5), (11.5, 2.5), (13.5, 4.5)], 2.2, DARK)
    c.rect(1.5, 3.5, 4.5, 6, DARK, 0.8)
    c.rect(11.5, 3.5, 14.5, 6, DARK, 0.8)


def draw_levels(c):
    c.rect(6, 1, 10, 15, (210, 230, 250))
    c.rect(6, 7, 10, 15, (40, 120, 220))
    c.line([(6, 1), (6, 15), (10, 15), (10, 1)], 1, DARK)
    c.line([(1, 4), (15, 4)], 1.4, RED)
    c.line([(1, 11.5), (15, 11.5)], 1.4, BLUE)


def draw_weekday(c):
    c.outlined_poly([(1.5, 2), (14.5, 2), (14.5, 14.5), (1.5, 14.5)], WHITE, DARK)
    c.rect(1.5, 2, 14.5, 5.5, RED)
    for y in (8, 11.5):
        for x in (4.2, 8, 11.8):
            c.rect(x - 1, y - 1, x + 1, y + 1, GREY)


def draw_phone_book_entry(c):
    c.outlined_poly([(1, 2), (15, 2), (15, 14), (1, 14)], (250, 246, 226), (120, 110, 80))
    c.ellipse(5.5, 6.5, 2.2, 2.2, BLUE)
    c.poly([(2, 12.5), (2.5, 10), (4, 9.2), (7, 9.2), (8.5, 10), (9, 12.5)], BLUE)
    for y in (5.5, 8.5, 11.5):
        c.line([(10.5, y), (13.5, y)], 1, GREY)


def draw_comments(c):
    c.outlined_poly([(1, 1.5), (15, 1.5), (15, 11), (7, 11), (3.5, 14.8), (4.5, 11), (1, 11)], WHITE, DARK)
    for y in (4.3, 7.7):
        c.line([(3.5, y), (12.5, y)], 1.1, (90, 90, 120))


def draw_unused(c):
    c.rect(3, 3, 13, 13, (200, 200, 200), 1.5)
    c.rect(5, 5, 11, 11, (232, 232, 232), 1.0)


# ---------------------------------------------------------------- other pictures


def draw_program(c):
    """The program's own picture: a logger case with a water line and an alarm light."""
    c.rect(1, 1, 15, 15, (18, 96, 120), 2.5)
    c.rect(2.5, 2.5, 13.5, 13.5, (30, 140, 170), 1.5)
    pts = [(2.6 + k * 0.5, 9.5 - 1.6 * math.sin(k * 0.5 * 2 * math.pi / 5.2)) for k in range(22)]
    c.poly(pts + [(13.4, 13.4), (2.6, 13.4)], (200, 240, 255))
    c.ellipse(11, 5, 2.3, 2.3, (255, 90, 40))
    c.ellipse(11, 5, 1.2, 1.2, (255, 200, 90))


def draw_hide(c):
    cross(c, 4, 4, 8, DARK, 2.0)


def draw_chevrons(c, left):
    for x in (3.5, 8.5):
        pts = [(x + 4, 3), (x, 8), (x + 4, 13)] if left else [(x, 3), (x + 4, 8), (x, 13)]
        c.line(pts, 1.8, DARK)


def draw_search(c):
    c.line([(9.8, 9.8), (14.2, 14.2)], 2.6, DARK)
    c.ellipse(6.5, 6.5, 5.2, 5.2, DARK)
    c.ellipse(6.5, 6.5, 3.8, 3.8, (225, 240, 255))


# 32-unit pictures.


def logger_case(c, x):
    c.rect(x + 2, 4, x + 20, 28, (18, 96, 120), 3)
    c.rect(x + 4, 6, x + 18, 26, (30, 140, 170), 2)
    c.rect(x + 6, 9, x + 16, 15, (200, 240, 255))
    c.ellipse(x + 11, 21, 2.5, 2.5, (255, 90, 40))


def computer(c, x):
    c.rect(x + 1, 3, x + 23, 21, DARK, 2)
    c.rect(x + 3, 5, x + 21, 19, (120, 180, 240))
    c.poly([(x + 9, 21), (x + 15, 21), (x + 17, 26), (x + 7, 26)], DARK)
    c.rect(x + 4, 26, x + 20, 29, DARK, 1)


def arrow(c, x, outwards):
    """An arrow pointing right at the picture's edge: leaving the device or coming into it."""
    col = (32, 150, 48) if outwards else (36, 90, 200)
    c.line([(x, 16), (x + 7, 16)], 3, col)
    c.poly([(x + 6, 10.5), (x + 11.5, 16), (x + 6, 21.5)], col)


def draw_session(c, device, outwards):
    # The left picture sends (the arrow leaves the device), the right one takes what comes in.
    if outwards:
        (logger_case if device == "logger" else computer)(c, 0)
        arrow(c, 20.5, True)
    else:
        arrow(c, 0, False)
        (logger_case if device == "logger" else computer)(c, 10)


def draw_box(c, kind):
    if kind == "error":
        c.ellipse(16, 16, 14.5, 14.5, (160, 16, 16))
        c.ellipse(16, 16, 13.3, 13.3, (220, 40, 40))
        cross(c, 10, 10, 12, WHITE, 3.2)
    elif kind == "warning":
        c.outlined_poly([(16, 2), (30.5, 29), (1.5, 29)], AMBER, (150, 100, 0), 1.6)
        exclamation(c, 16, 10, 16, BLACK, 3.4)
    elif kind == "question":
        c.ellipse(16, 16, 14.5, 14.5, (20, 60, 150))
        c.ellipse(16, 16, 13.3, 13.3, (50, 110, 210))
        question(c, 16, 7, 19, WHITE, 3.2)
    else:
        c.ellipse(16, 16, 14.5, 14.5, (20, 60, 150))
        c.ellipse(16, 16, 13.3, 13.3, (50, 110, 210))
        info_mark(c, 16, 7.5, 17, WHITE, 3.4)


# ---------------------------------------------------------------- what each icon shows


def source_text(path):
    return open(os.path.join(ROOT, path)).read()


def icon_runs():
    src = source_text("src/suite/shared_helpers.cpp")
    body = src[src.index("kIconRuns[]"):]
    body = body[: body.index("};")]
    default = int(re.search(r"kDefaultIcon = (\d+)", src).group(1))
    runs = [tuple(int(v) for v in m) for m in re.findall(r"\{(\d+),\s*(\d+),\s*(\d+)\}", body)]
    return runs, default


def icon_of(code, runs, default):
    for first, last, icon in runs:
        if first <= code <= last:
            return icon + code - first
    return default


def family_codes():
    src = source_text("src/suite/logger_type_table.cpp")
    body = src[src.index("kFamilyImages[]"):]
    body = body[: body.index("};")]
    return [(int(a), int(b)) for a, b in re.findall(r"\{(\d+),\s*(\d+)\}", body)]


# Image codes of the kinds of item the program shows.
ITEM_CODES = {
    19: draw_stored,
    23: draw_channel,
    25: draw_profile,
    26: draw_baud,
    59: draw_entry_enabled,
    60: draw_entry_disabled,
    61: draw_telephone,
    62: draw_levels,
    63: draw_report,
    64: draw_occurrences,
    65: draw_weekday,
    74: draw_phone_book_entry,
    101: draw_comments,
}
UNKNOWN_LOGGER_CODE = 67


def type_list_drawings():
    """icon number -> drawing of the 16 x 16 type list."""
    runs, default = icon_runs()
    numbers = {default}
    for first, last, icon in runs:
        numbers.update(range(icon, icon + last - first + 1))
    drawings = {n: draw_unused for n in numbers}
    # The families, each picture once, in family order; a family's second set shows the same.
    seen = []
    for first, second in family_codes():
        icon = icon_of(first, runs, default)
        if first == UNKNOWN_LOGGER_CODE:
            drawings[icon] = draw_unknown_logger
            continue
        if icon not in seen:
            seen.append(icon)
        index = seen.index(icon)
        drawings[icon] = lambda c, i=index: draw_family(c, i)
        drawings[icon_of(second, runs, default)] = drawings[icon]
    for code, draw in ITEM_CODES.items():
        drawings[icon_of(code, runs, default)] = draw
    return drawings


# (icon number, size, drawing, design units)
OTHER_ICONS = [
    (128, 16, draw_program, 16),
    (128, 32, draw_program, 16),
    (128, 48, draw_program, 16),
    (218, 32, lambda c: draw_session(c, "computer", False), 32),
    (219, 32, lambda c: draw_session(c, "logger", True), 32),
    (220, 32, lambda c: draw_session(c, "logger", False), 32),
    (221, 32, lambda c: draw_session(c, "computer", True), 32),
    (251, 16, draw_hide, 16),
    (252, 16, lambda c: draw_chevrons(c, True), 16),
    (253, 16, lambda c: draw_chevrons(c, False), 16),
    (254, 16, draw_search, 16),
]
BOXES = ["error", "warning", "question", "information"]

# ---------------------------------------------------------------- files


def png(px):
    h, w = len(px), len(px[0])
    raw = b"".join(b"\x00" + bytes(v for p in row for v in p) for row in px)

    def chunk(kind, data):
        c = kind + data
        return struct.pack(">I", len(data)) + c + struct.pack(">I", zlib.crc32(c) & 0xFFFFFFFF)

    head = struct.pack(">IIBBBBB", w, h, 8, 6, 0, 0, 0)
    return b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", head) + chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b"")


def render(size, draw, units):
    c = Canvas(size, units)
    draw(c)
    return c.pixels()


def lzw(indices, min_code=4):
    """GIF's variable-width LZW of colour indices."""
    clear, end = 1 << min_code, (1 << min_code) + 1
    table = {bytes([i]): i for i in range(clear)}
    width, nxt = min_code + 1, end + 1
    out, acc, bits = bytearray(), 0, 0

    def put(code):
        nonlocal acc, bits
        acc |= code << bits
        bits += width
        while bits >= 8:
            out.append(acc & 0xFF)
            acc >>= 8
            bits -= 8

    put(clear)
    w = b""
    for i in indices:
        wc = w + bytes([i])
        if wc in table:
            w = wc
            continue
        put(table[w])
        if nxt < 4096:
            table[wc] = nxt
            nxt += 1
            if nxt > (1 << width) and width < 12:
                width += 1
        else:
            put(clear)
            table = {bytes([k]): k for k in range(clear)}
            width, nxt = min_code + 1, end + 1
        w = bytes([i])
    if w:
        put(table[w])
    put(end)
    if bits:
        out.append(acc & 0xFF)
    return bytes(out)


def animation():
    """Packets crossing a dotted line from left to right, looping: an animated GIF."""
    w, h, frames, step = 320, 32, 16, 20
    palette = [(255, 255, 255), (150, 150, 150), (20, 40, 110), (60, 110, 200)] + [(0, 0, 0)] * 12
    out = bytearray(b"GIF89a" + struct.pack("<HHBBB", w, h, 0xF3, 0, 0))
    out += bytes(v for col in palette for v in col)
    out += b"\x21\xFF\x0BNETSCAPE2.0\x03\x01\x00\x00\x00"  # loop for ever
    for f in range(frames):
        img = [[0] * w for _ in range(h)]
        for x in range(4, w - 4, 8):  # the line
            img[16][x] = img[16][x + 1] = 1
        for p in range(0, w + 80, 80):  # packets, 80 pixels apart, moving 5 pixels a frame
            x0 = (p + f * 5) % (w + 80) - 40
            for y in range(10, 23):
                for x in range(max(x0, 0), min(x0 + 22, w)):
                    edge = y in (10, 22) or x in (x0, x0 + 21)
                    img[y][x] = 2 if edge else 3
        # graphic control: 80 ms a frame, colour 0 transparent, each frame replaces the last
        out += b"\x21\xF9\x04" + bytes([0x09]) + struct.pack("<H", 8) + b"\x00\x00"
        out += b"\x2C" + struct.pack("<HHHHB", 0, 0, w, h, 0)
        data = lzw([v for row in img for v in row])
        out += b"\x04"
        for k in range(0, len(data), 255):
            part = data[k : k + 255]
            out += bytes([len(part)]) + part
        out += b"\x00"
    out += b"\x3B"
    return bytes(out)


def c_array(name, data):
    return "constexpr std::uint8_t %s[] = {%s};" % (name, ",".join("%d" % b for b in data))


def main():
    icons_dir = os.path.join(ROOT, "res/icons")
    for f in os.listdir(icons_dir):
        if f.endswith(".png"):
            os.remove(os.path.join(icons_dir, f))
    pictures = []  # (icon, size, png)
    for n, draw in sorted(type_list_drawings().items()):
        pictures.append((n, 16, png(render(16, draw, 16))))
    for n, size, draw, units in OTHER_ICONS:
        pictures.append((n, size, png(render(size, draw, units))))
    pictures.sort(key=lambda p: (p[0], p[1]))
    for n, size, data in pictures:
        name = "icon_%d.png" % n if size == 16 else "icon_%d_%d.png" % (n, size)
        with open(os.path.join(icons_dir, name), "wb") as f:
            f.write(data)
    boxes = []
    for kind in BOXES:
        data = png(render(32, lambda c, k=kind: draw_box(c, k), 32))
        boxes.append(data)
        with open(os.path.join(icons_dir, "box_%s.png" % kind), "wb") as f:
            f.write(data)
    gif = animation()
    with open(os.path.join(ROOT, "res/exchange.gif"), "wb") as f:
        f.write(gif)

    out = [
        "// The program's pictures: the icons by number and size, the message box pictures and the",
        "// exchange animation. Written by res/icons/make_icons.py (it draws them; the PNG and GIF",
        "// files in res/ are the same bytes); do not edit.",
        '#include "suite/type_image_list_icons.h"',
        "",
        "namespace {",
        "// clang-format off",
    ]
    for n, size, data in pictures:
        out.append(c_array("kIcon%d_%d" % (n, size), data))
    for kind, data in zip(BOXES, boxes):
        out.append(c_array("kBox_%s" % kind, data))
    out.append(c_array("kExchangeAnimation", gif))
    out.append("constexpr TypeIconPicture kPictures[] = {")
    out.extend("    {%d, %d, kIcon%d_%d}," % (n, size, n, size) for n, size, _ in pictures)
    out += [
        "};",
        "constexpr std::span<const std::uint8_t> kBoxes[] = {%s};" % ", ".join("kBox_%s" % k for k in BOXES),
        "// clang-format on",
        "}  // namespace",
        "",
        "std::span<const TypeIconPicture> TypeIconPictures() {",
        "    return kPictures;",
        "}",
        "",
        "std::span<const std::uint8_t> FindIconPicture(int icon, int size) {",
        "    for (const TypeIconPicture& p : kPictures)",
        "        if (p.icon == icon && p.size == size) return p.png;",
        "    return {};",
        "}",
        "",
        "std::span<const std::uint8_t> FindTypeIconPicture(int icon) {",
        "    return FindIconPicture(icon, 16);",
        "}",
        "",
        "std::span<const std::uint8_t> FindBoxPicture(BoxPicture kind) {",
        "    return kBoxes[static_cast<int>(kind)];",
        "}",
        "",
        "std::span<const std::uint8_t> ExchangeAnimationPicture() {",
        "    return kExchangeAnimation;",
        "}",
        "",
    ]
    with open(os.path.join(ROOT, "src/suite/type_image_list_icons.cpp"), "w") as f:
        f.write("\n".join(out))
    print("%d icons, %d box pictures, an animation of %d bytes" % (len(pictures), len(boxes), len(gif)))


if __name__ == "__main__":
    main()
