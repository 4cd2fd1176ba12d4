# Rhinestones and stickers (the decorations of the last two nail steps): faceted gems in several
# colours and die-cut stickers with a white border. Full colour; a sticker is also stamped into
# the nail's painting at one pixel per reference pixel, so its size is chosen for the nail.
# The sticker drawings are reused by the menu (menu.py) at other sizes.
import math

import svgkit as K
from palette import (BLUSH, BUTTER, CORAL, GOLD, GOLD_DEEP, Item, LEMON, LILAC, MINT, PEACH,
                     PINK, PLUM, ROSE, SKY)

SIZE = 144
LIGHT = math.radians(-125)     # light comes from the top-left (SVG angles, y down)


# --- faceted gems -----------------------------------------------------------------------------

def _scale_pts(pts, c, k):
    return [(c[0] + (x - c[0]) * k, c[1] + (y - c[1]) * k) for x, y in pts]


def _centroid(pts):
    return (sum(p[0] for p in pts) / len(pts), sum(p[1] for p in pts) / len(pts))


def gem(doc, pts, base, cx=None, cy=None, table=0.52, shadow=True, sparkle=True, rainbow=False,
        dark=None):
    """A faceted stone from its outline points (clockwise): crown facets between the outline
    and a smaller table, each lit by how much it faces the light."""
    c = (cx, cy) if cx is not None else _centroid(pts)
    n = len(pts)
    tab = _scale_pts(pts, c, table)
    # the table's corners sit between the outline's, which makes kite-like facets
    tab = [((tab[i][0] + tab[(i + 1) % n][0]) / 2, (tab[i][1] + tab[(i + 1) % n][1]) / 2)
           for i in range(n)]
    light = K.tint(base, 0.62)
    dark = dark or K.shade(base, 0.30)
    out = []
    outline = K.poly(pts)
    if shadow:
        out.append(K.path(outline, fill=PLUM, opacity=0.28, transform="translate(2,5)",
                          filter=None))
    hues = ["#ff8fb8", "#ffd36b", "#7ee3b8", "#7cc4ff", "#b99bff"]
    for i in range(n):
        a, b = pts[i], pts[(i + 1) % n]
        t0, t1 = tab[(i - 1) % n], tab[i]
        for k, tri in enumerate(((a, b, t1), (a, t1, t0))):
            mx, my = _centroid(tri)
            ang = math.atan2(my - c[1], mx - c[0])
            lit = 0.5 + 0.5 * math.cos(ang - LIGHT)
            lit = lit * 0.8 + (0.2 if (i + k) % 2 == 0 else 0.0)
            col = K.mix(dark, light, max(0.0, min(1.0, lit)))
            if rainbow:
                col = K.mix(col, hues[(i + k) % len(hues)], 0.45)
            out.append(K.path(K.poly(tri), fill=col, stroke=col, stroke_width=0.6,
                              stroke_linejoin="round"))
    tg = doc.linear([(0, K.tint(base, 0.75)), (0.55, K.tint(base, 0.25)), (1, base)],
                    0, 0, 1, 1)
    out.append(K.path(K.poly(tab), fill=tg))
    # inner facet lines on the table
    out.append(K.path(" ".join(f"M{K.f(c[0])},{K.f(c[1])} L{K.f(x)},{K.f(y)}" for x, y in tab),
                      stroke="#ffffff", stroke_width=1.2, opacity=0.35))
    out.append(K.path(outline, fill="none", stroke=K.shade(base, 0.55), stroke_width=3,
                      stroke_linejoin="round"))
    out.append(K.path(K.poly(tab), fill="none", stroke="#ffffff", stroke_width=1.6,
                      opacity=0.6, stroke_linejoin="round"))
    # a lit rim along the upper-left edges
    rim = [p for p in pts if math.cos(math.atan2(p[1] - c[1], p[0] - c[0]) - LIGHT) > 0.25]
    if len(rim) > 1:
        out.append(K.path(K.poly(rim, closed=False), fill="none", stroke="#ffffff",
                          stroke_width=2.2, opacity=0.7, stroke_linecap="round",
                          stroke_linejoin="round"))
    if sparkle:
        xs = [p[0] for p in pts]
        ys = [p[1] for p in pts]
        w = max(xs) - min(xs)
        hx, hy = c[0] - w * 0.18, c[1] - (max(ys) - min(ys)) * 0.2
        out.append(K.path(K.sparkle(hx, hy, w * 0.2, 0.18), fill="#ffffff", opacity=0.95))
        out.append(K.circle(c[0] + w * 0.22, c[1] + w * 0.16, w * 0.035, fill="#ffffff",
                            opacity=0.8))
    return "".join(out)


