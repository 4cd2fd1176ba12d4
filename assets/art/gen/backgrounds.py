# The five workshop backgrounds behind the hand (salon, bubbles, starry night, garden, beach)
# and the menu's full-screen background. Soft, low-contrast pictures: the hand and the nails are
# the subject, so detail stays at the edges and the middle is calm. Drawn at half resolution of a
# portrait screen (ppu 480: 540 x 960 px is 1.125 x 2 world units, one portrait screen).
#
# Each workshop background has a wing: the picture's surroundings without its focal element (no
# moon, mirror, shelves, sun), which a screen wider than 9:16 shows at both sides of it. One wing
# serves both sides unmirrored, so it joins the picture's right edge with its own left edge and the
# picture's left edge with its own right edge: it keeps the picture's vertical gradient and edge
# vignette, continues what runs across the edges (wallpaper, table, hills, waves) in step on both
# sides, and carries what the picture cuts at its edges (glows, clouds, bubbles, a flower) on past
# them. Its own small motifs keep clear of its edges. Only soft shapes, so it is stored at half the
# picture's resolution.
import base64
import math

import svgkit as K
from palette import CORAL, Item, LEMON, LILAC, MINT, PEACH, PINK, PLUM, ROSE, SKY

W, H = 540, 960          # drawing grid
PX_W, PX_H = 450, 800    # stored size
PPU = 400.0

WING_W = 1140                     # drawing grid: 2.375 world units, with the picture 2.8:1 and more
WING_PX_W, WING_PX_H = 475, 400   # stored size
WING_PPU = 200.0
# The wallpaper's stripes repeat every 60 and its hearts every 120 across; the wing's width keeps
# both in step at its two edges (a whole number of stripes, and a half-period more of hearts, as
# the picture's own 540 has).
assert WING_W % 60 == 0 and (WING_W + W) % 120 == 0


def _bg(doc, stops):
    doc.add(K.rect(0, 0, doc.w, H, fill=doc.linear(stops)))


def _vignette(doc, colour, opacity):
    doc.add(K.rect(0, 0, W, H, fill=doc.radial([(0, colour, 0), (0.7, colour, 0),
                                                 (1, colour, opacity)], 0.5, 0.45, 0.75)))


def _soft(doc, std, *parts, margin=100):
    """The parts blurred as if the picture went on past its edges. The rasteriser blurs only what
    lies on the canvas, so a blurred shape running off an edge would thin out along it and show a
    seam where a wing joins; here the blur runs on a canvas `margin` wider on every side, which the
    picture shows the middle of."""
    w, h = doc.w + 2 * margin, doc.h + 2 * margin
    inner = K.Doc(w, h)
    inner.add(K.group(K.group(*parts, filter=inner.blur(std)), transform=f"translate({margin},{margin})"))
    uri = "data:image/svg+xml;base64," + base64.b64encode(inner.svg().encode()).decode()
    return (f'<image href="{uri}" x="{-margin}" y="{-margin}" width="{w}" height="{h}" '
            f'preserveAspectRatio="none"/>')


def _glow_el(doc, cx, cy, r, colour, opacity):
    return K.circle(cx, cy, r, fill=doc.radial([(0, colour, opacity), (1, colour, 0)]))


def _glow(doc, cx, cy, r, colour, opacity):
    doc.add(_glow_el(doc, cx, cy, r, colour, opacity))


# ---------------------------------------------------------------------------------------------
# Wings


def _wing_doc():
    return K.Doc(WING_W, H, (WING_PX_W, WING_PX_H))


def _spill(doc, *parts):
    """The picture's own drawing, once where the picture stands left of the wing and once where
    it stands right of it: whatever the picture cuts at its edges goes on into the wing."""
    body = "".join(parts)
    doc.add(K.group(body, transform=f"translate({-W},0)"),
            K.group(body, transform=f"translate({WING_W},0)"))


def _vignette_band(doc, colour, opacity, steps=48):
    """The picture's vignette as it is along its left and right edges (it is symmetric across),
    carried across the whole wing: a vertical gradient of the same colour and opacity."""
    stops = []
    for i in range(steps + 1):
        v = i / steps
        t = math.hypot(0.5, v - 0.45) / 0.75       # the radial's distance at an edge column
        a = min(1.0, max(0.0, (t - 0.7) / 0.3)) * opacity
        stops.append((v, colour, a))
    doc.add(K.rect(0, 0, WING_W, H, fill=doc.linear(stops)))


