#!/usr/bin/env python3
"""Draws every bitmap and icon of the resource module into the folder given as argument.

Standard library only and deterministic: the same bytes on every run, so builds are
reproducible and this script is the only source of the pictures.

    python3 tools/genart.py <outdir>
"""

import math
import os
import struct
import sys

GREY = (192, 192, 192)
WHITE = (255, 255, 255)
DARK = (128, 128, 128)
BLACK = (0, 0, 0)

# Colours of the mark, shared by the logos and the program icon.
NAVY = (16, 40, 104)
TEAL = (24, 132, 150)
GOLD = (246, 196, 64)


# ---- Pixel font --------------------------------------------------------------------
# 5x7 glyphs, one string per row, '#' set. Only the characters the artwork needs.
FONT5X7 = {
    ' ': ['...'] * 7,
    'A': ['.###.', '#...#', '#...#', '#####', '#...#', '#...#', '#...#'],
    'B': ['####.', '#...#', '#...#', '####.', '#...#', '#...#', '####.'],
    'C': ['.###.', '#...#', '#....', '#....', '#....', '#...#', '.###.'],
    'E': ['#####', '#....', '#....', '####.', '#....', '#....', '#####'],
    'G': ['.###.', '#...#', '#....', '#.###', '#...#', '#...#', '.####'],
    'H': ['#...#', '#...#', '#...#', '#####', '#...#', '#...#', '#...#'],
    'K': ['#...#', '#..#.', '#.#..', '##...', '#.#..', '#..#.', '#...#'],
    'L': ['#....', '#....', '#....', '#....', '#....', '#....', '#####'],
    'M': ['#...#', '##.##', '#.#.#', '#.#.#', '#...#', '#...#', '#...#'],
    'N': ['#...#', '##..#', '#.#.#', '#..##', '#...#', '#...#', '#...#'],
    'O': ['.###.', '#...#', '#...#', '#...#', '#...#', '#...#', '.###.'],
    'P': ['####.', '#...#', '#...#', '####.', '#....', '#....', '#....'],
    'R': ['####.', '#...#', '#...#', '####.', '#.#..', '#..#.', '#...#'],
    'S': ['.####', '#....', '#....', '.###.', '....#', '....#', '####.'],
    'T': ['#####', '..#..', '..#..', '..#..', '..#..', '..#..', '..#..'],
    'U': ['#...#', '#...#', '#...#', '#...#', '#...#', '#...#', '.###.'],
    'V': ['#...#', '#...#', '#...#', '#...#', '#...#', '.#.#.', '..#..'],
    'e': ['.....', '.....', '.###.', '#...#', '#####', '#....', '.###.'],
    'i': ['#', '.', '#', '#', '#', '#', '#'],
    'k': ['#....', '#....', '#..#.', '#.#..', '##...', '#.#..', '#..#.'],
    'l': ['#.', '#.', '#.', '#.', '#.', '#.', '.#'],
}


def glyph_span(ch):
    """First and last used column of a glyph: the font is drawn proportionally."""
    if ch == ' ':
        return 0, len(FONT5X7[ch][0]) - 1
    cols = [x for row in FONT5X7[ch] for x, c in enumerate(row) if c == '#']
    return min(cols), max(cols)


def text_width(text, scale, gap):
    w = sum((glyph_span(ch)[1] - glyph_span(ch)[0] + 1) * scale for ch in text)
    return w + (len(text) - 1) * gap


def text_cells(text, scale, gap):
    """Yields the (x, y) of every set pixel of the text, origin at its top left."""
    x0 = 0
    for ch in text:
        first, last = glyph_span(ch)
        for gy, row in enumerate(FONT5X7[ch]):
            for gx, c in enumerate(row):
                if c != '#':
                    continue
                for sy in range(scale):
                    for sx in range(scale):
                        yield x0 + (gx - first) * scale + sx, gy * scale + sy
        x0 += (last - first + 1) * scale + gap


