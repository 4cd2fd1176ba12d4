# Nail-art stencils, pattern-brush stamps and the glitter star. Stencils and stamps are one colour
# (white) on transparent: the drawing canvas tints them with the colour the player picks. A
# stencil covers the whole nail canvas (tip at the top, cuticle at the bottom).
import math

import svgkit as K
from palette import GOLD, GOLD_DEEP, Item

W, H = 176, 256          # stencil drawing grid, the nail's proportions
PX_W, PX_H = 165, 240    # stored size
STAMP = 80               # pattern-brush stamps
STAR = 40                # glitter star
WHITE = "#ffffff"


def _doc():
    return K.Doc(W, H, (PX_W, PX_H))


def _fill(d, **kw):
    return K.path(d, fill=WHITE, **kw)


def _line(d, width, **kw):
    return K.path(d, fill="none", stroke=WHITE, stroke_width=width, stroke_linecap="round",
                  stroke_linejoin="round", **kw)


def _smile(y, depth):
    """Curved lower edge of a tip band: high in the middle, lower at the sides."""
    f = K.f
    return (f"M-2,-2 L{W + 2},-2 L{W + 2},{f(y + depth)} C{f(W * 0.7)},{f(y - depth * 0.6)} "
            f"{f(W * 0.3)},{f(y - depth * 0.6)} -2,{f(y + depth)} Z")


# --- the designs ------------------------------------------------------------------------------

def french(doc):
    return _fill(_smile(70, 26))


def half_moon(doc):
    f = K.f
    return (_fill(f"M4,{H + 2} C4,{f(H - 70)} {f(W * 0.28)},{f(H - 104)} {f(W / 2)},{f(H - 104)} "
                  f"C{f(W * 0.72)},{f(H - 104)} {W - 4},{f(H - 70)} {W - 4},{H + 2} Z") +
            _line(f"M18,{f(H - 120)} Q{f(W / 2)},{f(H - 160)} {W - 18},{f(H - 120)}", 5))


def polka(doc):
    out = []
    for row in range(11):
        for col in range(6):
            x = 14 + col * 30 + (15 if row % 2 else 0)
            y = 12 + row * 24
            if x < W + 10:
                out.append(K.circle(x, y, 8.5, fill=WHITE))
    return "".join(out)


def big_dots(doc):
    rng = K.Rng(3)
    pts = K.scatter(rng, W, H, 26, 40, -6)
    return "".join(K.circle(x, y, rng.uniform(8, 19), fill=WHITE) for x, y in pts)


def diagonal(doc):
    out = []
    for i in range(-12, 14):
        x = i * 34
        out.append(_fill(K.poly([(x, -10), (x + 15, -10), (x + 15 + H + 20, H + 10),
                                 (x + H + 20, H + 10)])))
    return "".join(out)


def pinstripes(doc):
    out = []
    for i in range(9):
        x = 8 + i * 20
        out.append(K.rect(x - (5 if i % 3 == 1 else 2.5), -5, 10 if i % 3 == 1 else 5, H + 10,
                          fill=WHITE))
    return "".join(out)


def waves(doc):
    out = []
    for k in range(9):
        y = 14 + k * 30
        pts = [(x, y + 9 * math.sin(x / W * 2 * math.pi * 1.5)) for x in range(-10, W + 12, 6)]
        out.append(_line(K.smooth_open(pts), 10))
    return "".join(out)


def chevron(doc):
    out = []
    for k in range(-1, 10):
        y = k * 30
        pts = []
        for i in range(7):
            pts.append((-10 + i * 33, y + (0 if i % 2 == 0 else 20)))
        out.append(_line(K.poly(pts, closed=False), 10))
    return "".join(out)


def hearts(doc):
    rng = K.Rng(7)
    pts = K.scatter(rng, W, H, 14, 52, 4)
    return "".join(K.path(K.heart(x, y, rng.uniform(24, 40)), fill=WHITE,
                          transform=f"rotate({K.f(rng.uniform(-25, 25))},{K.f(x)},{K.f(y)})")
                   for x, y in pts)


def big_heart(doc):
    return (_fill(K.heart(W / 2, H * 0.52, 130)) +
            K.path(K.heart(W / 2, H * 0.52, 162), fill="none", stroke=WHITE, stroke_width=5) +
            "".join(K.path(K.heart(x, y, 22), fill=WHITE) for x, y in
                    ((26, 28), (150, 40), (30, 228), (148, 222))))


def stars(doc):
    rng = K.Rng(11)
    pts = K.scatter(rng, W, H, 16, 48, 2)
    return "".join(_fill(K.star(x, y, 5, r, r * 0.45, -90 + rng.uniform(-20, 20), 0.25))
                   for (x, y), r in ((p, rng.uniform(10, 22)) for p in pts))


