#!/usr/bin/env python3
"""Draw Quorvane's icon and write it as a Windows .ico file.

The picture is a blue trefoil (three round leaves and a short stem) on a
grey disc; everything outside the disc is transparent.

The file holds four images, largest first:
  48x48  32 bits per pixel (RGBA, anti-aliased edges) for current Windows,
         stored as a PNG (Vista and later read it; the exe needs Vista)
  48x48   8 bits per pixel (256-colour palette + AND mask)
  32x32   8 bits per pixel
  16x16   8 bits per pixel
The palette images have a hard outer edge (the AND mask is one bit per pixel)
but are still smoothed inside the disc, where the palette can hold the
in-between colours.

Only the Python 3 standard library is used, and the output is the same bytes
on every run (no time stamps, no hash-ordered containers, no randomness).

Usage: make_icon.py [OUTPUT]   (default: app/res/quorvane.ico next to tools/)
"""

import math
import os
import struct
import sys
import zlib

# ---------------------------------------------------------------------------
# The drawing, in units where the icon is 1 wide and 1 high, y pointing down.

DISC_CENTRE = (0.5, 0.5)

GREY_LIGHT = (0xE4, 0xE7, 0xEB)   # top of the disc
GREY_DARK = (0xA9, 0xAF, 0xB7)    # bottom of the disc
GREY_RIM = (0x6E, 0x76, 0x80)     # ring around the disc

BLUE_LIGHT = (0x4A, 0x9B, 0xF5)   # lit side of a leaf
BLUE = (0x1C, 0x66, 0xD6)         # leaf body
BLUE_EDGE = (0x0B, 0x2F, 0x78)    # outline of leaves and stem

BLUE_EDGE_SMALL = (0x14, 0x4A, 0xA8)  # softer outline for the 16x16 image

TREFOIL_CENTRE = (0.5, 0.45)
# Degrees, -90 straight up; listed back to front (the top leaf is in front).
LEAF_ANGLES = (30.0, 150.0, -90.0)
# (distance from the trefoil centre to a leaf centre, leaf radius).  At 16x16
# the leaves sit further apart so the notches between them survive.
LEAF_SHAPE = (0.145, 0.168)
LEAF_SHAPE_SMALL = (0.17, 0.16)

STEM_FROM = (0.5, 0.50)
STEM_CTRL = (0.53, 0.68)
STEM_TO = (0.63, 0.82)
STEM_WIDTH = 0.085


def _leaf_centres(distance):
    cx, cy = TREFOIL_CENTRE
    out = []
    for a in LEAF_ANGLES:
        r = math.radians(a)
        out.append((cx + distance * math.cos(r), cy + distance * math.sin(r)))
    return out


def _bezier(t):
    (x0, y0), (x1, y1), (x2, y2) = STEM_FROM, STEM_CTRL, STEM_TO
    u = 1.0 - t
    return (u * u * x0 + 2 * u * t * x1 + t * t * x2,
            u * u * y0 + 2 * u * t * y1 + t * t * y2)


# The stem is a quadratic curve drawn as a chain of short segments.
STEM_POINTS = [_bezier(i / 24.0) for i in range(25)]


def _segment_distance(px, py, a, b):
    ax, ay = a
    bx, by = b
    dx, dy = bx - ax, by - ay
    t = ((px - ax) * dx + (py - ay) * dy) / (dx * dx + dy * dy)
    t = max(0.0, min(1.0, t))
    return math.hypot(px - (ax + t * dx), py - (ay + t * dy))


def _stem_distance(px, py, width):
    best = 10.0
    for i in range(len(STEM_POINTS) - 1):
        best = min(best, _segment_distance(px, py, STEM_POINTS[i], STEM_POINTS[i + 1]))
    return best - width / 2


def _mix(c0, c1, t):
    t = max(0.0, min(1.0, t))
    return tuple(a + (b - a) * t for a, b in zip(c0, c1))