# ---- Canvas --------------------------------------------------------------------------
class Canvas:
    """RGBA pixels, row 0 at the top; alpha only matters for icons."""

    def __init__(self, w, h, colour=GREY, alpha=255):
        self.w, self.h = w, h
        self.px = [[(colour[0], colour[1], colour[2], alpha) for _ in range(w)] for _ in range(h)]

    def get(self, x, y):
        return self.px[y][x]

    def set(self, x, y, c, alpha=255):
        if 0 <= x < self.w and 0 <= y < self.h:
            self.px[y][x] = (c[0], c[1], c[2], alpha)

    def blend(self, x, y, c, cover):
        """Paints colour c over the pixel with coverage 0..1 (alpha grows with it)."""
        if not (0 <= x < self.w and 0 <= y < self.h) or cover <= 0:
            return
        cover = min(cover, 1.0)
        r, g, b, a = self.px[y][x]
        if a == 0:
            self.px[y][x] = (c[0], c[1], c[2], int(round(255 * cover)))
            return
        mix = lambda p, q: int(round(p + (q - p) * cover))
        na = int(round(a + (255 - a) * cover))
        self.px[y][x] = (mix(r, c[0]), mix(g, c[1]), mix(b, c[2]), na)

    def rect(self, x0, y0, x1, y1, c):
        """Fills [x0, x1) x [y0, y1)."""
        for y in range(max(0, y0), min(self.h, y1)):
            for x in range(max(0, x0), min(self.w, x1)):
                self.set(x, y, c)

    def bevel(self, x0, y0, x1, y1, light, shadow):
        """A one-pixel frame inside [x0, x1) x [y0, y1): light top and left, shadow bottom and right."""
        for x in range(x0, x1):
            self.set(x, y0, light)
            self.set(x, y1 - 1, shadow)
        for y in range(y0, y1):
            self.set(x0, y, light)
            self.set(x1 - 1, y, shadow)

    def text(self, x, y, s, scale, gap, c):
        for tx, ty in text_cells(s, scale, gap):
            self.set(x + tx, y + ty, c)

    def mirrored(self):
        out = Canvas(self.w, self.h)
        out.px = [list(reversed(row)) for row in self.px]
        return out


def lerp(c0, c1, t):
    t = max(0.0, min(1.0, t))
    return tuple(int(round(a + (b - a) * t)) for a, b in zip(c0, c1))


def shade(c, f):
    """Lighter for f > 0 (towards white), darker for f < 0 (towards black)."""
    return lerp(c, WHITE, f) if f >= 0 else lerp(c, BLACK, -f)


# Supersampled shapes: coverage of a pixel is the share of 4x4 sample points inside.
SUB = 4
SAMPLES = [((i + 0.5) / SUB, (j + 0.5) / SUB) for j in range(SUB) for i in range(SUB)]


def coverage(x, y, inside):
    n = sum(1 for sx, sy in SAMPLES if inside(x + sx, y + sy))
    return n / len(SAMPLES)


def in_round_rect(x0, y0, x1, y1, r):
    def inside(px, py):
        if not (x0 <= px <= x1 and y0 <= py <= y1):
            return False
        cx = min(max(px, x0 + r), x1 - r)
        cy = min(max(py, y0 + r), y1 - r)
        return (px - cx) ** 2 + (py - cy) ** 2 <= r * r
    return inside