def big_star(doc):
    out = [_fill(K.star(W / 2, H * 0.5, 5, 76, 32, -90, 0.18))]
    for x, y, r in ((24, 30, 14), (150, 36, 10), (150, 210, 16), (28, 226, 11), (100, 18, 7)):
        out.append(_fill(K.sparkle(x, y, r)))
    return "".join(out)


def daisy(doc):
    cx, cy = W / 2, H * 0.5
    return (_fill(K.flower(cx, cy, 12, 78, 22, -90, 26)) + K.circle(cx, cy, 20, fill=WHITE) +
            "".join(_fill(K.flower(x, y, 6, 16, 9, -90, 4)) + K.circle(x, y, 3.5, fill=WHITE)
                    for x, y in ((26, 26), (152, 230))))


def little_flowers(doc):
    rng = K.Rng(5)
    pts = K.scatter(rng, W, H, 14, 50, 0)
    out = []
    for x, y in pts:
        r = rng.uniform(13, 22)
        rot = rng.uniform(0, 72)
        out.append(_fill(K.flower(x, y, 5, r, r * 0.85, rot, r * 0.25)))
    return "".join(out)


def blossom_branch(doc):
    f = K.f
    branch = (f"M-6,{H - 30} C40,{H - 70} 60,150 110,120 S160,60 {W + 8},20")
    out = [_line(branch, 7), _line("M70,140 Q60,110 40,96", 4.5), _line("M130,92 Q150,110 170,108", 4)]
    for x, y, r in ((40, 92, 22), (112, 120, 26), (164, 30, 20), (20, 200, 18), (150, 104, 14),
                    (70, 176, 16)):
        out.append(_fill(K.scallop_flower(x, y, 5, r, r * 0.55, -90)))
    return "".join(out)


def tulips(doc):
    f = K.f
    out = []
    for cx, top, s in ((50, 78, 1.0), (128, 56, 1.15), (96, 128, 0.9)):
        w = 26 * s
        h = 40 * s
        out.append(_fill(f"M{f(cx - w)},{f(top)} L{f(cx - w * 0.45)},{f(top + h * 0.35)} "
                         f"L{f(cx)},{f(top - h * 0.05)} L{f(cx + w * 0.45)},{f(top + h * 0.35)} "
                         f"L{f(cx + w)},{f(top)} C{f(cx + w * 1.05)},{f(top + h * 1.1)} "
                         f"{f(cx - w * 1.05)},{f(top + h * 1.1)} {f(cx - w)},{f(top)} Z"))
        out.append(_line(f"M{f(cx)},{f(top + h * 0.8)} Q{f(cx + 4)},{f(top + h * 2)} "
                         f"{f(cx - 2)},{H + 4}", 5))
        out.append(_fill(K.leaf(cx, top + h * 2.2, 44 * s, 16 * s, -55)))
    return "".join(out)


def lace_tip(doc):
    f = K.f
    n = 6
    step = W / n
    y = 58
    r = step / 2
    d = f"M-2,-2 L{f(W + 2)},-2 L{f(W + 2)},{f(y)}"
    for i in range(n, 0, -1):
        d += f" A{f(r)},{f(r)} 0 0 1 {f((i - 1) * step)},{f(y)}"
    d += f" L-2,{f(y)} Z"
    holes = []
    for i in range(n):
        cx = r + i * step
        holes.append(K.circle(cx, y + 2, 7.5, fill="#000"))
        holes.append(K.path(K.flower(cx, y - 30, 5, 9, 6.5, -90, 1.5), fill="#000"))
    for i in range(n + 1):
        holes.append(K.circle(i * step, y - 6, 4.5, fill="#000"))
        holes.append(K.circle(i * step, 12, 4, fill="#000"))
    m = doc.mask(K.rect(-5, -5, W + 10, H + 10, fill="#fff") + "".join(holes))
    out = [K.group(_fill(d), mask=m)]
    for i in range(n):
        cx = r + i * step
        out.append(K.circle(cx, y + r + 10, 4.5, fill=WHITE))
        out.append(K.circle(cx, y + r + 24, 2.5, fill=WHITE))
    return "".join(out)


def doily(doc):
    out, holes = [], []
    for row in range(6):
        for col in range(4):
            cx = col * 58 + (29 if row % 2 else 0)
            cy = 20 + row * 50
            out.append(K.circle(cx, cy, 24, fill="none", stroke=WHITE, stroke_width=3.5))
            out.append(_fill(K.flower(cx, cy, 6, 15, 8, -90, 3)))
            holes.append(K.circle(cx, cy, 2.6, fill="#000"))
    m = doc.mask(K.rect(-5, -5, W + 10, H + 10, fill="#fff") + "".join(holes))
    return K.group(*out, mask=m)


