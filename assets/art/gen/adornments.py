# What the child puts on the whole hand at set-up: henna patterns for the back of the hand and
# rings for the fingers. Henna is drawn in a deep henna brown with a thin cream halo, so it reads
# on the lightest and on the deepest skin tone alike; each pattern is rasterised close to the size
# it shows on the hand at rest, and its place on the back of the hand is given in the hand's own
# units. Rings are seen from above, lying across a finger that points up the image; the scene
# scales each to the width of its finger (ring_places, from the fingers of hand.py).
import math

import hand as H
import svgkit as K
from palette import GOLD, GOLD_DEEP, Item, LILAC, MINT, PINK, PLUM, ROSE, SKY

HENNA = "Sprite/Henna/Henna_{}"
RING = "Sprite/Ring/Ring_{}"
REMOVE = "Sprite/Panel/Remove"

INK = "#6a2a14"          # fresh henna, dark enough for deep skin
INK_WARM = "#8e3b1c"     # the lighter stain of fine fill work
HALO = "#fff1df"

# Reference pixels per hand unit at rest: the stage scales the hand by 0.85, and the screen is
# 640 reference pixels per world unit. Patterns are rasterised a little under that (HENNA_DENSITY)
# to stay inside the start-up memory budget; the renderer draws them at their size in hand units.
REF_PER_HAND = 0.85 * 640
HENNA_DENSITY = 0.9

#            name        width, height (hand units)
PATTERNS = [("paisley", 0.27, 0.33),
            ("vines", 0.25, 0.40),
            ("mandala", 0.31, 0.31),
            ("dots", 0.23, 0.23),
            ("florals", 0.29, 0.29),
            ("lace", 0.34, 0.42)]

# The back of the hand, in hand units about the hand's pivot (y up): the part between the
# knuckles and the wrist where a pattern lies flat. A pattern's centre may go wherever the whole
# pattern stays inside it.
BACK_LEFT, BACK_RIGHT = -0.17, 0.19
BACK_BOTTOM, BACK_TOP = -0.38, 0.31


def pattern_area(w, h):
    lo = (BACK_LEFT + w / 2, BACK_BOTTOM + h / 2)
    hi = (BACK_RIGHT - w / 2, BACK_TOP - h / 2)
    return (min(lo[0], hi[0]), min(lo[1], hi[1])), (max(lo[0], hi[0]), max(lo[1], hi[1]))


def _ink(doc, *parts, width=2.6, fill=False):
    """Each stroke twice: a cream halo under the henna line."""
    halo = dict(fill=HALO if fill else "none", stroke=HALO, stroke_width=width + 2.6,
                stroke_linecap="round", stroke_linejoin="round", opacity=0.55)
    line = dict(fill=INK if fill else "none", stroke=INK, stroke_width=width,
                stroke_linecap="round", stroke_linejoin="round")
    doc.add(K.group(*[K.path(d, **halo) for d in parts]))
    doc.add(K.group(*[K.path(d, **line) for d in parts]))


def _circle_d(cx, cy, r):
    f = K.f
    return (f"M{f(cx - r)},{f(cy)} A{f(r)},{f(r)} 0 1 0 {f(cx + r)},{f(cy)} "
            f"A{f(r)},{f(r)} 0 1 0 {f(cx - r)},{f(cy)} Z")


def _dots(doc, pts, r):
    _ink(doc, *[_circle_d(x, y, r) for x, y in pts], width=1.2, fill=True)


def _paisley_d(cx, cy, s, rot):
    """A paisley drop of size s, its round end at (cx, cy), the tail curling up and over."""
    pts = [(0, 0.5), (-0.45, 0.15), (-0.4, -0.35), (0, -0.6), (0.35, -0.95), (0.3, -0.45),
           (0.45, 0.05)]
    out = []
    a = math.radians(rot)
    for x, y in pts:
        out.append((cx + s * (x * math.cos(a) - y * math.sin(a)),
                    cy + s * (x * math.sin(a) + y * math.cos(a))))
    return K.smooth_closed(out, 0.45)