# ---- The mark: "KP" in a rounded tile --------------------------------------------------
def draw_tile(cv, x0, y0, x1, y1, radius, letter_scale, shadow=True):
    """A rounded navy-to-teal tile with a 3-D rim and "KP" in white on it, underlined in gold."""
    w, h = x1 - x0, y1 - y0
    inside = in_round_rect(x0, y0, x1, y1, radius)
    if shadow:
        drop = in_round_rect(x0 + 1, y0 + 1, x1 + 1, y1 + 1, radius)
        for y in range(int(y0), int(math.ceil(y1)) + 2):
            for x in range(int(x0), int(math.ceil(x1)) + 2):
                cover = coverage(x, y, drop)
                if cover:
                    cv.blend(x, y, (64, 64, 64), cover * 0.6)
    for y in range(int(y0), int(math.ceil(y1))):
        for x in range(int(x0), int(math.ceil(x1))):
            cover = coverage(x, y, inside)
            if not cover:
                continue
            # Diagonal gradient, lit from the top left.
            t = ((x - x0) / w + (y - y0) / h) / 2
            cv.blend(x, y, lerp(TEAL, NAVY, t), cover)
    # Light rim on the top and left, dark on the bottom and right: the 3-D edge.
    rim_in = in_round_rect(x0 + 1, y0 + 1, x1 - 1, y1 - 1, max(radius - 1, 0.5))
    for y in range(int(y0), int(math.ceil(y1))):
        for x in range(int(x0), int(math.ceil(x1))):
            ring = coverage(x, y, inside) - coverage(x, y, rim_in)
            if ring <= 0:
                continue
            lit = (x - x0) / w + (y - y0) / h < 1.0
            cv.blend(x, y, shade(TEAL, 0.55) if lit else shade(NAVY, -0.45), ring)

    s = letter_scale
    gap = max(1, s)
    tw, th = text_width('KP', s, gap), 7 * s
    tx = x0 + (w - tw) // 2
    ty = y0 + (h - th) // 2
    tx, ty = int(round(tx)), int(round(ty))
    # Gold underline under the letters, then shadowed white letters.
    if s >= 2:
        for x in range(tx, tx + tw):
            cv.set(x, ty + th + 1, GOLD)
    for px, py in text_cells('KP', s, gap):
        cv.blend(tx + px + 1, ty + py + 1, (8, 20, 56), 0.7)
    for px, py in text_cells('KP', s, gap):
        cv.set(tx + px, ty + py, lerp(WHITE, (200, 228, 240), py / th))


def make_logosml():
    cv = Canvas(39, 33, GREY)
    cv.bevel(0, 0, 39, 33, WHITE, DARK)
    draw_tile(cv, 4, 3, 34, 29, 5, 2)
    return cv


def make_logo():
    w, h = 280, 96
    cv = Canvas(w, h)
    # Background: a vertical gradient with a soft sheen towards the top right.
    top, bottom = (28, 58, 126), (10, 22, 58)
    for y in range(h):
        for x in range(w):
            c = lerp(top, bottom, y / (h - 1))
            sheen = max(0.0, 1.0 - math.hypot((x - w) / 200.0, y / 70.0))
            cv.set(x, y, shade(c, 0.18 * sheen))
    # A row of small launcher buttons along the bottom, each with a coloured chip.
    chips = [(220, 80, 60), (240, 180, 50), (90, 180, 90), (70, 150, 220), (170, 110, 200)]
    for i in range(11):
        bx = 16 + i * 23
        cv.rect(bx, 72, bx + 18, 86, shade(bottom, 0.12))
        cv.bevel(bx, 72, bx + 18, 86, shade(top, 0.35), shade(bottom, -0.5))
        chip = chips[(i * 3) % len(chips)]
        cv.rect(bx + 6, 76, bx + 12, 82, shade(chip, -0.15))
        cv.rect(bx + 6, 76, bx + 11, 81, chip)
    # The mark on the left.
    draw_tile(cv, 16, 10, 62, 56, 8, 3)
    # The name: large pixel letters with a shadow.
    name = 'KOV Pellik'
    s, gap = 4, 4
    tx, ty = 78, 12
    for px, py in text_cells(name, s, gap):
        cv.set(tx + px + 2, ty + py + 2, (4, 10, 30))
    for px, py in text_cells(name, s, gap):
        cv.set(tx + px, ty + py, lerp(WHITE, (170, 214, 236), py / (7 * s)))
    tw = text_width(name, s, gap)
    # Gold rule and a small subtitle under the name, flush right.
    for x in range(tx, tx + tw):
        cv.set(x, ty + 7 * s + 5, GOLD)
        cv.set(x, ty + 7 * s + 6, shade(GOLD, -0.35))
    sub = 'PROGRAM LAUNCHER'
    sw = text_width(sub, 1, 2)
    cv.text(tx + tw - sw, ty + 7 * s + 10, sub, 1, 2, (186, 208, 232))
    # Frame: a thin light line inside a dark one.
    cv.bevel(0, 0, w, h, (4, 10, 30), (4, 10, 30))
    cv.bevel(1, 1, w - 1, h - 1, shade(top, 0.4), shade(bottom, 0.15))
    return cv