def leopard(doc):
    rng = K.Rng(21)
    pts = K.scatter(rng, W, H, 22, 46, -8)
    out = []
    for x, y in pts:
        if rng.next() < 0.25:
            # a small solid spot
            r = rng.uniform(4, 7)
            blob = [(x + r * (1 + rng.uniform(-0.3, 0.3)) * math.cos(a),
                     y + r * (1 + rng.uniform(-0.3, 0.3)) * math.sin(a))
                    for a in (k * math.pi / 3 for k in range(6))]
            out.append(_fill(K.smooth_closed(blob, 0.6)))
            continue
        # a rosette: one or two thick, uneven open arcs
        r = rng.uniform(9, 13)
        start = rng.uniform(0, 360)
        parts = 1 if rng.next() < 0.5 else 2
        span = 290 if parts == 1 else 130
        for p in range(parts):
            a0 = start + p * 180
            pts_ = [(x + r * (1 + rng.uniform(-0.12, 0.12)) * math.cos(math.radians(a0 + span * t)),
                     y + r * 0.85 * math.sin(math.radians(a0 + span * t)))
                    for t in (0, 0.25, 0.5, 0.75, 1)]
            out.append(_line(K.smooth_open(pts_), rng.uniform(6.5, 9)))
    return "".join(out)


def _taper(x0, x1, y, th, wave, phase, n=14):
    """A stripe from x0 (thick end) to x1 (pointed end) along a gentle wave."""
    top, bot = [], []
    for i in range(n + 1):
        t = i / n
        x = x0 + (x1 - x0) * t
        yc = y + wave * math.sin(phase + t * math.pi * 1.6)
        w = th * (1 - t) ** 0.8 + 0.4
        top.append((x, yc - w))
        bot.append((x, yc + w))
    return _fill(K.smooth_closed(top + bot[::-1], 0.4))


def zebra(doc):
    rng = K.Rng(4)
    out = []
    for k in range(9):
        y = 12 + k * 29 + rng.uniform(-3, 3)
        left = k % 2 == 0
        length = rng.uniform(120, 165)
        x0 = -8 if left else W + 8
        x1 = x0 + (length if left else -length)
        out.append(_taper(x0, x1, y, rng.uniform(8, 10.5), rng.uniform(5, 8), rng.uniform(0, 3)))
        if rng.next() < 0.5:
            # a short fork off the main stripe
            out.append(_taper(x0, x0 + (x1 - x0) * 0.45, y + 12, 4.5, 3, 1.0, 8))
    return "".join(out)


def tiger(doc):
    rng = K.Rng(8)
    out = []
    for k in range(7):
        for left in (True, False):
            y = 18 + k * 36 + (16 if not left else 0) + rng.uniform(-4, 4)
            x0 = -6 if left else W + 6
            length = rng.uniform(55, 85)
            x1 = x0 + (length if left else -length)
            out.append(_taper(x0, x1, y, rng.uniform(7, 9), rng.uniform(4, 7), rng.uniform(0, 3),
                              10))
    return "".join(out)


def dalmatian(doc):
    rng = K.Rng(9)
    pts = K.scatter(rng, W, H, 22, 44, -6)
    out = []
    for x, y in pts:
        r = rng.uniform(7, 16)
        blob = [(x + r * (1 + rng.uniform(-0.25, 0.25)) * math.cos(a),
                 y + r * (1 + rng.uniform(-0.25, 0.25)) * math.sin(a))
                for a in (i * math.pi / 3 for i in range(6))]
        out.append(_fill(K.smooth_closed(blob, 0.6)))
    return "".join(out)


def checker(doc):
    out = []
    s = 29.4
    for r in range(10):
        for c in range(7):
            if (r + c) % 2 == 0:
                out.append(K.rect(c * s - 3, r * s - 3, s, s, fill=WHITE))
    return "".join(out)


def triangles(doc):
    out = []
    s = 44
    h = s * 0.866
    for r in range(8):
        for c in range(-1, 6):
            x = c * s + (s / 2 if r % 2 else 0)
            y = r * h
            if (r + c) % 3 != 1:
                out.append(_fill(K.poly([(x + 4, y + h - 3), (x + s / 2, y + 4),
                                         (x + s - 4, y + h - 3)])))
    return "".join(out)