def paisley(doc, W, H):
    cx, cy = W / 2, H / 2
    s = min(W, H) * 0.42
    _ink(doc, _paisley_d(cx, cy + s * 0.15, s, 12), width=3.2)
    _ink(doc, _paisley_d(cx - s * 0.02, cy + s * 0.2, s * 0.68, 12), width=2.2)
    _ink(doc, _circle_d(cx - s * 0.05, cy + s * 0.3, s * 0.16))
    _dots(doc, [(cx - s * 0.05, cy + s * 0.3)], s * 0.06)
    # teardrop fill: a row of tiny leaves up the spine
    for k in range(4):
        t = k / 3
        x, y = cx + s * (0.12 + 0.08 * t), cy - s * (0.05 + 0.45 * t)
        _ink(doc, K.leaf(x, y, s * 0.2, s * 0.1, -60 - 30 * t), width=1.6)
    # a scalloped edge and dots round it
    ring = []
    for k in range(18):
        a = math.radians(200 + k * 17)
        ring.append((cx + s * 0.86 * math.cos(a) * 0.8, cy + s * 0.2 + s * 0.86 * math.sin(a)))
    _dots(doc, ring, 2.2)


def vines(doc, W, H):
    f = K.f
    top, bot = H * 0.06, H * 0.94
    stem = (f"M{f(W * 0.55)},{f(bot)} C{f(W * 0.15)},{f(H * 0.75)} {f(W * 0.85)},{f(H * 0.55)} "
            f"{f(W * 0.45)},{f(H * 0.38)} S{f(W * 0.7)},{f(H * 0.12)} {f(W * 0.5)},{f(top)}")
    _ink(doc, stem, width=3.0)
    leaves = [(0.42, 0.84, 200), (0.36, 0.72, -30), (0.62, 0.6, 20), (0.68, 0.5, 200),
              (0.45, 0.42, -160), (0.5, 0.3, -20), (0.6, 0.22, 190), (0.56, 0.12, -40)]
    for x, y, a in leaves:
        _ink(doc, K.leaf(W * x, H * y, W * 0.22, W * 0.11, a), width=2.0)
    # curls off the stem
    _ink(doc, f"M{f(W * 0.4)},{f(H * 0.62)} q{f(-W * 0.2)},{f(-H * 0.02)} {f(-W * 0.16)},"
              f"{f(-H * 0.08)} t{f(W * 0.08)},{f(H * 0.02)}", width=1.8)
    _ink(doc, f"M{f(W * 0.58)},{f(H * 0.34)} q{f(W * 0.22)},{f(H * 0.0)} {f(W * 0.2)},"
              f"{f(-H * 0.07)} t{f(-W * 0.08)},{f(-H * 0.0)}", width=1.8)
    _dots(doc, [(W * 0.25, H * 0.55), (W * 0.78, H * 0.74), (W * 0.3, H * 0.2), (W * 0.74, H * 0.28),
                (W * 0.5, H * 0.04)], 2.4)


def mandala(doc, W, H):
    c = W / 2
    R = W * 0.46
    _ink(doc, _circle_d(c, c, R * 0.14), width=2.4)
    _dots(doc, [(c, c)], R * 0.06)
    _ink(doc, K.flower(c, c, 8, R * 0.45, R * 0.22, base=R * 0.16), width=2.2)
    _ink(doc, _circle_d(c, c, R * 0.5), width=2.0)
    _ink(doc, K.flower(c, c, 12, R * 0.82, R * 0.2, rot=-90 + 15, base=R * 0.54), width=2.2)
    _ink(doc, K.scallop_flower(c, c, 16, R * 0.97, R * 0.88), width=2.0)
    _dots(doc, [(c + R * 0.68 * math.cos(math.radians(a)), c + R * 0.68 * math.sin(math.radians(a)))
                for a in range(-90, 270, 30)], 1.8)


def dots(doc, W, H):
    c = W / 2
    R = W * 0.45
    _dots(doc, [(c, c)], R * 0.13)
    for ring, n, r in ((0.32, 8, 0.065), (0.55, 12, 0.055), (0.78, 16, 0.045), (0.95, 24, 0.03)):
        _dots(doc, [(c + R * ring * math.cos(2 * math.pi * k / n + ring),
                     c + R * ring * math.sin(2 * math.pi * k / n + ring)) for k in range(n)], R * r)
    _ink(doc, _circle_d(c, c, R * 0.44), width=1.8)