def _hermite_path(points, slope_start, slope_end, reach=40):
    """A smooth open line through `points` (x ascending) that leaves the first point and meets
    the last one at the given slopes (dy/dx), continued `reach` further along those tangents."""
    n = len(points)
    m = [slope_start]
    for i in range(1, n - 1):
        m.append((points[i + 1][1] - points[i - 1][1]) / (points[i + 1][0] - points[i - 1][0]))
    m.append(slope_end)
    x0, y0 = points[0]
    d = f"M{K.f(x0 - reach)},{K.f(y0 - slope_start * reach)} L{K.f(x0)},{K.f(y0)}"
    for i in range(n - 1):
        (xa, ya), (xb, yb) = points[i], points[i + 1]
        h = (xb - xa) / 3
        d += (f" C{K.f(xa + h)},{K.f(ya + m[i] * h)} {K.f(xb - h)},{K.f(yb - m[i + 1] * h)} "
              f"{K.f(xb)},{K.f(yb)}")
    xn, yn = points[-1]
    return d + f" L{K.f(xn + reach)},{K.f(yn + slope_end * reach)}"


def _wave_in_step(x, period, phase=0.0):
    """sin((picture x) / period + phase) at wing x, in step with the picture at both wing edges:
    the picture's right edge continues at the wing's left, its left edge arrives at the wing's
    right, and in between the two blend smoothly (value and slope match at both edges)."""
    t = min(1.0, max(0.0, x / WING_W))
    w = 1 - t * t * (3 - 2 * t)
    return (w * math.sin(_x_right(x) / period + phase) +
            (1 - w) * math.sin(_x_left(x) / period + phase))


def _x_right(x):
    """Picture x of wing x, for the wing right of the picture."""
    return x + W


def _x_left(x):
    """Picture x of wing x, for the wing left of the picture."""
    return x - WING_W


def bottle(cx, base, s, colour, cap="#8a5a8a"):
    """A little nail-polish bottle standing on `base`."""
    f = K.f
    bw, bh = 46 * s, 54 * s
    out = [K.rect(cx - bw / 2, base - bh, bw, bh, rx=14 * s, fill=colour),
           K.rect(cx - bw / 2 + 6 * s, base - bh + 8 * s, 9 * s, bh - 20 * s, rx=4 * s,
                  fill="#ffffff", opacity=0.45),
           K.rect(cx - 9 * s, base - bh - 8 * s, 18 * s, 10 * s, rx=3 * s, fill=cap),
           K.rect(cx - 12 * s, base - bh - 52 * s, 24 * s, 46 * s, rx=8 * s, fill=cap),
           K.rect(cx - 7 * s, base - bh - 48 * s, 5 * s, 36 * s, rx=2.5 * s, fill="#ffffff",
                  opacity=0.35)]
    return "".join(out)


SALON_STOPS = [(0, "#ffe3ee"), (0.62, "#ffd2e3"), (0.63, "#e8cff7"), (1, "#d9bff2")]
SALON_TABLE = H * 0.62


def _salon_wallpaper_wing(doc):
    """The wallpaper's stripes and rows of hearts across the wing, in step with the picture's."""
    off = W  # the picture's x at the wing's left edge, right of the picture (the left agrees)
    doc.add("".join(K.rect(x, 0, 30, SALON_TABLE, fill="#ffffff", opacity=0.35)
                    for x in range(0, WING_W, 60)))
    hearts = []
    for row in range(9):
        for x in range(15 + (60 if row % 2 else 0) - off % 120, WING_W + 30, 120):
            if x > -30:
                hearts.append(K.path(K.heart(x, 40 + row * 64, 16), fill=PINK, opacity=0.18))
    doc.add("".join(hearts))


def _salon_table(doc, x1, curve):
    doc.add(K.rect(0, SALON_TABLE, x1, H * 0.38, fill=doc.linear([(0, "#f1dcfb"), (1, "#d6b8ef")])))
    doc.add(K.rect(0, SALON_TABLE - 6, x1, 14, fill="#ffffff", opacity=0.6))
    doc.add(K.path(curve, fill="none", stroke="#ffffff", stroke_width=3, opacity=0.35))