def argyle(doc):
    out = []
    dw, dh = 44, 64
    for r in range(-1, 6):
        for c in range(-1, 5):
            cx = c * dw + (dw / 2 if r % 2 else 0)
            cy = r * dh / 2 + dh / 2
            if (r + c) % 2 == 0:
                out.append(_fill(K.poly([(cx, cy - dh / 2 + 3), (cx + dw / 2 - 3, cy),
                                         (cx, cy + dh / 2 - 3), (cx - dw / 2 + 3, cy)])))
    for k in range(-6, 8):
        x = k * dw
        out.append(K.path(f"M{x},-5 L{x + dw * 4.1},{H + 5}", fill="none", stroke=WHITE,
                          stroke_width=2.5, stroke_dasharray="6 5"))
        out.append(K.path(f"M{x + dw * 4.1},-5 L{x},{H + 5}", fill="none", stroke=WHITE,
                          stroke_width=2.5, stroke_dasharray="6 5"))
    return "".join(out)


def honeycomb(doc):
    out = []
    r = 20
    for row in range(-1, 9):
        for col in range(-1, 6):
            cx = col * r * 1.732 + (r * 0.866 if row % 2 else 0)
            cy = row * r * 1.5
            pts = [(cx + (r - 3) * math.cos(math.radians(30 + 60 * i)),
                    cy + (r - 3) * math.sin(math.radians(30 + 60 * i))) for i in range(6)]
            out.append(K.path(K.poly(pts), fill="none", stroke=WHITE, stroke_width=5,
                              stroke_linejoin="round"))
    return "".join(out)


def rainbow(doc):
    f = K.f
    cx, cy = W / 2, H * 0.70
    out = []
    for i, r in enumerate((78, 60, 42)):
        out.append(K.path(f"M{f(cx - r)},{f(cy)} A{r},{r} 0 0 1 {f(cx + r)},{f(cy)}",
                          fill="none", stroke=WHITE, stroke_width=12, stroke_linecap="round"))
    out.append(cloud(cx - 70, cy + 12, 0.8))
    out.append(cloud(cx + 70, cy + 12, 0.8))
    out.append(_fill(K.sparkle(36, 40, 14)) + _fill(K.sparkle(140, 60, 10)))
    return "".join(out)


def cloud(cx, cy, s):
    f = K.f
    return _fill(f"M{f(cx - 34 * s)},{f(cy + 14 * s)} "
                 f"A{f(14 * s)},{f(14 * s)} 0 0 1 {f(cx - 24 * s)},{f(cy - 8 * s)} "
                 f"A{f(18 * s)},{f(18 * s)} 0 0 1 {f(cx + 6 * s)},{f(cy - 16 * s)} "
                 f"A{f(16 * s)},{f(16 * s)} 0 0 1 {f(cx + 30 * s)},{f(cy - 2 * s)} "
                 f"A{f(12 * s)},{f(12 * s)} 0 0 1 {f(cx + 34 * s)},{f(cy + 14 * s)} Z")


def clouds(doc):
    return "".join(cloud(x, y, s) for x, y, s in ((50, 40, 1.1), (130, 100, 1.0), (44, 160, 0.9),
                                                  (128, 214, 1.15), (150, 20, 0.5)))


def snowflake(cx, cy, r):
    out = []
    for i in range(6):
        a = math.radians(i * 60 - 90)
        ex, ey = cx + r * math.cos(a), cy + r * math.sin(a)
        out.append(f"M{K.f(cx)},{K.f(cy)} L{K.f(ex)},{K.f(ey)}")
        for t, l in ((0.55, 0.35), (0.8, 0.22)):
            bx, by = cx + r * t * math.cos(a), cy + r * t * math.sin(a)
            for s in (-1, 1):
                b = a + s * math.radians(45)
                out.append(f"M{K.f(bx)},{K.f(by)} L{K.f(bx + r * l * math.cos(b))},"
                           f"{K.f(by + r * l * math.sin(b))}")
    return _line(" ".join(out), max(2.5, r * 0.12))


def snowflakes(doc):
    return "".join(snowflake(x, y, r) for x, y, r in
                   ((56, 56, 40), (128, 146, 34), (50, 212, 28), (150, 34, 16), (140, 234, 14),
                    (30, 130, 12)))