def ring(cx, cy, r, n, rot=-90.0, squash=1.0):
    return [(cx + r * math.cos(math.radians(rot + i * 360 / n)),
             cy + r * squash * math.sin(math.radians(rot + i * 360 / n))) for i in range(n)]


def heart_pts(cx, cy, s, n=20):
    pts = []
    for i in range(n):
        t = i / n * 2 * math.pi
        x = 16 * math.sin(t) ** 3
        y = -(13 * math.cos(t) - 5 * math.cos(2 * t) - 2 * math.cos(3 * t) - math.cos(4 * t))
        pts.append((cx + x * s / 34, cy + (y + 2) * s / 34))
    return pts


def drop_pts(cx, cy, w, h, n=16):
    """Teardrop with its point up."""
    pts = []
    for i in range(n):
        t = -math.pi / 2 + i / n * 2 * math.pi
        up = (1 - math.sin(t)) / 2          # 1 at the top, 0 at the bottom
        pts.append((cx + math.cos(t) * w / 2 * math.sqrt(max(0.0, 1 - up ** 2.2)),
                    cy + math.sin(t) * h / 2))
    return pts


def gem_round(doc, col):
    return gem(doc, ring(72, 72, 54, 12), col, 72, 72)


def gem_heart(doc, col):
    return gem(doc, heart_pts(72, 70, 112), col, 72, 70, 0.5)


def gem_drop(doc, col):
    return gem(doc, drop_pts(72, 74, 92, 120), col, 72, 84, 0.5)


def gem_star(doc, col):
    pts = K.star_points(72, 76, 5, 62, 30)
    return gem(doc, pts, col, 72, 76, 0.45, dark="#f08c1a")


def gem_square(doc, col):
    pts = [(22, 22), (72, 20), (122, 22), (124, 72), (122, 122), (72, 124), (22, 122), (20, 72)]
    return gem(doc, pts, col, 72, 72, 0.5)


def gem_oval(doc, col):
    return gem(doc, ring(72, 72, 44, 14, -90, 1.3), col, 72, 72)


def gem_marquise(doc, col):
    pts = []
    for i in range(16):
        t = -math.pi / 2 + i / 16 * 2 * math.pi
        pts.append((72 + 38 * math.cos(t) * (1 - abs(math.sin(t)) ** 6) ** 0.5,
                    72 + 62 * math.sin(t)))
    return gem(doc, pts, col, 72, 72, 0.48)


def gem_emerald(doc, col):
    pts = [(38, 16), (106, 16), (124, 34), (124, 110), (106, 128), (38, 128), (20, 110), (20, 34)]
    return gem(doc, pts, col, 72, 72, 0.55)


def gem_triangle(doc, col, rainbow=True):
    pts = []
    corners = ring(72, 84, 70, 3)
    for i in range(3):
        a, b = corners[i], corners[(i + 1) % 3]
        for t in (0.12, 0.5, 0.88):
            pts.append((a[0] + (b[0] - a[0]) * t, a[1] + (b[1] - a[1]) * t))
    return gem(doc, pts, col, 72, 88, 0.5, rainbow=rainbow)


def pearl(doc, col):
    g = doc.radial([(0, "#ffffff"), (0.3, "#fff5fa"), (0.7, "#f3d3e4"), (1, "#d9a9c6")],
                   0.38, 0.34, 0.72)
    sheen = doc.radial([(0, "#ffe6f2", 0.0), (0.72, "#ffd0e6", 0.0), (1, "#b792ff", 0.45)])
    return (K.circle(74, 78, 52, fill=PLUM, opacity=0.25) +
            K.circle(72, 72, 52, fill=g, stroke="#b88aa8", stroke_width=3) +
            K.circle(72, 72, 50, fill=sheen) +
            K.ellipse(56, 52, 14, 9, fill="#ffffff", opacity=0.95,
                      transform="rotate(-35,56,52)") +
            K.circle(92, 96, 5, fill="#ffffff", opacity=0.6))