# ---- Paper clip ------------------------------------------------------------------------
STEEL = (56, 64, 84)


def clip_parts(a, b, c, d, e):
    """The wire of a clip in its own frame: u runs along it, v across, legs 3 apart.

    Returns (inner, outer): the tongue inside the clip and the outer loop, as polylines
    of (u, v). Holding a sheet, the tongue lies on one side of it and the loop on the other.
    """
    def line(pts, u0, v0, u1, v1, n=8):
        pts += [(u0 + (u1 - u0) * i / n, v0 + (v1 - v0) * i / n) for i in range(n + 1)]

    def arc(pts, uc, vc, r, a0, a1, n=16):
        for i in range(n + 1):
            t = a0 + (a1 - a0) * i / n
            pts.append((uc + r * math.sin(t), vc + r * math.cos(t)))

    inner, outer = [], []
    line(inner, a, -1.5, b, -1.5)                      # the free end of the tongue
    arc(inner, b, 0.0, 1.5, math.pi, 0.0)              # small bend
    line(inner, b, 1.5, c, 1.5)
    arc(outer, c, -1.5, 3.0, 0.0, -math.pi)            # bend into the outer loop
    line(outer, c, -4.5, d, -4.5)
    arc(outer, d, 0.0, 4.5, math.pi, 0.0)      # wide bend
    line(outer, d, 4.5, e, 4.5)                        # the other free end
    return inner, outer


def seg_dist(px, py, a, b):
    ax, ay = a
    bx, by = b
    dx, dy = bx - ax, by - ay
    ll = dx * dx + dy * dy
    t = 0.0 if ll == 0 else max(0.0, min(1.0, ((px - ax) * dx + (py - ay) * dy) / ll))
    return math.hypot(px - (ax + t * dx), py - (ay + t * dy))


def draw_wire(cv, pts, colour, radius=0.55, strength=1.0):
    """Strokes the polyline (x, y) one pixel wide with anti-aliased bends."""
    segs = list(zip(pts, pts[1:]))
    for y in range(cv.h):
        for x in range(cv.w):
            near = [sg for sg in segs if seg_dist(x + 0.5, y + 0.5, *sg) < radius + 1.0]
            if not near:
                continue
            cover = coverage(x, y, lambda px, py: any(seg_dist(px, py, *sg) <= radius for sg in near))
            cv.blend(x, y, colour, cover * strength)


def make_clip():
    """Unpinned: the clip standing free, upright."""
    cv = Canvas(18, 33)
    inner, outer = clip_parts(10.5, 24.0, 7.5, 26.5, 10.5)
    for part in (inner, outer):
        pts = [(9.0 + v, u) for u, v in part]
        draw_wire(cv, [(x + 1, y + 1) for x, y in pts], (150, 150, 150))   # shadow
        draw_wire(cv, pts, STEEL)
    return cv