def salon():
    doc = K.Doc(W, H, (PX_W, PX_H))
    _bg(doc, SALON_STOPS)
    # wallpaper: soft stripes and tiny hearts
    stripes = []
    for i in range(0, W, 60):
        stripes.append(K.rect(i, 0, 30, H * 0.62, fill="#ffffff", opacity=0.35))
    doc.add("".join(stripes))
    hearts = []
    for row in range(9):
        for col in range(5):
            x = 45 + col * 120 + (60 if row % 2 else 0) - 30
            y = 40 + row * 64
            hearts.append(K.path(K.heart(x, y, 16), fill=PINK, opacity=0.18))
    doc.add("".join(hearts))
    # a round mirror with a glow, top centre
    doc.add(K.circle(W / 2, 150, 104, fill="#fff6fa", stroke="#f7b7cf", stroke_width=14))
    doc.add(K.circle(W / 2, 150, 88, fill=doc.linear([(0, "#ffffff"), (1, "#e6f0ff")])))
    doc.add(K.path(f"M{W / 2 - 52},{120} L{W / 2 - 14},{82}", stroke="#ffffff", stroke_width=12,
                   stroke_linecap="round", opacity=0.9))
    doc.add(K.path(f"M{W / 2 - 50},{156} L{W / 2 + 8},{98}", stroke="#ffffff", stroke_width=7,
                   stroke_linecap="round", opacity=0.8))
    for i in range(10):
        a = math.radians(-90 + i * 36)
        doc.add(K.circle(W / 2 + 104 * math.cos(a), 150 + 104 * math.sin(a), 6,
                         fill="#ffffff"))
    # shelves with polish bottles, softly out of focus, at both sides
    blur = doc.blur(2.2)
    shelf = []
    for side in (0, 1):
        x0 = 18 if side == 0 else W - 168
        for k, y in enumerate((360, 520)):
            shelf.append(K.rect(x0, y, 150, 12, rx=6, fill="#f2a9c6"))
            shelf.append(K.rect(x0 + 6, y + 12, 138, 6, rx=3, fill="#d98fb0", opacity=0.6))
            cols = [[PINK, LILAC, MINT], [SKY, CORAL, LEMON]][k if side == 0 else 1 - k]
            for j, c in enumerate(cols):
                shelf.append(bottle(x0 + 30 + j * 46, y, 0.75 + 0.05 * ((j + k) % 2), c,
                                    cap=K.shade(c, 0.35)))
    doc.add(K.group(*shelf, filter=blur))
    # the table top the hand rests on
    _salon_table(doc, W, f"M0,{SALON_TABLE + 70} Q{W / 2},{SALON_TABLE + 40} {W},{SALON_TABLE + 70}")
    # a few sparkles
    for x, y, r in ((70, 250, 12), (470, 70, 10), (440, 300, 8), (90, 640, 9), (460, 760, 11)):
        doc.add(K.path(K.sparkle(x, y, r), fill="#ffffff", opacity=0.85))
    _vignette(doc, "#c98bb7", 0.25)
    return doc.svg()


def salon_wing():
    doc = _wing_doc()
    _bg(doc, SALON_STOPS)
    _salon_wallpaper_wing(doc)
    # The line across the table bows up in the picture (it leaves the right edge falling by 30 over
    # 270 and meets the left edge rising as steeply): in the wing it sags between the two.
    y = SALON_TABLE + 70
    _salon_table(doc, WING_W, f"M0,{K.f(y)} Q{WING_W / 2},{K.f(y + WING_W / 2 * 30 / 270)} {WING_W},{K.f(y)}")
    for x, y, r in ((150, 210, 10), (420, 90, 12), (700, 280, 9), (960, 150, 11), (560, 470, 8),
                    (260, 700, 10), (830, 640, 12), (1010, 800, 9), (420, 860, 11)):
        doc.add(K.path(K.sparkle(x, y, r), fill="#ffffff", opacity=0.85))
    _vignette_band(doc, "#c98bb7", 0.25)
    return doc.svg()


BUBBLES_STOPS = [(0, "#bdeaff"), (0.5, "#d9dcff"), (1, "#f6cdf0")]
BUBBLES_NEAR = ((70, 120, 56), (450, 210, 40), (100, 470, 34), (470, 520, 62), (300, 80, 26),
                (70, 780, 48), (380, 880, 38), (250, 940, 24), (520, 360, 20), (30, 300, 18),
                (200, 700, 20), (500, 700, 16))


def _far_bubbles(doc, rng, n, x0, x1, r0=12, r1=34):
    return _soft(doc, 5, *[K.circle(rng.uniform(x0, x1), rng.uniform(-20, H + 20), rng.uniform(r0, r1),
                                    fill="#ffffff", opacity=0.18) for _ in range(n)])