def florals(doc, W, H):
    def bloom(x, y, r, n):
        _ink(doc, K.flower(x, y, n, r, r * 0.55, base=r * 0.25), width=2.2)
        _ink(doc, _circle_d(x, y, r * 0.22), width=1.8)
        _dots(doc, [(x, y)], r * 0.08)
    bloom(W * 0.42, H * 0.42, W * 0.3, 6)
    bloom(W * 0.78, H * 0.76, W * 0.16, 5)
    bloom(W * 0.2, H * 0.82, W * 0.12, 5)
    f = K.f
    _ink(doc, f"M{f(W * 0.55)},{f(H * 0.64)} Q{f(W * 0.62)},{f(H * 0.72)} {f(W * 0.68)},"
              f"{f(H * 0.7)}", f"M{f(W * 0.32)},{f(H * 0.66)} Q{f(W * 0.28)},{f(H * 0.74)} "
              f"{f(W * 0.24)},{f(H * 0.74)}", width=2.0)
    for x, y, a in ((0.7, 0.2, -30), (0.8, 0.36, 10), (0.12, 0.36, 200), (0.52, 0.9, 160)):
        _ink(doc, K.leaf(W * x, H * y, W * 0.16, W * 0.08, a), width=1.8)
    _dots(doc, [(W * 0.9, H * 0.12), (W * 0.08, H * 0.12), (W * 0.92, H * 0.52), (W * 0.06, H * 0.6)],
          2.2)


def lace(doc, W, H):
    """Bridal lace: a mesh over the middle, a mandala at its head and scalloped borders."""
    f = K.f
    x0, x1 = W * 0.16, W * 0.84
    y0, y1 = H * 0.36, H * 0.9
    step = (x1 - x0) / 6
    grid = []
    k = -6
    while k <= 12:
        grid.append(f"M{f(x0 + k * step)},{f(y0)} L{f(x0 + (k + 6) * step)},{f(y1)}")
        grid.append(f"M{f(x0 + (k + 6) * step)},{f(y0)} L{f(x0 + k * step)},{f(y1)}")
        k += 1
    clip = doc.clip(f'<rect x="{f(x0)}" y="{f(y0)}" width="{f(x1 - x0)}" height="{f(y1 - y0)}" '
                    f'rx="{f(step)}"/>')
    halo = dict(fill="none", stroke=HALO, stroke_width=3.4, opacity=0.55, stroke_linecap="round")
    line = dict(fill="none", stroke=INK_WARM, stroke_width=1.3, stroke_linecap="round")
    doc.add(K.group(*[K.path(d, **halo) for d in grid], clip_path=clip))
    doc.add(K.group(*[K.path(d, **line) for d in grid], clip_path=clip))
    _ink(doc, f"M{f(x0)},{f(y0)} L{f(x0)},{f(y1)}", f"M{f(x1)},{f(y0)} L{f(x1)},{f(y1)}", width=2.4)
    # scallops down both sides and along the foot
    sc = []
    n = 7
    for side, x in ((-1, x0), (1, x1)):
        for i in range(n):
            ya, yb = y0 + (y1 - y0) * i / n, y0 + (y1 - y0) * (i + 1) / n
            sc.append(f"M{f(x)},{f(ya)} A{f((yb - ya) / 2)},{f((yb - ya) / 2)} 0 0 "
                      f"{0 if side < 0 else 1} {f(x)},{f(yb)}")
    m = 5
    for i in range(m):
        xa, xb = x0 + (x1 - x0) * i / m, x0 + (x1 - x0) * (i + 1) / m
        sc.append(f"M{f(xa)},{f(y1)} A{f((xb - xa) / 2)},{f((xb - xa) / 2)} 0 0 0 {f(xb)},{f(y1)}")
    _ink(doc, *sc, width=2.2)
    _dots(doc, [(x0 + (x1 - x0) * (i + 0.5) / m, y1 + (x1 - x0) / m * 0.75) for i in range(m)], 2.2)
    # the head: a half mandala over the mesh
    c, cy, R = W / 2, H * 0.36, W * 0.34
    _ink(doc, f"M{f(c - R)},{f(cy)} A{f(R)},{f(R)} 0 0 1 {f(c + R)},{f(cy)} Z", width=2.6)
    _ink(doc, f"M{f(c - R * 0.62)},{f(cy)} A{f(R * 0.62)},{f(R * 0.62)} 0 0 1 {f(c + R * 0.62)},"
              f"{f(cy)}", width=2.0)
    petals = [K.petal(c, cy, R * 0.34, R * 0.2, -180 + 30 * i, base=R * 0.66) for i in range(1, 6)]
    _ink(doc, *petals, width=1.8)
    _ink(doc, K.flower(c, cy, 5, R * 0.5, R * 0.28, rot=-180 + 18, base=R * 0.12), width=1.8)
    _dots(doc, [(c, cy - R * 0.02)], R * 0.08)
    _dots(doc, [(c + R * 1.12 * math.cos(math.radians(a)), cy - R * 1.12 * math.sin(math.radians(a)))
                for a in range(0, 181, 20)], 2.0)