def gem_flower(doc, col):
    out = []
    for i in range(5):
        a = math.radians(-90 + i * 72)
        x, y = 72 + 38 * math.cos(a), 72 + 38 * math.sin(a)
        out.append(gem(doc, ring(x, y, 24, 8), col, x, y, 0.5, shadow=True, sparkle=False))
    out.append(gem(doc, ring(72, 72, 20, 8), GOLD, 72, 72, 0.5, shadow=False, sparkle=False))
    out.append(K.path(K.sparkle(54, 44, 14, 0.18), fill="#ffffff"))
    return "".join(out)


GEMS = [
    ("round pink", gem_round, "#ff5fa2"),
    ("round sky", gem_round, "#47aefc"),
    ("round crystal", gem_round, "#cfe3ff"),
    ("heart purple", gem_heart, "#9b5cff"),
    ("heart red", gem_heart, "#ff4468"),
    ("drop mint", gem_drop, "#35d3a0"),
    ("star gold", gem_star, "#ffcf3a"),
    ("square aqua", gem_square, "#22cfd6"),
    ("oval lilac", gem_oval, "#c58cff"),
    ("marquise rose", gem_marquise, "#ff78bf"),
    ("emerald green", gem_emerald, "#27be76"),
    ("pearl", pearl, None),
    ("flower pink", gem_flower, "#ff6fae"),
    ("triangle rainbow", gem_triangle, "#d9c8ff"),
]


# --- stickers ---------------------------------------------------------------------------------

OL = 3.2  # sticker outline width


def face(cx, cy, s=1.0, blush=True):
    """A small happy face: plum eyes with glints, rosy cheeks and a smile."""
    f = K.f
    out = []
    for dx in (-1, 1):
        ex = cx + dx * 12 * s
        out.append(K.ellipse(ex, cy, 4.2 * s, 5.2 * s, fill=PLUM))
        out.append(K.circle(ex - 1.3 * s, cy - 1.8 * s, 1.5 * s, fill="#ffffff"))
        if blush:
            out.append(K.ellipse(cx + dx * 20 * s, cy + 8 * s, 5.5 * s, 3.4 * s, fill="#ff6f9a",
                                 opacity=0.55))
    out.append(K.path(f"M{f(cx - 5 * s)},{f(cy + 6 * s)} Q{f(cx)},{f(cy + 11 * s)} "
                      f"{f(cx + 5 * s)},{f(cy + 6 * s)}", fill="none", stroke=PLUM,
                      stroke_width=2.4 * s, stroke_linecap="round"))
    return "".join(out)


def shine(cx, cy, rx, ry, rot=-30, op=0.75):
    return K.ellipse(cx, cy, rx, ry, fill="#ffffff", opacity=op,
                     transform=f"rotate({rot},{K.f(cx)},{K.f(cy)})")


def st_heart(doc, s=1.0):
    g = doc.linear([(0, K.tint(PINK, 0.3)), (1, K.shade(PINK, 0.08))])
    return (K.path(K.heart(72, 74, 112), fill=g, stroke=K.shade(PINK, 0.4), stroke_width=OL) +
            shine(46, 48, 12, 7) + face(72, 76, 1.0))


def st_star(doc):
    g = doc.linear([(0, BUTTER), (1, LEMON)])
    return (K.path(K.star(72, 76, 5, 64, 30, -90, 0.3), fill=g, stroke=GOLD_DEEP,
                   stroke_width=OL, stroke_linejoin="round") +
            shine(56, 50, 9, 5) + face(72, 80, 0.9))