def butterfly_shape(cx, cy, s):
    f = K.f
    out = []
    for side in (-1, 1):
        out.append(_fill(f"M{f(cx)},{f(cy - 4 * s)} C{f(cx + side * 20 * s)},{f(cy - 48 * s)} "
                         f"{f(cx + side * 62 * s)},{f(cy - 46 * s)} {f(cx + side * 54 * s)},"
                         f"{f(cy - 10 * s)} C{f(cx + side * 50 * s)},{f(cy + 4 * s)} "
                         f"{f(cx + side * 24 * s)},{f(cy + 2 * s)} {f(cx)},{f(cy)} Z"))
        out.append(_fill(f"M{f(cx)},{f(cy + 2 * s)} C{f(cx + side * 30 * s)},{f(cy + 4 * s)} "
                         f"{f(cx + side * 44 * s)},{f(cy + 30 * s)} {f(cx + side * 30 * s)},"
                         f"{f(cy + 40 * s)} C{f(cx + side * 18 * s)},{f(cy + 46 * s)} "
                         f"{f(cx + side * 6 * s)},{f(cy + 24 * s)} {f(cx)},{f(cy + 6 * s)} Z"))
        out.append(_line(f"M{f(cx + side * 2 * s)},{f(cy - 18 * s)} Q{f(cx + side * 8 * s)},"
                         f"{f(cy - 36 * s)} {f(cx + side * 18 * s)},{f(cy - 42 * s)}", 2.5 * s))
    out.append(K.ellipse(cx, cy + 2 * s, 4.5 * s, 20 * s, fill=WHITE))
    return "".join(out)


def butterfly(doc):
    cx, cy = W / 2, H * 0.5
    inner = butterfly_shape(cx, cy, 1.45)
    # cut little windows into the wings so the stencil reads as a butterfly, not a blob
    holes = "".join(K.circle(cx + s * dx, cy + dy, r, fill="#000") for s in (-1, 1)
                    for dx, dy, r in ((46, -34, 9), (30, -30, 6), (36, 34, 7)))
    m = doc.mask(K.rect(-5, -5, W + 10, H + 10, fill="#fff") + holes)
    return (K.group(inner, mask=m) + butterfly_shape(34, 34, 0.45) +
            butterfly_shape(146, 224, 0.5))


def moon_stars(doc):
    f = K.f
    cx, cy, r = W * 0.52, H * 0.42, 56
    m = doc.mask(K.rect(-5, -5, W + 10, H + 10, fill="#000") + K.circle(cx, cy, r, fill="#fff") +
                 K.circle(cx + 26, cy - 16, r * 0.86, fill="#000"))
    out = [K.rect(0, 0, W, H, fill=WHITE, mask=m)]
    for x, y, rr in ((130, 60, 12), (140, 150, 8), (40, 200, 14), (120, 220, 9), (30, 60, 7),
                     (88, 250, 6)):
        out.append(_fill(K.star(x, y, 5, rr, rr * 0.45, -90, 0.2)))
    return "".join(out)


def sun_rays(doc):
    f = K.f
    cx, cy = W / 2, H + 10
    out = [K.circle(cx, cy, 46, fill=WHITE)]
    for i in range(11):
        a = math.radians(180 + 8 + i * (164 / 10))
        a0, a1 = a - 0.06, a + 0.06
        out.append(_fill(K.poly([(cx + 60 * math.cos(a0), cy + 60 * math.sin(a0)),
                                 (cx + 300 * math.cos(a - 0.1), cy + 300 * math.sin(a - 0.1)),
                                 (cx + 300 * math.cos(a + 0.1), cy + 300 * math.sin(a + 0.1)),
                                 (cx + 60 * math.cos(a1), cy + 60 * math.sin(a1))])))
    return "".join(out)


def vine(doc):
    pts = [(W * 0.5 + 34 * math.sin(y / 40), y) for y in range(-10, H + 20, 12)]
    out = [_line(K.smooth_open(pts), 5)]
    for i, y in enumerate(range(14, H, 36)):
        x = W * 0.5 + 34 * math.sin(y / 40)
        side = 1 if i % 2 else -1
        out.append(_fill(K.leaf(x, y, 42, 20, (-20 if side > 0 else 200) + side * 10)))
        out.append(K.circle(x - side * 18, y + 16, 4, fill=WHITE))
    return "".join(out)


def bow_shape(cx, cy, s):
    f = K.f
    out = []
    for side in (-1, 1):
        out.append(_fill(f"M{f(cx)},{f(cy)} C{f(cx + side * 12 * s)},{f(cy - 26 * s)} "
                         f"{f(cx + side * 44 * s)},{f(cy - 26 * s)} {f(cx + side * 40 * s)},"
                         f"{f(cy)} C{f(cx + side * 44 * s)},{f(cy + 26 * s)} "
                         f"{f(cx + side * 12 * s)},{f(cy + 26 * s)} {f(cx)},{f(cy)} Z"))
        out.append(_fill(f"M{f(cx + side * 3 * s)},{f(cy + 4 * s)} L{f(cx + side * 22 * s)},"
                         f"{f(cy + 40 * s)} L{f(cx + side * 12 * s)},{f(cy + 38 * s)} "
                         f"L{f(cx + side * 10 * s)},{f(cy + 46 * s)} L{f(cx - side * 4 * s)},"
                         f"{f(cy + 6 * s)} Z"))
    out.append(K.ellipse(cx, cy, 8 * s, 10 * s, fill=WHITE))
    return "".join(out)