def _near_bubble(doc, x, y, r):
    g = doc.radial([(0, "#ffffff", 0.0), (0.72, "#ffffff", 0.08), (0.92, "#ffffff", 0.45),
                    (1, "#ffffff", 0.75)])
    return (K.circle(x, y, r, fill=g) +
            K.circle(x, y, r, fill="none", stroke="#b8a6ff", stroke_width=1.5, opacity=0.35) +
            K.path(f"M{K.f(x - r * 0.6)},{K.f(y - r * 0.1)} A{K.f(r * 0.62)},"
                   f"{K.f(r * 0.62)} 0 0 1 {K.f(x - r * 0.1)},{K.f(y - r * 0.6)}",
                   fill="none", stroke="#ffffff", stroke_width=max(2, r * 0.1),
                   stroke_linecap="round", opacity=0.9) +
            K.circle(x + r * 0.42, y + r * 0.4, r * 0.08, fill="#ffffff", opacity=0.8))


def _bubbles_glows(doc):
    return (_glow_el(doc, 120, 160, 260, "#ffffff", 0.55) +
            _glow_el(doc, 440, 780, 260, "#ffe8f6", 0.5))


def bubbles():
    doc = K.Doc(W, H, (PX_W, PX_H))
    _bg(doc, BUBBLES_STOPS)
    doc.add(_bubbles_glows(doc))
    doc.add(_far_bubbles(doc, K.Rng(31), 26, -20, W + 20))
    doc.add("".join(_near_bubble(doc, x, y, r) for x, y, r in BUBBLES_NEAR))
    _vignette(doc, "#8f8fd9", 0.2)
    return doc.svg()


def bubbles_wing():
    doc = _wing_doc()
    _bg(doc, BUBBLES_STOPS)
    _spill(doc, _bubbles_glows(doc), _far_bubbles(doc, K.Rng(31), 26, -20, W + 20))
    doc.add(_far_bubbles(doc, K.Rng(32), 40, 40, WING_W - 40, 10, 30))
    _spill(doc, *[_near_bubble(doc, x, y, r) for x, y, r in BUBBLES_NEAR])
    doc.add("".join(_near_bubble(doc, x, y, r) for x, y, r in (
        (140, 240, 30), (330, 520, 22), (520, 150, 18), (610, 760, 34), (800, 330, 26),
        (980, 600, 20), (900, 110, 16), (200, 880, 18), (430, 330, 12), (1060, 420, 14),
        (740, 560, 12), (1000, 900, 28))))
    _vignette_band(doc, "#8f8fd9", 0.2)
    return doc.svg()


STARRY_STOPS = [(0, "#2b2a6b"), (0.55, "#5a3f98"), (1, "#a56fc0")]
STARRY_CLOUDS = ((60, 840, 2.2, "#c9a4e6"), (300, 880, 2.8, "#d9b6ee"), (520, 830, 2.0, "#c9a4e6"),
                 (180, 930, 2.6, "#e6c9f5"), (440, 940, 2.4, "#e6c9f5"))


def _star_dots(rng, n, x0, x1, scale=1.0):
    out = []
    for i in range(n):
        x, y = rng.uniform(x0, x1), rng.uniform(0, H * 0.8)
        out.append(K.circle(x, y, rng.uniform(0.8, 2.2) * scale, fill="#ffffff",
                            opacity=rng.uniform(0.4, 0.9)))
    return "".join(out)


def _cloud_bank(doc, clouds):
    return _soft(doc, 3, *[_cloud(x, y, s, c) for x, y, s, c in clouds])


def starry():
    doc = K.Doc(W, H, (PX_W, PX_H))
    _bg(doc, STARRY_STOPS)
    _glow(doc, 400, 150, 190, "#fff1c0", 0.2)
    doc.add(_star_dots(K.Rng(41), 90, 0, W))
    for x, y, r in ((80, 90, 14), (200, 220, 9), (470, 330, 12), (60, 420, 10), (300, 60, 8),
                    (500, 560, 9), (150, 600, 7), (260, 380, 6)):
        doc.add(K.path(K.sparkle(x, y, r, 0.2), fill="#fff6c8"))
    # crescent moon with a sleepy face
    m = doc.mask(K.rect(0, 0, W, H, fill="#000") + K.circle(400, 150, 70, fill="#fff") +
                 K.circle(436, 126, 62, fill="#000"))
    doc.add(K.rect(0, 0, W, H, fill=doc.linear([(0, "#fff7c9"), (1, "#ffd86b")]), mask=m))
    doc.add(K.path("M352,170 Q360,178 368,170", fill="none", stroke="#c9913a", stroke_width=3,
                   stroke_linecap="round"))
    doc.add(K.ellipse(372, 186, 7, 4, fill="#ff9eb5", opacity=0.6))
    # soft clouds at the bottom
    doc.add(_cloud_bank(doc, STARRY_CLOUDS))
    return doc.svg()