def st_daisy(doc):
    return (K.path(K.flower(72, 72, 9, 62, 26, -90, 14), fill="#ffffff", stroke="#e7a6c8",
                   stroke_width=OL) +
            K.circle(72, 72, 24, fill=LEMON, stroke=GOLD_DEEP, stroke_width=OL) +
            face(72, 70, 0.62, blush=True))


def st_butterfly(doc):
    f = K.f
    out = []
    wing_top = doc.linear([(0, K.tint(LILAC, 0.4)), (1, LILAC)])
    wing_bot = doc.linear([(0, ROSE), (1, K.shade(PINK, 0.05))])
    for side in (-1, 1):
        cx = 72
        out.append(K.path(f"M{cx},64 C{cx + side * 14},20 {cx + side * 66},14 {cx + side * 62},"
                          f"56 C{cx + side * 60},76 {cx + side * 30},78 {cx},72 Z", fill=wing_top,
                          stroke=K.shade(LILAC, 0.45), stroke_width=OL))
        out.append(K.path(f"M{cx},74 C{cx + side * 34},78 {cx + side * 54},104 {cx + side * 40},"
                          f"120 C{cx + side * 26},134 {cx + side * 8},106 {cx},82 Z",
                          fill=wing_bot, stroke=K.shade(PINK, 0.4), stroke_width=OL))
        out.append(K.circle(cx + side * 40, 48, 8, fill="#ffffff", opacity=0.8))
        out.append(K.circle(cx + side * 32, 104, 5, fill="#ffffff", opacity=0.7))
        out.append(K.path(f"M{cx + side * 3},48 Q{cx + side * 10},26 {cx + side * 22},20",
                          fill="none", stroke=PLUM, stroke_width=3, stroke_linecap="round"))
        out.append(K.circle(cx + side * 22, 20, 4, fill=PLUM))
    out.append(K.ellipse(72, 78, 8, 32, fill=K.shade(LILAC, 0.35)))
    out.append(K.ellipse(70, 66, 3, 10, fill="#ffffff", opacity=0.5))
    return "".join(out)


def st_bow(doc):
    f = K.f
    col = "#ff6fa8"
    g = doc.linear([(0, K.tint(col, 0.35)), (1, col)])
    line = K.shade(col, 0.42)
    out = []
    for side in (-1, 1):
        out.append(K.path(f"M72,70 L{72 + side * 18},{96} L{72 + side * 40},128 L{72 + side * 30},"
                          f"124 L{72 + side * 26},134 L{72 + side * 6},78 Z", fill=g, stroke=line,
                          stroke_width=OL, stroke_linejoin="round"))
    for side in (-1, 1):
        out.append(K.path(f"M72,66 C{72 + side * 24},26 {72 + side * 68},28 {72 + side * 64},64 "
                          f"C{72 + side * 68},100 {72 + side * 24},104 72,66 Z", fill=g,
                          stroke=line, stroke_width=OL))
        out.append(K.path(f"M{72 + side * 14},60 C{72 + side * 26},44 {72 + side * 44},44 "
                          f"{72 + side * 50},56", fill="none", stroke="#ffffff", stroke_width=4,
                          stroke_linecap="round", opacity=0.7))
    out.append(K.rect(60, 52, 24, 28, rx=10, fill=K.tint(col, 0.15), stroke=line,
                      stroke_width=OL))
    for x, y in ((40, 66), (104, 66), (50, 50), (94, 50)):
        out.append(K.circle(x, y, 3.2, fill="#ffffff", opacity=0.85))
    return "".join(out)


def st_strawberry(doc):
    f = K.f
    g = doc.linear([(0, "#ff7a8a"), (1, "#f0445e")])
    body = "M72,132 C40,120 22,84 28,60 C34,40 56,38 72,44 C88,38 110,40 116,60 C122,84 104,120 72,132 Z"
    out = [K.path(body, fill=g, stroke="#b52b46", stroke_width=OL)]
    rng = K.Rng(2)
    for x, y in [(50, 66), (72, 62), (94, 66), (60, 86), (84, 86), (48, 102), (72, 104),
                 (96, 100), (62, 118), (82, 118), (38, 82), (106, 82)]:
        out.append(K.ellipse(x, y, 2.4, 3.6, fill=BUTTER, transform=f"rotate({K.f(rng.uniform(-20, 20))},{x},{y})"))
    leaves = "M72,48 L58,30 L70,36 L72,20 L76,36 L88,28 L84,44 L100,42 L84,52 L72,50 L58,54 L44,44 L60,44 Z"
    out.append(K.path(leaves, fill=MINT, stroke="#2f9b78", stroke_width=OL, stroke_linejoin="round"))
    out.append(shine(48, 62, 7, 12, -25, 0.6))
    out.append(face(72, 86, 0.75, blush=False))
    return "".join(out)