def bows(doc):
    inner = "".join(bow_shape(x, y, s) for x, y, s in ((56, 50, 1.0), (124, 130, 1.15),
                                                       (52, 204, 0.9)))
    holes = "".join(K.circle(x + d * s, y, 5 * s, fill="#000") for x, y, s in
                    ((56, 50, 1.0), (124, 130, 1.15), (52, 204, 0.9)) for d in (-24, 24))
    m = doc.mask(K.rect(-5, -5, W + 10, H + 10, fill="#fff") + holes)
    return K.group(inner, mask=m)


def sprinkles(doc):
    rng = K.Rng(13)
    pts = K.scatter(rng, W, H, 46, 24, -4)
    out = []
    for x, y in pts:
        a = rng.uniform(0, math.pi)
        l = rng.uniform(7, 11)
        out.append(_line(f"M{K.f(x - l * math.cos(a))},{K.f(y - l * math.sin(a))} "
                         f"L{K.f(x + l * math.cos(a))},{K.f(y + l * math.sin(a))}", 6.5))
    return "".join(out)


def swirls(doc):
    out = []
    for cx, cy, r, turn in ((54, 52, 38, 1), (126, 134, 44, -1), (50, 214, 34, 1)):
        pts = []
        for i in range(60):
            t = i / 59
            a = turn * t * math.pi * 3.2
            rr = r * (1 - t * 0.85)
            pts.append((cx + rr * math.cos(a), cy + rr * math.sin(a)))
        out.append(_line(K.smooth_open(pts), 7))
    return "".join(out)


def halftone(doc):
    out = []
    for row in range(14):
        for col in range(8):
            x = 8 + col * 24 + (12 if row % 2 else 0)
            y = 8 + row * 19
            r = 10.5 * (1 - y / H) ** 1.1
            if r > 1.2 and x < W + 8:
                out.append(K.circle(x, y, r, fill=WHITE))
    return "".join(out)


def scales(doc):
    f = K.f
    out = []
    r = 22
    for row in range(-1, 14):
        for col in range(-1, 6):
            cx = col * r * 2 + (r if row % 2 else 0)
            cy = row * r * 0.95
            out.append(K.path(f"M{f(cx - r + 2)},{f(cy)} A{r - 2},{r - 2} 0 0 0 {f(cx + r - 2)},"
                              f"{f(cy)}", fill="none", stroke=WHITE, stroke_width=4.5,
                              stroke_linecap="round"))
    return "".join(out)


def plaid(doc):
    out = []
    for x, w in ((22, 14), (44, 4), (96, 22), (130, 4), (160, 12)):
        out.append(K.rect(x - w / 2, -2, w, H + 4, fill=WHITE, opacity=1))
    for y, w in ((24, 14), (48, 4), (112, 22), (150, 4), (196, 14), (226, 4)):
        out.append(K.rect(-2, y - w / 2, W + 4, w, fill=WHITE))
    return "".join(out)


def crown(doc):
    f = K.f
    cx, cy = W / 2, H * 0.5
    out = [_fill(f"M{f(cx - 60)},{f(cy + 30)} L{f(cx - 68)},{f(cy - 34)} L{f(cx - 34)},{f(cy)} "
                 f"L{f(cx)},{f(cy - 52)} L{f(cx + 34)},{f(cy)} L{f(cx + 68)},{f(cy - 34)} "
                 f"L{f(cx + 60)},{f(cy + 30)} Z"),
           K.rect(cx - 62, cy + 38, 124, 16, rx=6, fill=WHITE)]
    for x, y, r in ((cx - 68, cy - 42, 9), (cx, cy - 62, 11), (cx + 68, cy - 42, 9)):
        out.append(K.circle(x, y, r, fill=WHITE))
    holes = "".join(K.circle(x, cy + 14, r, fill="#000") for x, r in
                    ((cx - 32, 7), (cx, 10), (cx + 32, 7)))
    m = doc.mask(K.rect(-5, -5, W + 10, H + 10, fill="#fff") + holes)
    out2 = [K.group(*out, mask=m)]
    for x, y in ((30, 40), (146, 44), (36, 220), (140, 214)):
        out2.append(_fill(K.sparkle(x, y, 14)))
    return "".join(out2)