def make_clipped():
    """Pinned, bar at the right edge: the clip holds the edge of a sheet lying to its right."""
    cv = Canvas(18, 33)
    edge, top, bottom = 5, 4, 30
    inner, outer = clip_parts(7.5, 11.0, 3.5, 11.5, 8.5)
    to_xy = lambda part: [(u, 16.0 + v) for u, v in part]
    # The tongue lies behind the sheet: draw it first and let it show through faintly.
    draw_wire(cv, to_xy(inner), STEEL)
    for y in range(top, bottom):
        for x in range(edge, 18):
            cv.blend(x, y, WHITE, 0.82)
    for x in range(edge + 1, 18):
        cv.set(x, bottom, DARK)
    for y in range(top, bottom):
        cv.set(edge, y, BLACK)
    for x in range(edge, 18):
        cv.set(x, top, BLACK)
        cv.set(x, bottom - 1, BLACK)
    # Lines of text on the sheet, kept clear of the clip.
    for y in list(range(top + 3, 10, 2)) + list(range(24, bottom - 2, 2)):
        for x in range(edge + 3, 16 if (y // 2) % 2 else 13):
            cv.set(x, y, (150, 160, 184))
    draw_wire(cv, [(x + 1, y + 1) for x, y in to_xy(outer)], (176, 176, 176))
    draw_wire(cv, to_xy(outer), STEEL)
    return cv


# ---- Icons -----------------------------------------------------------------------------
def make_app_icon(size):
    cv = Canvas(size, size, (0, 0, 0), 0)
    if size >= 32:
        draw_tile(cv, 1, 1, 30, 30, 5, 2)
    else:
        draw_tile(cv, 0, 0, 15, 15, 3, 1, shadow=False)
    return cv


# 3x5 glyphs for the console prompt.
FONT3X5 = {
    'C': ['###', '#..', '#..', '#..', '###'],
    ':': ['...', '.#.', '...', '.#.', '...'],
    '\\': ['#..', '#..', '.#.', '..#', '..#'],
    '>': ['#..', '.#.', '..#', '.#.', '#..'],
}


def make_dos_icon(size):
    cv = Canvas(size, size, (0, 0, 0), 0)
    if size >= 32:
        x0, y0, x1, y1 = 1, 3, 31, 28
        title = 5
    else:
        x0, y0, x1, y1 = 0, 1, 16, 14
        title = 3
    # Window: grey frame, blue title bar with a small close box, black screen.
    cv.rect(x0, y0, x1, y1, GREY)
    cv.bevel(x0, y0, x1, y1, WHITE, (64, 64, 64))
    for x in range(x0 + 1, x1 - 1):
        for y in range(y0 + 1, y0 + 1 + title):
            cv.set(x, y, lerp((0, 0, 128), (16, 132, 208), (x - x0) / (x1 - x0)))
    if size >= 32:
        cv.rect(x1 - 6, y0 + 2, x1 - 2, y0 + title, GREY)
    sx0, sy0, sx1, sy1 = x0 + 2, y0 + 2 + title, x1 - 2, y1 - 2
    cv.rect(sx0, sy0, sx1, sy1, BLACK)
    if size >= 32:
        x = sx0 + 2
        y = sy0 + 2
        for ch in 'C:\\>':
            for gy, row in enumerate(FONT3X5[ch]):
                for gx, c in enumerate(row):
                    if c == '#':
                        cv.set(x + gx, y + gy, (192, 192, 192))
            x += 4
        cv.rect(x, y + 4, x + 3, y + 5, WHITE)       # the cursor
        # Two dim lines of earlier output below the prompt.
        cv.rect(sx0 + 2, y + 8, sx0 + 16, y + 9, (96, 96, 96))
        cv.rect(sx0 + 2, y + 11, sx0 + 11, y + 12, (96, 96, 96))
        # Shadow under the window.
        for x in range(x0 + 1, x1 + 1):
            cv.set(x, y1, (0, 0, 0), 96)
        for y in range(y0 + 1, y1 + 1):
            cv.set(x1, y, (0, 0, 0), 96)
    else:
        # "C>" and a cursor, one pixel at a time.
        for dx, dy in [(0, 0), (1, 0), (0, 1), (0, 2), (1, 2), (3, 0), (4, 1), (3, 2)]:
            cv.set(sx0 + 1 + dx, sy0 + 1 + dy, (192, 192, 192))
        cv.rect(sx0 + 6, sy0 + 3, sx0 + 8, sy0 + 4, WHITE)
    return cv


# ---- File writers ----------------------------------------------------------------------
def bmp24(cv):
    """A bottom-up 24-bit BMP file."""
    stride = (cv.w * 3 + 3) & ~3
    rows = []
    for y in range(cv.h - 1, -1, -1):
        row = bytearray()
        for x in range(cv.w):
            r, g, b, _ = cv.get(x, y)
            row += bytes((b, g, r))
        row += b'\0' * (stride - len(row))
        rows.append(bytes(row))
    data = b''.join(rows)
    info = struct.pack('<IiiHHIIiiII', 40, cv.w, cv.h, 1, 24, 0, len(data), 2835, 2835, 0, 0)
    head = struct.pack('<2sIHHI', b'BM', 14 + len(info) + len(data), 0, 0, 14 + len(info))
    return head + info + data


def mono_rows(w, h, bit):
    """Packed 1-bit rows, bottom-up, padded to 32 bits; bit(x, y) gives 0 or 1, y from the top."""
    stride = ((w + 31) // 32) * 4
    out = bytearray()
    for y in range(h - 1, -1, -1):
        row = bytearray(stride)
        for x in range(w):
            if bit(x, y):
                row[x // 8] |= 0x80 >> (x % 8)
        out += row
    return bytes(out)


def bmp1(w, h, bit):
    """A 1-bit BMP, palette black then white: 0 bits take a pattern brush's text colour."""
    data = mono_rows(w, h, bit)
    palette = bytes((0, 0, 0, 0, 255, 255, 255, 0))
    info = struct.pack('<IiiHHIIiiII', 40, w, h, 1, 1, 0, len(data), 2835, 2835, 2, 2)
    off = 14 + len(info) + len(palette)
    head = struct.pack('<2sIHHI', b'BM', off + len(data), 0, 0, off)
    return head + info + palette + data


def ico(images):
    """An icon file of 32-bit images, each with its AND mask (set where transparent)."""
    blobs = []
    for cv in images:
        xor = bytearray()
        for y in range(cv.h - 1, -1, -1):
            for x in range(cv.w):
                r, g, b, a = cv.get(x, y)
                if a == 0:
                    r = g = b = 0
                xor += bytes((b, g, r, a))
        mask = mono_rows(cv.w, cv.h, lambda x, y: 1 if cv.get(x, y)[3] < 128 else 0)
        info = struct.pack('<IiiHHIIiiII', 40, cv.w, cv.h * 2, 1, 32, 0,
                           len(xor) + len(mask), 0, 0, 0, 0)
        blobs.append(info + bytes(xor) + mask)
    head = struct.pack('<HHH', 0, 1, len(images))
    offset = 6 + 16 * len(images)
    entries = b''
    for cv, blob in zip(images, blobs):
        entries += struct.pack('<BBBBHHII', cv.w % 256, cv.h % 256, 0, 0, 1, 32, len(blob), offset)
        offset += len(blob)
    return head + entries + b''.join(blobs)


def main(argv):
    if len(argv) != 2:
        sys.stderr.write('usage: genart.py <outdir>\n')
        return 2
    out = argv[1]
    os.makedirs(out, exist_ok=True)
    clipped = make_clipped()
    files = {
        'iconface.bmp': bmp24(Canvas(32, 32, GREY)),
        'logosml.bmp': bmp24(make_logosml()),
        'logo.bmp': bmp24(make_logo()),
        'clip.bmp': bmp24(make_clip()),
        'clipped.bmp': bmp24(clipped),
        'clippedl.bmp': bmp24(clipped.mirrored()),
        'fill.bmp': bmp1(8, 8, lambda x, y: 0),
        'dot.bmp': bmp1(8, 8, lambda x, y: (x + y) & 1),
        'zoruvu.ico': ico([make_app_icon(32), make_app_icon(16)]),
        'dosapp.ico': ico([make_dos_icon(32), make_dos_icon(16)]),
    }
    for name, data in sorted(files.items()):
        with open(os.path.join(out, name), 'wb') as f:
            f.write(data)
    return 0


if __name__ == '__main__':
    sys.exit(main(sys.argv))