def st_cherries(doc):
    out = [K.path("M44,98 Q52,52 80,24 M100,100 Q90,60 80,24", fill="none", stroke="#3c9a6c",
                  stroke_width=5, stroke_linecap="round"),
           K.path(K.leaf(80, 26, 40, 18, -15), fill=MINT, stroke="#2f9b78", stroke_width=2.6)]
    for cx, cy in ((44, 104), (100, 106)):
        g = doc.radial([(0, "#ff8b9c"), (0.6, "#f0375a"), (1, "#c8213f")], 0.38, 0.35, 0.7)
        out.append(K.circle(cx, cy, 27, fill=g, stroke="#9e1a35", stroke_width=OL))
        out.append(shine(cx - 10, cy - 11, 7, 4.5, -35, 0.85))
    return "".join(out)


def st_rainbow(doc):
    f = K.f
    out = []
    cols = [CORAL, PEACH, LEMON, MINT, SKY, LILAC]
    for i, c in enumerate(cols):
        r = 60 - i * 8
        out.append(K.path(f"M{72 - r},96 A{r},{r} 0 0 1 {72 + r},96", fill="none", stroke=c,
                          stroke_width=8.5))
    for cx in (26, 118):
        out.append(K.path(f"M{cx - 24},112 A12,12 0 0 1 {cx - 14},92 A15,15 0 0 1 {cx + 10},88 "
                          f"A13,13 0 0 1 {cx + 24},104 A9,9 0 0 1 {cx + 22},118 Z",
                          fill="#ffffff", stroke="#a9b9e8", stroke_width=OL))
    out.append(face(72, 112, 0.6, blush=True).replace(PLUM, "#7a5fa8"))
    return "".join(out)


def st_lollipop(doc):
    f = K.f
    out = [K.rect(68, 78, 8, 62, rx=4, fill="#ffffff", stroke="#c6a9c8", stroke_width=2.5),
           K.circle(72, 58, 46, fill=ROSE, stroke=K.shade(PINK, 0.4), stroke_width=OL)]
    pts = []
    for i in range(80):
        t = i / 79
        a = t * math.pi * 5.2
        r = 42 * (1 - t)
        pts.append((72 + r * math.cos(a), 58 + r * math.sin(a)))
    out.append(K.path(K.smooth_open(pts), fill="none", stroke="#ffffff", stroke_width=8,
                      stroke_linecap="round"))
    out.append(shine(52, 38, 9, 5, -35, 0.8))
    bow = "M72,96 C62,86 50,90 52,100 C54,108 64,104 72,98 C80,104 90,108 92,100 C94,90 82,86 72,96 Z"
    out.append(K.path(bow, fill=SKY, stroke=K.shade(SKY, 0.4), stroke_width=2.6))
    return "".join(out)


def st_crown(doc):
    g = doc.linear([(0, BUTTER), (0.6, GOLD), (1, GOLD_DEEP)])
    body = "M22,104 L16,46 L46,74 L72,30 L98,74 L128,46 L122,104 Z"
    out = [K.path(body, fill=g, stroke="#b0701d", stroke_width=OL, stroke_linejoin="round"),
           K.rect(20, 100, 104, 22, rx=8, fill=GOLD, stroke="#b0701d", stroke_width=OL)]
    for x, y, c in ((16, 42, "#ff5fa2"), (72, 26, "#47aefc"), (128, 42, "#ff5fa2")):
        out.append(K.circle(x, y, 8, fill=c, stroke="#ffffff", stroke_width=2))
    for x, c in ((46, MINT), (72, "#ff5fa2"), (98, LILAC)):
        out.append(K.path(K.rounded_poly([(x, 102), (x + 8, 111), (x, 120), (x - 8, 111)], 0.3),
                          fill=c, stroke="#ffffff", stroke_width=1.6))
    out.append(shine(38, 70, 4, 12, 20, 0.6))
    return "".join(out)