def starry_wing():
    doc = _wing_doc()
    _bg(doc, STARRY_STOPS)
    # the moon's glow reaches past the picture's right edge
    _spill(doc, _glow_el(doc, 400, 150, 190, "#fff1c0", 0.2))
    # at half resolution the smallest stars would fade to nothing: a little larger here
    _spill(doc, _star_dots(K.Rng(41), 90, 0, W))
    doc.add(_star_dots(K.Rng(42), 170, 4, WING_W - 4, 1.35))
    for x, y, r in ((90, 160, 10), (300, 60, 8), (250, 420, 12), (470, 250, 9), (610, 520, 7),
                    (700, 110, 13), (840, 380, 8), (1000, 230, 10), (1050, 560, 8), (400, 640, 9),
                    (880, 660, 7), (130, 620, 8)):
        doc.add(K.path(K.sparkle(x, y, r, 0.2), fill="#fff6c8"))
    _spill(doc, _cloud_bank(doc, STARRY_CLOUDS))
    doc.add(_cloud_bank(doc, ((170, 900, 2.6, "#d9b6ee"), (330, 850, 2.2, "#c9a4e6"),
                              (470, 930, 2.8, "#e6c9f5"), (640, 860, 2.4, "#d9b6ee"),
                              (800, 920, 2.6, "#e6c9f5"), (960, 850, 2.2, "#c9a4e6"),
                              (1040, 940, 1.8, "#e6c9f5"))))
    return doc.svg()


def _cloud(cx, cy, s, col, op=1.0):
    f = K.f
    return K.path(f"M{f(cx - 40 * s)},{f(cy + 14 * s)} A{f(14 * s)},{f(14 * s)} 0 0 1 "
                  f"{f(cx - 26 * s)},{f(cy - 8 * s)} A{f(20 * s)},{f(20 * s)} 0 0 1 "
                  f"{f(cx + 8 * s)},{f(cy - 18 * s)} A{f(17 * s)},{f(17 * s)} 0 0 1 "
                  f"{f(cx + 34 * s)},{f(cy - 2 * s)} A{f(13 * s)},{f(13 * s)} 0 0 1 "
                  f"{f(cx + 40 * s)},{f(cy + 14 * s)} Z", fill=col, opacity=op)


GARDEN_STOPS = [(0, "#bfe6ff"), (0.45, "#e3f4ff"), (0.46, "#d7f3e4"), (1, "#a8e3bf")]
GARDEN_NEAR = ((40, 880, 1.3, PINK), (120, 930, 1.0, "#ffffff"), (470, 900, 1.4, LILAC),
               (530, 800, 0.9, LEMON), (20, 760, 0.8, "#ffffff"), (400, 960, 1.0, PINK))
# The two hills at the picture's left and right edges: height and slope (dy/dx), from the curves
# drawn in garden(); the wing's hills start and end on them.
GARDEN_HILLS = (((H * 0.5, (H * 0.40 - H * 0.5) / (W * 0.3)),      # far hill, left edge
                 (H * 0.46, (H * 0.46 - H * 0.58) / (W * 0.1))),   # right edge (rising into a crest)
                ((H * 0.58, (H * 0.50 - H * 0.58) / (W * 0.45)),   # near hill, left edge
                 (H * 0.57, (H * 0.57 - H * 0.50) / (W * 0.55))))  # right edge


def _hills(doc, far, near, x1):
    """The two hills as open lines (path data reaching past x 0 and x1), filled to the bottom."""
    def fill(line):
        return line + f" L{K.f(x1 + 40)},{H} L-40,{H} Z"
    return _soft(doc, 2.5, K.path(fill(far), fill="#bfeccd"), K.path(fill(near), fill="#a6e2b8"))


def _far_flowers(doc, rng, n, x0, x1):
    far = []
    for i in range(n):
        x = rng.uniform(x0, x1)
        y = rng.uniform(H * 0.52, H * 0.7)
        far.append(K.circle(x, y, rng.uniform(3, 6), fill=rng.choice([PINK, "#ffffff", LEMON,
                                                                     LILAC]), opacity=0.8))
    return _soft(doc, 1.2, *far)


def _near_flower(x, y, s, c):
    return (K.path(f"M{x},{y} L{x + 2},{H + 10}", stroke="#5cbf7d", stroke_width=6 * s) +
            K.path(K.leaf(x, y + 40 * s, 40 * s, 16 * s, -40), fill="#6fcf8a") +
            K.path(K.flower(x, y, 6, 30 * s, 22 * s, -90, 6 * s), fill=c,
                   stroke=K.shade(c, 0.15) if c != "#ffffff" else "#f2c6d8", stroke_width=2) +
            K.circle(x, y, 9 * s, fill=LEMON if c != LEMON else PEACH))