def sample(px, py, size, radius):
    """Colour at one point: (r, g, b) as floats, or None outside the disc.

    `size` is the image size in pixels: outlines are kept at least one pixel
    wide, and the 16x16 image draws the three leaves as one shape with a
    thin outline (an outline round each leaf would fill half of it)."""
    pixel = 1.0 / size
    dx, dy = px - DISC_CENTRE[0], py - DISC_CENTRE[1]
    rd = math.hypot(dx, dy)
    if rd > radius:
        return None

    small = size < 24
    distance, leaf_r = LEAF_SHAPE_SMALL if small else LEAF_SHAPE
    leaves = _leaf_centres(distance)
    outline = 0.7 * pixel if small else max(pixel, 0.03)
    rim = max(pixel, 0.035)

    # Leaves are painted back to front: the last one that covers the point
    # wins, and its own outline is drawn over the leaves behind it, which is
    # what makes them read as three overlapping leaves.  The small image
    # outlines only the outer edge of the three together.
    union_d = min(math.hypot(px - c[0], py - c[1]) for c in leaves) - leaf_r
    for c in reversed(leaves):
        d = math.hypot(px - c[0], py - c[1]) - leaf_r
        if d < 0.0:
            if small and union_d > -outline:
                return BLUE_EDGE_SMALL
            if not small and d > -outline:
                return BLUE_EDGE
            # Light from the upper left: a soft highlight inside each leaf.
            hx = c[0] - 0.42 * leaf_r
            hy = c[1] - 0.42 * leaf_r
            h = math.hypot(px - hx, py - hy) / (1.3 * leaf_r)
            return _mix(BLUE_LIGHT, BLUE, h)

    stem_d = _stem_distance(px, py, max(STEM_WIDTH, 1.6 * pixel))
    if stem_d < 0.0:
        if small:
            return BLUE_EDGE
        if stem_d > -outline * 0.8:
            return BLUE_EDGE
        return BLUE

    if rd > radius - rim:
        return GREY_RIM
    # Background: light at the top, darker at the bottom.
    t = (py - (DISC_CENTRE[1] - radius)) / (2 * radius)
    return _mix(GREY_LIGHT, GREY_DARK, t)


def render(size, grid, radius):
    """Render size x size pixels with grid x grid samples each, the disc
    having the given radius (in drawing units).

    Returns rows top to bottom of (r, g, b, coverage) with r, g, b the mean
    colour of the covered samples (0..255 floats) and coverage 0..1."""
    pixel = 1.0 / size
    rows = []
    for y in range(size):
        row = []
        for x in range(size):
            r = g = b = 0.0
            n = 0
            for sy in range(grid):
                for sx in range(grid):
                    c = sample((x + (sx + 0.5) / grid) * pixel,
                               (y + (sy + 0.5) / grid) * pixel, size, radius)
                    if c is not None:
                        r += c[0]
                        g += c[1]
                        b += c[2]
                        n += 1
            if n:
                row.append((r / n, g / n, b / n, n / (grid * grid)))
            else:
                row.append((0.0, 0.0, 0.0, 0.0))
        rows.append(row)
    return rows


# ---------------------------------------------------------------------------
# Palette: median cut over the colours an image uses, fully deterministic.

def _median_cut(counts, limit):
    """counts: list of ((r, g, b), n) sorted. Returns up to `limit` colours."""
    boxes = [counts]
    while len(boxes) < limit:
        # Split the box with the widest channel range (ties: first box).
        best = None
        for i, box in enumerate(boxes):
            if len(box) < 2:
                continue
            for ch in range(3):
                lo = min(c[0][ch] for c in box)
                hi = max(c[0][ch] for c in box)
                if best is None or hi - lo > best[0]:
                    best = (hi - lo, i, ch)
        if best is None or best[0] == 0:
            break
        _, i, ch = best
        box = sorted(boxes[i], key=lambda c: (c[0][ch], c[0]))
        total = sum(n for _, n in box)
        acc = 0
        cut = 1
        for j, (_, n) in enumerate(box):
            acc += n
            if acc * 2 >= total:
                cut = max(1, min(len(box) - 1, j + 1))
                break
        boxes[i:i + 1] = [box[:cut], box[cut:]]
    out = []
    for box in boxes:
        total = sum(n for _, n in box)
        out.append(tuple(int(round(sum(c[k] * n for c, n in box) / total))
                         for k in range(3)))
    return out


def make_palette(pixels):
    """pixels: list of (r, g, b) ints. Index 0 is black (the colour under
    transparent pixels); up to 255 further entries."""
    hist = {}
    for p in pixels:
        hist[p] = hist.get(p, 0) + 1
    counts = sorted(hist.items())
    if len(counts) <= 255:
        colours = [c for c, _ in counts]
    else:
        colours = _median_cut(counts, 255)
    colours = sorted(set(colours))
    palette = [(0, 0, 0)] + colours
    palette += [(0, 0, 0)] * (256 - len(palette))
    return palette


def nearest(palette, c, cache):
    hit = cache.get(c)
    if hit is None:
        best = None
        for i in range(1, 256):
            p = palette[i]
            d = ((p[0] - c[0]) ** 2 * 3 + (p[1] - c[1]) ** 2 * 4
                 + (p[2] - c[2]) ** 2 * 2)
            if best is None or d < best[0]:
                best = (d, i)
        hit = best[1]
        cache[c] = hit
    return hit