def st_icecream(doc):
    f = K.f
    cone = "M44,74 L72,136 L100,74 Z"
    out = [K.path(cone, fill="#f7c07a", stroke="#c07d3a", stroke_width=OL, stroke_linejoin="round")]
    for i in range(4):
        out.append(K.path(f"M{50 + i * 12},74 L{78 + i * 4},120", stroke="#d99a52", stroke_width=2))
        out.append(K.path(f"M{94 - i * 12},74 L{66 - i * 4},120", stroke="#d99a52", stroke_width=2))
    out.append(K.path("M36,78 C26,62 36,44 52,44 C54,24 90,22 94,42 C110,42 118,62 108,78 "
                      "C100,86 44,86 36,78 Z", fill=BLUSH, stroke=K.shade(PINK, 0.35),
                      stroke_width=OL))
    out.append(K.path("M40,74 Q52,84 62,74 Q72,86 82,74 Q94,84 104,74", fill="none",
                      stroke="#ffffff", stroke_width=4, stroke_linecap="round", opacity=0.7))
    out.append(K.circle(72, 26, 9, fill="#f0375a", stroke="#9e1a35", stroke_width=2.4))
    for x, y, a, c in ((54, 58, 20, SKY), (86, 54, -30, MINT), (70, 66, 70, LEMON),
                       (96, 66, 10, LILAC)):
        out.append(K.rect(x - 5, y - 2, 10, 4, rx=2, fill=c, transform=f"rotate({a},{x},{y})"))
    out.append(face(72, 58, 0.55, blush=False))
    return "".join(out)


def st_watermelon(doc):
    out = [K.path("M14,52 A58,58 0 0 0 130,52 Z", fill="#5fcf7a", stroke="#2f8f4a",
                  stroke_width=OL),
           K.path("M22,52 A50,50 0 0 0 122,52 Z", fill="#ffffff"),
           K.path("M28,52 A44,44 0 0 0 116,52 Z", fill="#ff6f86")]
    for x, y in ((48, 66), (72, 74), (96, 66), (60, 84), (84, 84)):
        out.append(K.ellipse(x, y, 2.6, 4, fill=PLUM))
    out.append(face(72, 62, 0.55, blush=False).replace(PLUM, "#7b2f4a"))
    return K.group(*out, transform="translate(0,18)")


def st_kitty(doc):
    f = K.f
    fur = "#ffffff"
    line = "#b99ab8"
    out = [K.path("M30,60 L26,22 L58,42 Z M114,60 L118,22 L86,42 Z", fill=fur, stroke=line,
                  stroke_width=OL, stroke_linejoin="round"),
           K.path("M34,52 L32,32 L50,44 Z M110,52 L112,32 L94,44 Z", fill=ROSE),
           K.ellipse(72, 80, 52, 44, fill=fur, stroke=line, stroke_width=OL)]
    out.append(face(72, 80, 1.05, blush=True))
    out.append(K.path("M68,88 L76,88 L72,92 Z", fill="#ff7aa6"))
    for dy in (-4, 4):
        out.append(K.path(f"M34,{86 + dy} L14,{82 + dy * 2}", stroke=line, stroke_width=2.4,
                          stroke_linecap="round"))
        out.append(K.path(f"M110,{86 + dy} L130,{82 + dy * 2}", stroke=line, stroke_width=2.4,
                          stroke_linecap="round"))
    bow = "M96,44 C88,32 76,36 80,46 C82,52 90,50 96,46 C102,50 110,52 112,46 C116,36 104,32 96,44 Z"
    out.append(K.path(bow, fill=PINK, stroke=K.shade(PINK, 0.4), stroke_width=2.4))
    out.append(K.circle(96, 45, 3.5, fill=K.tint(PINK, 0.3)))
    return "".join(out)