def garden():
    doc = K.Doc(W, H, (PX_W, PX_H))
    _bg(doc, GARDEN_STOPS)
    _glow(doc, 90, 90, 200, "#fff7c4", 0.8)
    doc.add(K.circle(90, 90, 46, fill="#fff1a6"))
    for x, y, s in ((330, 120, 1.6), (470, 60, 1.0), (200, 260, 1.2)):
        doc.add(_cloud(x, y, s, "#ffffff", 0.9))
    # The hills go on a little past the edges along their tangents, so their blur does not thin
    # them at the edges (where the wings join).
    (fl, fr), (nl, nr) = GARDEN_HILLS
    far = (f"M-40,{K.f(fl[0] - 40 * fl[1])} L0,{H * 0.5} Q{W * 0.3},{H * 0.40} {W * 0.6},{H * 0.49} "
           f"T{W},{H * 0.46} L{W + 40},{K.f(fr[0] + 40 * fr[1])}")
    near = (f"M-40,{K.f(nl[0] - 40 * nl[1])} L0,{H * 0.58} Q{W * 0.45},{H * 0.50} {W},{H * 0.57} "
            f"L{W + 40},{K.f(nr[0] + 40 * nr[1])}")
    doc.add(_hills(doc, far, near, W))
    # far flowers: dots of colour along the hills
    doc.add(_far_flowers(doc, K.Rng(51), 60, 0, W))
    # near flowers at the bottom corners
    doc.add("".join(_near_flower(*fl_) for fl_ in GARDEN_NEAR))
    for x, y in ((380, 520, ), (160, 420)):
        doc.add(_butterfly_small(x, y))
    return doc.svg()


def garden_wing():
    doc = _wing_doc()
    _bg(doc, GARDEN_STOPS)
    _spill(doc, _glow_el(doc, 90, 90, 200, "#fff7c4", 0.8))  # the sun's glow, past the left edge
    for x, y, s in ((250, 150, 1.3), (560, 70, 1.0), (860, 210, 1.5), (1060, 100, 0.9)):
        doc.add(_cloud(x, y, s, "#ffffff", 0.9))
    # From the picture's right edge (the far hill rising into a crest) to its left edge.
    (fl, fr), (nl, nr) = GARDEN_HILLS
    far = _hermite_path([(0, fr[0]), (90, 400), (300, 410), (540, 465), (800, 425), (1010, 502),
                         (WING_W, fl[0])], fr[1], fl[1])
    near = _hermite_path([(0, nr[0]), (220, 572), (480, 548), (760, 522), (1000, 566),
                          (WING_W, nl[0])], nr[1], nl[1])
    doc.add(_hills(doc, far, near, WING_W))
    _spill(doc, _far_flowers(doc, K.Rng(51), 60, 0, W))
    doc.add(_far_flowers(doc, K.Rng(52), 125, 0, WING_W))
    _spill(doc, *[_near_flower(*fl_) for fl_ in GARDEN_NEAR])
    doc.add("".join(_near_flower(*fl_) for fl_ in (
        (150, 900, 1.2, LILAC), (300, 830, 0.9, "#ffffff"), (430, 950, 1.3, PINK),
        (620, 870, 1.0, LEMON), (790, 930, 1.2, "#ffffff"), (910, 810, 0.8, PINK),
        (1040, 910, 1.1, LILAC))))
    for x, y in ((350, 470), (860, 380)):
        doc.add(_butterfly_small(x, y))
    return doc.svg()


def _butterfly_small(x, y):
    f = K.f
    return (K.ellipse(x - 10, y - 6, 11, 8, fill=ROSE, transform=f"rotate(-25,{x - 10},{y - 6})") +
            K.ellipse(x + 10, y - 6, 11, 8, fill=ROSE, transform=f"rotate(25,{x + 10},{y - 6})") +
            K.ellipse(x - 8, y + 6, 7, 6, fill=LILAC) + K.ellipse(x + 8, y + 6, 7, 6, fill=LILAC) +
            K.ellipse(x, y, 2.5, 10, fill=PLUM))


BEACH_STOPS = [(0, "#9fdcff"), (0.4, "#d8f1ff"), (0.41, "#63c9e6"), (0.56, "#9ee3ef"),
               (0.57, "#fde9c4"), (1, "#f6d6a3")]