DRAW = [paisley, vines, mandala, dots, florals, lace]


def pattern_px(i):
    _, w, h = PATTERNS[i]
    return int(round(w * REF_PER_HAND * HENNA_DENSITY)), int(round(h * REF_PER_HAND * HENNA_DENSITY))


def henna_svg(i):
    W, Hh = pattern_px(i)
    doc = K.Doc(W, Hh)
    DRAW[i](doc, W, Hh)
    return doc.svg()


# --- rings -------------------------------------------------------------------------------------

RING_W, RING_H = 96, 64   # px; drawn at ppu 640 (0.15 x 0.1 units before the finger's scale)
RING_PPU = 640.0
BAND_HALF = RING_W / 2 - 6  # the band's half width at scale 1: what the scene fits to the finger
KINDS = ["gold band", "gem solitaire", "flower", "heart", "stack"]
# Where a kind sits along the finger (hand units, up the finger from the ring place), and how wide
# its band is against the finger: a stack is worn a little higher so its bands show.
KIND_LIFT = [0.0, -0.004, -0.004, -0.004, 0.01]
KIND_FIT = [1.06, 1.04, 1.04, 1.04, 1.08]


def _band(doc, y, thick, col_hi, col, col_lo, sag=7):
    """A band across the finger, bowed the way a ring wraps round it."""
    f = K.f
    l, r = 6, RING_W - 6
    top = f"M{f(l)},{f(y)} Q{f(RING_W / 2)},{f(y + sag * 2)} {f(r)},{f(y)}"
    d = (top + f" L{f(r)},{f(y + thick)} Q{f(RING_W / 2)},{f(y + thick + sag * 2)} "
               f"{f(l)},{f(y + thick)} Z")
    doc.add(K.path(d, fill=PLUM, opacity=0.25, transform="translate(0,2.5)"))
    doc.add(K.path(d, fill=doc.linear([(0, col_hi), (0.45, col), (1, col_lo)]),
                   stroke=K.shade(col_lo, 0.35), stroke_width=1.4, stroke_linejoin="round"))
    doc.add(K.path(f"M{f(l + 10)},{f(y + thick * 0.35 + 2)} Q{f(RING_W / 2)},"
                   f"{f(y + thick * 0.35 + sag * 2 + 1)} {f(r - 16)},{f(y + thick * 0.35 + 1)}",
                   fill="none", stroke="#ffffff", stroke_width=1.6, opacity=0.75,
                   stroke_linecap="round"))


GOLD_BAND = ("#fff3c4", GOLD, GOLD_DEEP)
ROSE_BAND = ("#ffe3dc", "#f1a7a0", "#c97068")
SILVER_BAND = ("#ffffff", "#d9dde8", "#9aa1b5")


def _gem(doc, cx, cy, r, col):
    doc.add(K.circle(cx, cy + 2, r + 3, fill=PLUM, opacity=0.25))
    doc.add(K.circle(cx, cy, r + 3, fill=doc.linear([(0, "#fff3c4"), (1, GOLD_DEEP)]),
                     stroke=K.shade(GOLD_DEEP, 0.3), stroke_width=1.2))
    doc.add(K.path(K.star(cx, cy, 8, r, r * 0.82, -90, 0.2),
                   fill=doc.radial([(0, K.tint(col, 0.75)), (0.6, col), (1, K.shade(col, 0.3))]),
                   stroke=K.shade(col, 0.45), stroke_width=1.2))
    doc.add(K.path(K.star(cx, cy, 8, r * 0.5, r * 0.42, -90 + 22.5, 0.1), fill="none",
                   stroke="#ffffff", stroke_width=1, opacity=0.6))
    doc.add(K.circle(cx - r * 0.35, cy - r * 0.4, r * 0.22, fill="#ffffff", opacity=0.95))