def st_cupcake(doc):
    out = [K.path("M36,84 L46,134 L98,134 L108,84 Z", fill=SKY, stroke=K.shade(SKY, 0.4),
                  stroke_width=OL, stroke_linejoin="round")]
    for x in (52, 64, 76, 88):
        out.append(K.path(f"M{x},88 L{x + 2},130", stroke="#ffffff", stroke_width=3,
                          opacity=0.6, stroke_linecap="round"))
    out.append(K.path("M28,86 C18,70 30,54 44,58 C42,38 62,30 72,40 C82,30 102,38 100,58 "
                      "C114,54 126,70 116,86 C108,94 36,94 28,86 Z", fill="#fff0f6",
                      stroke=K.shade(PINK, 0.3), stroke_width=OL))
    out.append(K.circle(72, 30, 10, fill="#f0375a", stroke="#9e1a35", stroke_width=2.4))
    out.append(shine(68, 26, 3, 2, -30, 0.9))
    for x, y, c in ((48, 70, LILAC), (62, 58, MINT), (84, 60, LEMON), (96, 74, PINK),
                    (74, 76, SKY)):
        out.append(K.circle(x, y, 3.4, fill=c))
    out.append(face(72, 110, 0.6, blush=True))
    return "".join(out)


STICKERS = [
    ("heart", st_heart), ("star", st_star), ("daisy", st_daisy), ("butterfly", st_butterfly),
    ("bow", st_bow), ("strawberry", st_strawberry), ("cherries", st_cherries),
    ("rainbow", st_rainbow), ("lollipop", st_lollipop), ("crown", st_crown),
    ("ice cream", st_icecream), ("watermelon", st_watermelon), ("kitty", st_kitty),
    ("cupcake", st_cupcake),
]


def sticker_svg(fn, size=SIZE, halo=6.0):
    """A sticker drawn on the 144 px design grid, scaled to `size`, with its die-cut border."""
    doc = K.Doc(size, size)
    k = size / SIZE
    inner = fn(doc)
    # shrink a little so the white border and its shadow fit inside the image
    m = 1 - (halo + 4) / (SIZE / 2)
    doc.add(K.group(K.group(inner, transform=f"translate(72,72) scale({K.f(m)}) "
                                              f"translate(-72,-72)"),
                    transform=f"scale({K.f(k)})", filter=doc.die_cut(halo * k)))
    return doc.svg()


def gem_svg(fn, col, size=SIZE):
    doc = K.Doc(size, size)
    k = size / SIZE * 0.84
    doc.add(K.group(fn(doc, col), transform=f"translate({K.f(size / 2)},{K.f(size / 2)}) "
                                            f"scale({K.f(k)}) translate(-72,-72)"))
    return doc.svg()


DECOR = "Sprite/Decor/Decor_{}"
DECOR_CLEAR = "Sprite/Decor/DecorClear"


def items():
    out = []
    for i, (name, fn, col) in enumerate(GEMS):
        out.append(Item(DECOR.format(i), gem_svg(fn, col), SIZE, SIZE, family="decor",
                        notes={"design": name}))
    for j, (name, fn) in enumerate(STICKERS):
        out.append(Item(DECOR.format(len(GEMS) + j), sticker_svg(fn), SIZE, SIZE,
                        family="decor", notes={"design": name}))
    out.append(Item(DECOR_CLEAR, K.Doc(SIZE, SIZE).svg(), SIZE, SIZE, family="decor"))
    return out


def header_lines():
    return [
        "// Decorations: Decor_0.. are rhinestones (kept as separate images on the nail), the",
        "// rest are stickers (stamped into the painting). DecorClear is the blank sticker.",
        f"inline constexpr int kDecorCount = {len(GEMS) + len(STICKERS)};",
        f"inline constexpr int kDecorGemFirst = 0;",
        f"inline constexpr int kDecorGemCount = {len(GEMS)};",
        f"inline constexpr int kDecorStickerFirst = {len(GEMS)};",
        f"inline constexpr int kDecorStickerCount = {len(STICKERS)};",
        f"inline constexpr int kDecorSizePx = {SIZE};",
        "",
    ]