# ---------------------------------------------------------------------------
# DIB encoding (rows are stored bottom-up and padded to 4 bytes).

def _bitmap_header(size, bpp, image_bytes, colours):
    return struct.pack('<IiiHHIIiiII', 40, size, size * 2, 1, bpp, 0,
                       image_bytes, 0, 0, colours, 0)


def _and_mask(rows, opaque):
    size = len(rows)
    stride = ((size + 31) // 32) * 4
    out = bytearray()
    for y in range(size - 1, -1, -1):
        line = bytearray(stride)
        for x, px in enumerate(rows[y]):
            if not opaque(x, y, px):
                line[x // 8] |= 0x80 >> (x % 8)
        out += line
    return bytes(out)


def encode_8bit(size):
    # A hard edge: keep the disc just inside the outermost pixel centres, so
    # no lone pixel sticks out at the top, bottom and sides.
    radius = 0.5 - 0.55 / size
    rows = render(size, 4, radius)

    # A pixel is opaque when its centre lies on the disc: a round, symmetric
    # edge, where a coverage threshold would leave single pixels at 50%.
    def opaque(x, y, px):
        return px[3] > 0.0 and math.hypot((x + 0.5) / size - DISC_CENTRE[0],
                                          (y + 0.5) / size - DISC_CENTRE[1]) <= radius

    colours = []
    for y, row in enumerate(rows):
        for x, px in enumerate(row):
            if opaque(x, y, px):
                colours.append(tuple(int(round(v)) for v in px[:3]))
    palette = make_palette(colours)

    stride = (size + 3) & ~3
    cache = {}
    xor = bytearray()
    for y in range(size - 1, -1, -1):
        line = bytearray(stride)
        for x, px in enumerate(rows[y]):
            if opaque(x, y, px):
                line[x] = nearest(palette, tuple(int(round(v)) for v in px[:3]), cache)
        xor += line
    mask = _and_mask(rows, opaque)
    pal = b''.join(struct.pack('<BBBB', b, g, r, 0) for r, g, b in palette)
    header = _bitmap_header(size, 8, len(xor) + len(mask), 256)
    return header + pal + bytes(xor) + mask


def _png_chunk(kind, data):
    return (struct.pack('>I', len(data)) + kind + data +
            struct.pack('>I', zlib.crc32(kind + data) & 0xffffffff))


def encode_32bit(size):
    """The 32-bit image as a PNG (RGBA), as an icon may hold one since
    Windows Vista: about a quarter of the bitmap's bytes, the same pixels.
    A PNG image has no AND mask; its alpha channel is the mask."""
    rows = render(size, 8, 0.5 - 0.3 / size)
    raw = bytearray()
    for row in rows:
        raw.append(0)  # filter: none
        for r, g, b, a in row:
            raw += struct.pack('<BBBB', int(round(r)), int(round(g)),
                               int(round(b)), int(round(a * 255)))
    return (b'\x89PNG\r\n\x1a\n' +
            _png_chunk(b'IHDR', struct.pack('>IIBBBBB', size, size, 8, 6, 0, 0, 0)) +
            _png_chunk(b'IDAT', zlib.compress(bytes(raw), 9)) +
            _png_chunk(b'IEND', b''))


def build_ico():
    images = [
        (48, 32, encode_32bit(48)),
        (48, 8, encode_8bit(48)),
        (32, 8, encode_8bit(32)),
        (16, 8, encode_8bit(16)),
    ]
    out = bytearray(struct.pack('<HHH', 0, 1, len(images)))
    offset = 6 + 16 * len(images)
    for size, bpp, data in images:
        colour_count = 0  # 0 means "256 or more"
        out += struct.pack('<BBBBHHII', size % 256, size % 256, colour_count, 0,
                           1, bpp, len(data), offset)
        offset += len(data)
    for _, _, data in images:
        out += data
    return bytes(out)


def main(argv):
    if len(argv) > 2:
        sys.stderr.write(__doc__)
        return 2
    if len(argv) == 2:
        path = argv[1]
    else:
        here = os.path.dirname(os.path.abspath(__file__))
        path = os.path.join(here, '..', 'app', 'res', 'quorvane.ico')
    data = build_ico()
    with open(path, 'wb') as f:
        f.write(data)
    print('%s: %d bytes' % (os.path.normpath(path), len(data)))
    return 0


if __name__ == '__main__':
    sys.exit(main(sys.argv))