def _sea(doc, wave, x1):
    """Little waves and the foam where the sea meets the sand, from x -10 to x1 + 20; wave(x,
    period, phase) is the sine they follow."""
    xs = range(-10, x1 + 20, 10)
    waves = []
    for k in range(5):
        y = H * 0.43 + k * 22
        pts = [(x, y + 4 * wave(x, 26, k)) for x in xs]
        waves.append(K.path(K.smooth_open(pts), fill="none", stroke="#ffffff", stroke_width=2.5,
                            opacity=0.45 - k * 0.05))
    doc.add("".join(waves))
    foam = [(x, H * 0.565 + 8 * wave(x, 34, 0)) for x in xs]
    doc.add(_soft(doc, 1.5, K.path(K.smooth_open(foam) + f" L{x1 + 20},{H * 0.585} L-10,{H * 0.585} Z",
                                   fill="#ffffff", opacity=0.85)))


def _sand(rng, n, x1, scale=1.0):
    return "".join(K.circle(rng.uniform(0, x1), rng.uniform(H * 0.62, H), rng.uniform(1, 2.5) * scale,
                            fill="#e2b879", opacity=0.6) for _ in range(n))


def _starfish(x, y, s=1.0):
    return (K.path(K.star(x, y, 5, 40 * s, 18 * s, -80, 0.5), fill="#ffa07a", stroke="#e07a55",
                   stroke_width=3) +
            "".join(K.circle(x + 18 * s * math.cos(math.radians(-80 + i * 72)),
                             y + 18 * s * math.sin(math.radians(-80 + i * 72)), 3 * s,
                             fill="#fff1e0") for i in range(5)))


def beach():
    doc = K.Doc(W, H, (PX_W, PX_H))
    _bg(doc, BEACH_STOPS)
    _glow(doc, 420, 110, 220, "#fff3b8", 0.7)
    doc.add(K.circle(420, 110, 52, fill="#ffe27a"))
    for x, y, s in ((120, 100, 1.4), (300, 220, 1.0)):
        doc.add(_cloud(x, y, s, "#ffffff", 0.95))
    # sea sparkles and little waves, foam where the sea meets the sand
    _sea(doc, lambda x, period, phase: math.sin(x / period + phase), W)
    # sand speckles, shells and a starfish
    doc.add(_sand(K.Rng(61), 70, W))
    doc.add(_starfish(80, 860))
    doc.add(_shell(460, 880, 1.2, "#ffc6d9"))
    doc.add(_shell(400, 940, 0.8, "#fff0c2"))
    doc.add(_shell(30, 650, 0.7, "#ffd6e6"))
    return doc.svg()


def beach_wing():
    doc = _wing_doc()
    _bg(doc, BEACH_STOPS)
    _spill(doc, _glow_el(doc, 420, 110, 220, "#fff3b8", 0.7))  # the sun's glow, past the right edge
    for x, y, s in ((210, 150, 1.2), (560, 80, 1.0), (850, 190, 1.3), (1050, 110, 0.9)):
        doc.add(_cloud(x, y, s, "#ffffff", 0.95))
    _sea(doc, _wave_in_step, WING_W)
    _spill(doc, _sand(K.Rng(61), 70, W))
    doc.add(_sand(K.Rng(62), 150, WING_W, 1.3))
    doc.add(_starfish(700, 880, 0.8))
    doc.add(_shell(250, 820, 1.0, "#ffd6e6"))
    doc.add(_shell(960, 900, 1.2, "#ffc6d9"))
    doc.add(_shell(520, 950, 0.8, "#fff0c2"))
    doc.add(_shell(1060, 700, 0.7, "#fff0c2"))
    doc.add(_shell(140, 680, 0.6, "#ffc6d9"))
    return doc.svg()


def _shell(x, y, s, col):
    f = K.f
    out = [K.path(f"M{f(x - 28 * s)},{f(y + 6 * s)} Q{f(x - 30 * s)},{f(y - 30 * s)} "
                  f"{f(x)},{f(y - 32 * s)} Q{f(x + 30 * s)},{f(y - 30 * s)} {f(x + 28 * s)},"
                  f"{f(y + 6 * s)} Q{f(x)},{f(y + 18 * s)} {f(x - 28 * s)},{f(y + 6 * s)} Z",
                  fill=col, stroke=K.shade(col, 0.3), stroke_width=2.5)]
    for k in range(-2, 3):
        out.append(K.path(f"M{f(x)},{f(y + 10 * s)} L{f(x + k * 11 * s)},{f(y - 26 * s)}",
                          stroke=K.shade(col, 0.25), stroke_width=2, opacity=0.7))
    return "".join(out)