def note(cx, cy, s, double=False):
    f = K.f
    out = [K.ellipse(cx, cy, 11 * s, 8 * s, fill=WHITE,
                     transform=f"rotate(-20,{f(cx)},{f(cy)})"),
           K.rect(cx + 8 * s, cy - 46 * s, 4.5 * s, 46 * s, fill=WHITE)]
    if double:
        out.append(K.ellipse(cx + 38 * s, cy - 8 * s, 11 * s, 8 * s, fill=WHITE,
                             transform=f"rotate(-20,{f(cx + 38 * s)},{f(cy - 8 * s)})"))
        out.append(K.rect(cx + 46 * s, cy - 54 * s, 4.5 * s, 46 * s, fill=WHITE))
        out.append(_fill(K.poly([(cx + 8 * s, cy - 46 * s), (cx + 50.5 * s, cy - 54 * s),
                                 (cx + 50.5 * s, cy - 42 * s), (cx + 8 * s, cy - 34 * s)])))
    else:
        out.append(_fill(f"M{f(cx + 12.5 * s)},{f(cy - 46 * s)} C{f(cx + 16 * s)},{f(cy - 34 * s)}"
                         f" {f(cx + 34 * s)},{f(cy - 34 * s)} {f(cx + 28 * s)},{f(cy - 14 * s)} "
                         f"C{f(cx + 30 * s)},{f(cy - 28 * s)} {f(cx + 20 * s)},{f(cy - 30 * s)} "
                         f"{f(cx + 12.5 * s)},{f(cy - 32 * s)} Z"))
    return "".join(out)


def music(doc):
    return (note(40, 90, 1.1, True) + note(104, 170, 1.2) + note(44, 236, 0.9) +
            note(130, 60, 0.8) + _fill(K.sparkle(150, 214, 12)))


def paw(cx, cy, s, rot):
    f = K.f
    t = f"rotate({f(rot)},{f(cx)},{f(cy)})"
    out = [K.ellipse(cx, cy + 6 * s, 15 * s, 12 * s, fill=WHITE, transform=t)]
    for dx, dy in ((-16, -12), (-6, -22), (6, -22), (16, -12)):
        out.append(K.ellipse(cx + dx * s, cy + dy * s, 5.5 * s, 7 * s, fill=WHITE, transform=t))
    return "".join(out)


def paws(doc):
    return "".join(paw(x, y, s, r) for x, y, s, r in
                   ((50, 222, 1.3, -15), (118, 168, 1.3, 10), (56, 110, 1.2, -12),
                    (128, 52, 1.2, 14)))


def cherries(doc):
    f = K.f
    out = []
    for cx, cy, s in ((70, 110, 1.2), (120, 210, 0.9), (40, 230, 0.6), (140, 44, 0.6)):
        out.append(_line(f"M{f(cx - 18 * s)},{f(cy)} Q{f(cx - 10 * s)},{f(cy - 40 * s)} "
                         f"{f(cx + 12 * s)},{f(cy - 56 * s)} Q{f(cx + 16 * s)},{f(cy - 30 * s)} "
                         f"{f(cx + 22 * s)},{f(cy + 6 * s)}", 4 * s))
        out.append(_fill(K.leaf(cx + 12 * s, cy - 56 * s, 30 * s, 14 * s, -20)))
        out.append(K.circle(cx - 18 * s, cy + 12 * s, 17 * s, fill=WHITE))
        out.append(K.circle(cx + 22 * s, cy + 18 * s, 17 * s, fill=WHITE))
    return "".join(out)


def v_tip(doc):
    f = K.f
    return (_fill(f"M-2,-2 L{W + 2},-2 L{W + 2},40 L{W / 2},92 L-2,40 Z") +
            _line(f"M-4,62 L{W / 2},114 L{W + 4},62", 6))


DESIGNS = [french, half_moon, polka, big_dots, diagonal, pinstripes, waves, chevron, hearts,
           big_heart, stars, big_star, daisy, little_flowers, blossom_branch, tulips, lace_tip,
           doily, leopard, zebra, dalmatian, tiger, checker, triangles, argyle, honeycomb,
           rainbow, clouds, snowflakes, butterfly, moon_stars, sun_rays, vine, bows, sprinkles,
           swirls, halftone, scales, plaid, crown, music, paws, cherries, v_tip]
assert len(DESIGNS) == 44, len(DESIGNS)


def ornament_svg(fn):
    doc = _doc()
    doc.add(fn(doc))
    return doc.svg()