def ring_svg(i):
    doc = K.Doc(RING_W, RING_H)
    mid = RING_H / 2 - 4
    if i == 0:  # a wide gold band with an engraved line
        _band(doc, mid - 7, 14, *GOLD_BAND)
        f = K.f
        doc.add(K.path(f"M14,{f(mid + 1)} Q{f(RING_W / 2)},{f(mid + 15)} {f(RING_W - 14)},{f(mid + 1)}",
                       fill="none", stroke=K.shade(GOLD_DEEP, 0.2), stroke_width=1, opacity=0.7,
                       stroke_dasharray="3 3"))
    elif i == 1:  # a solitaire: a slim band and a big round stone
        _band(doc, mid - 3, 8, *SILVER_BAND)
        _gem(doc, RING_W / 2, mid + 4, 13, SKY)
    elif i == 2:  # a flower of five petals
        _band(doc, mid - 3, 8, *GOLD_BAND)
        cx, cy = RING_W / 2, mid + 3
        doc.add(K.path(K.flower(cx, cy + 2, 5, 17, 13), fill=PLUM, opacity=0.22))
        doc.add(K.path(K.flower(cx, cy, 5, 17, 13), fill=doc.radial([(0, "#ffffff"), (1, ROSE)]),
                       stroke=K.shade(PINK, 0.35), stroke_width=1.3))
        doc.add(K.circle(cx, cy, 5.5, fill=doc.radial([(0, "#fff6c8"), (1, GOLD)]),
                         stroke=K.shade(GOLD_DEEP, 0.2), stroke_width=1))
    elif i == 3:  # a heart
        _band(doc, mid - 3, 8, *ROSE_BAND)
        cx, cy = RING_W / 2, mid + 4
        doc.add(K.path(K.heart(cx, cy + 2, 30), fill=PLUM, opacity=0.22))
        doc.add(K.path(K.heart(cx, cy, 30), fill=doc.linear([(0, K.tint(PINK, 0.5)), (1, PINK)]),
                       stroke=K.shade(PINK, 0.4), stroke_width=1.4))
        doc.add(K.ellipse(cx - 7, cy - 5, 4, 2.6, fill="#ffffff", opacity=0.9,
                          transform=f"rotate(-30 {K.f(cx - 7)} {K.f(cx - 5)})"))
    else:  # a stack of three slim bands, the middle one set with little stones
        for k, band in enumerate((ROSE_BAND, GOLD_BAND, SILVER_BAND)):
            _band(doc, mid - 15 + k * 10, 6, *band, sag=6)
        for k, col in enumerate((PINK, MINT, LILAC, MINT, PINK)):
            x = 22 + k * 13
            t = (x - 6) / (RING_W - 12)
            y = mid - 2 + 24 * t * (1 - t) + 1
            doc.add(K.circle(x, y, 3, fill=col, stroke="#ffffff", stroke_width=1))
    return doc.svg()


# --- the remove item of the henna and ring panels ------------------------------------------

def remove_svg():
    doc = K.Doc(100, 100, (72, 72))
    doc.add(K.circle(50, 52, 40, fill=PLUM, opacity=0.2, filter=doc.blur(2)))
    doc.add(K.circle(50, 50, 40, fill=doc.linear([(0, "#ffffff"), (1, "#ffe3ee")]),
                     stroke=K.shade(ROSE, 0.2), stroke_width=4))
    doc.add(K.path("M34,34 L66,66 M66,34 L34,66", fill="none", stroke=PINK, stroke_width=10,
                   stroke_linecap="round"))
    return doc.svg()


# --- where the rings go on the hand ------------------------------------------------------------

# How far up each finger from its knuckle a ring sits, as a share of the finger's length: just
# above the web between the fingers (the thumb's knuckle lies deep in the hand).
RING_ALONG = [0.52, 0.30, 0.28, 0.29, 0.33]