def menu_bg():
    doc = K.Doc(W, H, (PX_W, PX_H))
    _bg(doc, [(0, "#ffd6ea"), (0.5, "#f3d4ff"), (1, "#d8c8ff")])
    _glow(doc, W / 2, 260, 330, "#ffffff", 0.75)
    # big soft bokeh circles
    soft = doc.blur(6)
    dots = []
    for x, y, r, c in ((40, 80, 60, "#ffffff"), (500, 180, 80, "#ffc2e0"), (30, 560, 70, "#e6d4ff"),
                       (520, 700, 60, "#ffffff"), (260, 900, 90, "#ffd0ea"), (420, 420, 40, "#ffffff"),
                       (120, 340, 30, "#ffe3f1")):
        dots.append(K.circle(x, y, r, fill=c, opacity=0.45))
    doc.add(K.group(*dots, filter=soft))
    # a faint scatter of hearts and stars
    rng = K.Rng(71)
    pts = K.scatter(rng, W, H, 40, 80, 10)
    shapes = []
    for i, (x, y) in enumerate(pts):
        if i % 2:
            shapes.append(K.path(K.heart(x, y, rng.uniform(14, 26)), fill="#ffffff", opacity=0.45,
                                 transform=f"rotate({K.f(rng.uniform(-25, 25))},{K.f(x)},{K.f(y)})"))
        else:
            shapes.append(K.path(K.star(x, y, 5, rng.uniform(7, 12), 4, -90, 0.3), fill="#ffffff",
                                 opacity=0.5))
    doc.add("".join(shapes))
    for x, y, r in ((90, 200, 14), (450, 90, 12), (480, 520, 10), (70, 720, 12), (300, 40, 8)):
        doc.add(K.path(K.sparkle(x, y, r), fill="#ffffff"))
    return doc.svg()


BACKGROUNDS = [("salon", salon, salon_wing), ("bubbles", bubbles, bubbles_wing),
               ("starry night", starry, starry_wing), ("garden", garden, garden_wing),
               ("beach", beach, beach_wing)]
BACKGROUND = "Sprite/Background/Background_{}"
BACKGROUND_WING = "Sprite/Background/BackgroundWing_{}"
MENU_BACKGROUND = "Sprite/Menu/Background"


def items():
    out = []
    for i, (name, picture, wing) in enumerate(BACKGROUNDS):
        out.append(Item(BACKGROUND.format(i), picture(), PX_W, PX_H, ppu=PPU, family="background",
                        notes={"design": name}))
        out.append(Item(BACKGROUND_WING.format(i), wing(), WING_PX_W, WING_PX_H, ppu=WING_PPU,
                        family="background", notes={"design": name + " wing"}))
    out.append(Item(MENU_BACKGROUND, menu_bg(), PX_W, PX_H, ppu=PPU, family="background"))
    return out


def header_lines():
    names = ", ".join(n for n, _, _ in BACKGROUNDS)
    count = len(BACKGROUNDS)
    return [
        f"// Workshop backgrounds ({names}) and the menu background: {PX_W} x {PX_H} px at",
        f"// ppu {PPU:g}, i.e. {PX_W / PPU:g} x {PX_H / PPU:g} world units, pivot at the centre.",
        f"inline constexpr int kBackgroundCount = {count};",
        "inline constexpr const char* kBackgroundSprite[kBackgroundCount] = {"
        + ", ".join(f'"{BACKGROUND.format(i)}"' for i in range(count)) + "};",
        f'inline constexpr const char* kMenuBackgroundSprite = "{MENU_BACKGROUND}";',
        f"inline constexpr float kBackgroundPpu = {PPU:g}.0f;",
        f"inline constexpr float kBackgroundWidth = {PX_W / PPU:g}f;",
        f"inline constexpr float kBackgroundHeight = {PX_H / PPU:g}.0f;",
        f"// Each background's wing, for either side of it on screens wider than 9:16: {WING_PX_W} x",
        f"// {WING_PX_H} px at ppu {WING_PPU:g}, as high as the background and {WING_PX_W / WING_PPU:g} units wide (the",
        "// background with a wing at each side fills 2.8:1 and more). Its left edge joins the",
        "// background's right edge and its right edge the background's left edge, unmirrored.",
        "inline constexpr const char* kBackgroundWingSprite[kBackgroundCount] = {"
        + ", ".join(f'"{BACKGROUND_WING.format(i)}"' for i in range(count)) + "};",
        f"inline constexpr float kBackgroundWingWidth = {WING_PX_W / WING_PPU:g}f;",
        "",
    ]