# --- pattern-brush stamps -----------------------------------------------------------------------
# Each returns (white shapes, shapes cut out of them); cuts keep a stamp to one colour.

S = STAMP


def st_dots(doc):
    return "".join(K.circle(x, y, r, fill=WHITE) for x, y, r in
                   ((40, 40, 13), (16, 22, 8), (62, 20, 7), (64, 58, 9), (18, 60, 7), (40, 70, 5),
                    (40, 10, 5))), ""


def st_heart(doc):
    return K.path(K.heart(S / 2, S / 2 + 2, 66), fill=WHITE), ""


def st_star(doc):
    return K.path(K.star(S / 2, S / 2 + 3, 5, 36, 15, -90, 0.22), fill=WHITE), ""


def st_flower(doc):
    return (K.path(K.flower(S / 2, S / 2, 5, 36, 30, -90, 8), fill=WHITE),
            K.circle(S / 2, S / 2, 8, fill="none", stroke="#000", stroke_width=4))


def st_swirl(doc):
    pts = []
    for i in range(70):
        t = i / 69
        a = t * math.pi * 3.4
        r = 34 * (1 - t * 0.9)
        pts.append((S / 2 + r * math.cos(a), S / 2 + r * math.sin(a)))
    return _line(K.smooth_open(pts), 8), ""


def st_zigzag(doc):
    pts = [(8 + i * 12.8, 28 if i % 2 else 52) for i in range(6)]
    return (_line(K.poly(pts, closed=False), 10) +
            _line(K.poly([(x, y + 18) for x, y in pts], closed=False), 5)), ""


def st_leaf(doc):
    return (K.path(K.leaf(14, 68, 78, 40, -45), fill=WHITE),
            K.path("M18,64 Q40,44 62,20", fill="none", stroke="#000", stroke_width=3.5,
                   stroke_linecap="round"))


STAMPS = [st_dots, st_heart, st_star, st_flower, st_swirl, st_zigzag, st_leaf]


def _stamp_svg(fn):
    doc = K.Doc(STAMP, STAMP)
    body, cuts = fn(doc)
    if cuts:
        m = doc.mask(K.rect(0, 0, STAMP, STAMP, fill="#fff") + cuts)
        doc.add(K.group(body, mask=m))
    else:
        doc.add(body)
    return doc.svg()


def star_svg():
    doc = K.Doc(STAR, STAR)
    c = STAR / 2
    glow = doc.radial([(0, "#ffffff", 0.9), (0.45, "#fff3c4", 0.45), (1, GOLD, 0)])
    gold = doc.radial([(0, "#ffffff"), (0.35, "#fff6d2"), (1, GOLD)], 0.5, 0.5, 0.5)
    doc.add(K.circle(c, c, c - 1, fill=glow))
    doc.add(K.path(K.sparkle(c, c, c - 2, 0.2), fill=gold, stroke=GOLD_DEEP, stroke_width=0.8))
    doc.add(K.path(K.sparkle(c, c, c * 0.55, 0.25, 45), fill="#ffffff", opacity=0.85))
    doc.add(K.circle(c, c, 2.6, fill="#ffffff"))
    return doc.svg()


ORNAMENT = "Sprite/Ornament/Ornament_{}"
ORNAMENT_CLEAR = "Sprite/Ornament/OrnamentClear"
ABSTRACT = "Sprite/Abstract/Abstract_{}"
NAIL_STAR = "Sprite/NailStar"


def items():
    out = [Item(NAIL_STAR, star_svg(), STAR, STAR, family="star")]
    for i, fn in enumerate(DESIGNS):
        out.append(Item(ORNAMENT.format(i), ornament_svg(fn), PX_W, PX_H, family="ornament",
                        notes={"design": fn.__name__}))
    out.append(Item(ORNAMENT_CLEAR, _doc().svg(), PX_W, PX_H, family="ornament"))
    for i, fn in enumerate(STAMPS):
        out.append(Item(ABSTRACT.format(i), _stamp_svg(fn), STAMP, STAMP, family="abstract",
                        notes={"design": fn.__name__}))
    return out


def header_lines():
    return [
        "// Ornament stencils (white on transparent, tinted by the drawing canvas) and stamps.",
        f"inline constexpr int kOrnamentCount = {len(DESIGNS)};  // plus the clear stencil",
        f"inline constexpr int kOrnamentWidthPx = {PX_W};",
        f"inline constexpr int kOrnamentHeightPx = {PX_H};",
        f"inline constexpr int kAbstractCount = {len(STAMPS)};",
        f"inline constexpr int kAbstractSizePx = {STAMP};",
        "",
    ]