def ring_places():
    """Per finger: the ring's centre (hand units about the hand's pivot, y up), the finger's
    rotation (degrees, counter-clockwise) and the finger's width there (hand units)."""
    ox, oy, w, h = H.hand_frame()
    ppu = float(w)
    pxp = H.PALM_CENTRE[0] * H.HAND_SCALE - ox
    pyp = H.PALM_CENTRE[1] * H.HAND_SCALE - oy
    out = []
    for fi, fg in enumerate(H.FINGERS):
        t = RING_ALONG[fi]
        x, y = fg.to_hand(0, -fg.L * t)
        x, y = x - ox, y - oy
        width = 2 * (fg.hb + (fg.ht - fg.hb) * t) * 0.93
        out.append(dict(centre=((x - pxp) / ppu, (pyp - y) / ppu), rotation=-fg.a,
                        width=width / ppu))
    return out


def items():
    out = []
    for i in range(len(PATTERNS)):
        w, h = pattern_px(i)
        out.append(Item(HENNA.format(i), henna_svg(i), w, h, ppu=REF_PER_HAND * HENNA_DENSITY, family="henna"))
    out += [Item(RING.format(i), ring_svg(i), RING_W, RING_H, ppu=RING_PPU, family="ring")
            for i in range(len(KINDS))]
    out.append(Item(REMOVE, remove_svg(), 72, 72, family="panel"))
    return out


def _f(v):
    s = f"{v:.6f}".rstrip("0")
    return s + "0f" if s.endswith(".") else s + "f"


def _v(v):
    return "{" + _f(v[0]) + ", " + _f(v[1]) + "}"


def header_lines():
    n, k = len(PATTERNS), len(KINDS)
    areas = [pattern_area(w, h) for _, w, h in PATTERNS]
    places = ring_places()
    return [
        "// Henna patterns for the back of the hand (paisley, vines, mandala, dots, florals, bridal",
        "// lace): the size each is drawn at and the corners of the area its centre may move in,",
        "// in hand units about the hand's pivot (hand at scale 1).",
        f"inline constexpr int kHennaCount = {n};",
        f"inline constexpr const char* kHennaSprite[{n}] = "
        "{" + ", ".join(f'"{HENNA.format(i)}"' for i in range(n)) + "};",
        f"inline constexpr Vec2 kHennaSize[{n}] = "
        "{" + ", ".join(_v((w, h)) for _, w, h in PATTERNS) + "};",
        f"inline constexpr Vec2 kHennaMinOffset[{n}] = {{" + ", ".join(_v(a[0]) for a in areas) + "};",
        f"inline constexpr Vec2 kHennaMaxOffset[{n}] = {{" + ", ".join(_v(a[1]) for a in areas) + "};",
        "// Rings (gold band, gem solitaire, flower, heart, stack): seen from above across a finger",
        f"// pointing up the image, ppu {int(RING_PPU)}; kRingBandWidth is the band's width at scale 1.",
        f"inline constexpr int kRingKindCount = {k};",
        f"inline constexpr const char* kRingSprite[{k}] = "
        "{" + ", ".join(f'"{RING.format(i)}"' for i in range(k)) + "};",
        f"inline constexpr float kRingBandWidth = {_f(2 * BAND_HALF / RING_PPU)};",
        f"inline constexpr float kRingKindLift[{k}] = {{" + ", ".join(_f(v) for v in KIND_LIFT) + "};",
        f"inline constexpr float kRingKindFit[{k}] = {{" + ", ".join(_f(v) for v in KIND_FIT) + "};",
        "// Per finger, where a ring is worn on the hand: its centre (hand units about the pivot),",
        "// the finger's rotation (degrees, counter-clockwise) and the finger's width there.",
        "inline constexpr Vec2 kHandRingCentre[kFingerCount] = {"
        + ", ".join(_v(p["centre"]) for p in places) + "};",
        "inline constexpr float kHandRingRotationDeg[kFingerCount] = {"
        + ", ".join(_f(p["rotation"]) for p in places) + "};",
        "inline constexpr float kHandRingWidth[kFingerCount] = {"
        + ", ".join(_f(p["width"]) for p in places) + "};",
        f'inline constexpr const char* kPanelRemoveSprite = "{REMOVE}";',
        "",
    ]
