# The five workshop backgrounds behind the hand (salon, bubbles, starry night, garden, beach)
# and the menu's full-screen background. Soft, low-contrast pictures: the hand and the nails are
# the subject, so detail stays at the edges and the middle is calm. Drawn at half resolution of a
# portrait screen (ppu 480: 540 x 960 px is 1.125 x 2 world units, one portrait screen).
import math

import svgkit as K
from palette import CORAL, Item, LEMON, LILAC, MINT, PEACH, PINK, PLUM, ROSE, SKY

W, H = 540, 960          # drawing grid
PX_W, PX_H = 450, 800    # stored size
PPU = 400.0


def _bg(doc, stops):
    doc.add(K.rect(0, 0, W, H, fill=doc.linear(stops)))


def _vignette(doc, colour, opacity):
    doc.add(K.rect(0, 0, W, H, fill=doc.radial([(0, colour, 0), (0.7, colour, 0),
                                                 (1, colour, opacity)], 0.5, 0.45, 0.75)))


def _glow(doc, cx, cy, r, colour, opacity):
    doc.add(K.circle(cx, cy, r, fill=doc.radial([(0, colour, opacity), (1, colour, 0)])))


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


def salon():
    doc = K.Doc(W, H, (PX_W, PX_H))
    _bg(doc, [(0, "#ffe3ee"), (0.62, "#ffd2e3"), (0.63, "#e8cff7"), (1, "#d9bff2")])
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
    doc.add(K.rect(0, H * 0.62, W, H * 0.38, fill=doc.linear([(0, "#f1dcfb"), (1, "#d6b8ef")])))
    doc.add(K.rect(0, H * 0.62 - 6, W, 14, fill="#ffffff", opacity=0.6))
    doc.add(K.path(f"M0,{H * 0.62 + 70} Q{W / 2},{H * 0.62 + 40} {W},{H * 0.62 + 70}",
                   fill="none", stroke="#ffffff", stroke_width=3, opacity=0.35))
    # a few sparkles
    for x, y, r in ((70, 250, 12), (470, 70, 10), (440, 300, 8), (90, 640, 9), (460, 760, 11)):
        doc.add(K.path(K.sparkle(x, y, r), fill="#ffffff", opacity=0.85))
    _vignette(doc, "#c98bb7", 0.25)
    return doc.svg()




def bubbles():
    doc = K.Doc(W, H, (PX_W, PX_H))
    _bg(doc, [(0, "#bdeaff"), (0.5, "#d9dcff"), (1, "#f6cdf0")])
    _glow(doc, 120, 160, 260, "#ffffff", 0.55)
    _glow(doc, 440, 780, 260, "#ffe8f6", 0.5)
    rng = K.Rng(31)
    far = doc.blur(5)
    b_far, b_near = [], []
    for i in range(26):
        x, y = rng.uniform(-20, W + 20), rng.uniform(-20, H + 20)
        r = rng.uniform(12, 34)
        b_far.append(K.circle(x, y, r, fill="#ffffff", opacity=0.18))
    doc.add(K.group(*b_far, filter=far))
    for x, y, r in ((70, 120, 56), (450, 210, 40), (100, 470, 34), (470, 520, 62),
                    (300, 80, 26), (70, 780, 48), (380, 880, 38), (250, 940, 24),
                    (520, 360, 20), (30, 300, 18), (200, 700, 20), (500, 700, 16)):
        g = doc.radial([(0, "#ffffff", 0.0), (0.72, "#ffffff", 0.08), (0.92, "#ffffff", 0.45),
                        (1, "#ffffff", 0.75)])
        b_near.append(K.circle(x, y, r, fill=g))
        b_near.append(K.circle(x, y, r, fill="none", stroke="#b8a6ff", stroke_width=1.5,
                               opacity=0.35))
        b_near.append(K.path(f"M{K.f(x - r * 0.6)},{K.f(y - r * 0.1)} A{K.f(r * 0.62)},"
                             f"{K.f(r * 0.62)} 0 0 1 {K.f(x - r * 0.1)},{K.f(y - r * 0.6)}",
                             fill="none", stroke="#ffffff", stroke_width=max(2, r * 0.1),
                             stroke_linecap="round", opacity=0.9))
        b_near.append(K.circle(x + r * 0.42, y + r * 0.4, r * 0.08, fill="#ffffff", opacity=0.8))
    doc.add("".join(b_near))
    _vignette(doc, "#8f8fd9", 0.2)
    return doc.svg()


def starry():
    doc = K.Doc(W, H, (PX_W, PX_H))
    _bg(doc, [(0, "#2b2a6b"), (0.55, "#5a3f98"), (1, "#a56fc0")])
    _glow(doc, 400, 150, 190, "#fff1c0", 0.2)
    rng = K.Rng(41)
    dots = []
    for i in range(90):
        x, y = rng.uniform(0, W), rng.uniform(0, H * 0.8)
        dots.append(K.circle(x, y, rng.uniform(0.8, 2.2), fill="#ffffff",
                             opacity=rng.uniform(0.4, 0.9)))
    doc.add("".join(dots))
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
    soft = doc.blur(3)
    clouds = []
    for x, y, s, c in ((60, 840, 2.2, "#c9a4e6"), (300, 880, 2.8, "#d9b6ee"),
                       (520, 830, 2.0, "#c9a4e6"), (180, 930, 2.6, "#e6c9f5"),
                       (440, 940, 2.4, "#e6c9f5")):
        clouds.append(_cloud(x, y, s, c))
    doc.add(K.group(*clouds, filter=soft))
    return doc.svg()


def _cloud(cx, cy, s, col, op=1.0):
    f = K.f
    return K.path(f"M{f(cx - 40 * s)},{f(cy + 14 * s)} A{f(14 * s)},{f(14 * s)} 0 0 1 "
                  f"{f(cx - 26 * s)},{f(cy - 8 * s)} A{f(20 * s)},{f(20 * s)} 0 0 1 "
                  f"{f(cx + 8 * s)},{f(cy - 18 * s)} A{f(17 * s)},{f(17 * s)} 0 0 1 "
                  f"{f(cx + 34 * s)},{f(cy - 2 * s)} A{f(13 * s)},{f(13 * s)} 0 0 1 "
                  f"{f(cx + 40 * s)},{f(cy + 14 * s)} Z", fill=col, opacity=op)


def garden():
    doc = K.Doc(W, H, (PX_W, PX_H))
    _bg(doc, [(0, "#bfe6ff"), (0.45, "#e3f4ff"), (0.46, "#d7f3e4"), (1, "#a8e3bf")])
    _glow(doc, 90, 90, 200, "#fff7c4", 0.8)
    doc.add(K.circle(90, 90, 46, fill="#fff1a6"))
    for x, y, s in ((330, 120, 1.6), (470, 60, 1.0), (200, 260, 1.2)):
        doc.add(_cloud(x, y, s, "#ffffff", 0.9))
    soft = doc.blur(2.5)
    hills = [K.path(f"M0,{H * 0.5} Q{W * 0.3},{H * 0.40} {W * 0.6},{H * 0.49} T{W},{H * 0.46} "
                    f"L{W},{H} L0,{H} Z", fill="#bfeccd"),
             K.path(f"M0,{H * 0.58} Q{W * 0.45},{H * 0.50} {W},{H * 0.57} L{W},{H} L0,{H} Z",
                    fill="#a6e2b8")]
    doc.add(K.group(*hills, filter=soft))
    # far flowers: dots of colour along the hills
    rng = K.Rng(51)
    far = []
    for i in range(60):
        x = rng.uniform(0, W)
        y = rng.uniform(H * 0.52, H * 0.7)
        far.append(K.circle(x, y, rng.uniform(3, 6), fill=rng.choice([PINK, "#ffffff", LEMON,
                                                                     LILAC]), opacity=0.8))
    doc.add(K.group(*far, filter=doc.blur(1.2)))
    # near flowers at the bottom corners
    near = []
    for x, y, s, c in ((40, 880, 1.3, PINK), (120, 930, 1.0, "#ffffff"), (470, 900, 1.4, LILAC),
                       (530, 800, 0.9, LEMON), (20, 760, 0.8, "#ffffff"), (400, 960, 1.0, PINK)):
        near.append(K.path(f"M{x},{y} L{x + 2},{H + 10}", stroke="#5cbf7d", stroke_width=6 * s))
        near.append(K.path(K.leaf(x, y + 40 * s, 40 * s, 16 * s, -40), fill="#6fcf8a"))
        near.append(K.path(K.flower(x, y, 6, 30 * s, 22 * s, -90, 6 * s), fill=c,
                           stroke=K.shade(c, 0.15) if c != "#ffffff" else "#f2c6d8",
                           stroke_width=2))
        near.append(K.circle(x, y, 9 * s, fill=LEMON if c != LEMON else PEACH))
    doc.add("".join(near))
    for x, y in ((380, 520, ), (160, 420)):
        doc.add(_butterfly_small(x, y))
    return doc.svg()


def _butterfly_small(x, y):
    f = K.f
    return (K.ellipse(x - 10, y - 6, 11, 8, fill=ROSE, transform=f"rotate(-25,{x - 10},{y - 6})") +
            K.ellipse(x + 10, y - 6, 11, 8, fill=ROSE, transform=f"rotate(25,{x + 10},{y - 6})") +
            K.ellipse(x - 8, y + 6, 7, 6, fill=LILAC) + K.ellipse(x + 8, y + 6, 7, 6, fill=LILAC) +
            K.ellipse(x, y, 2.5, 10, fill=PLUM))


def beach():
    doc = K.Doc(W, H, (PX_W, PX_H))
    _bg(doc, [(0, "#9fdcff"), (0.4, "#d8f1ff"), (0.41, "#63c9e6"), (0.56, "#9ee3ef"),
              (0.57, "#fde9c4"), (1, "#f6d6a3")])
    _glow(doc, 420, 110, 220, "#fff3b8", 0.7)
    doc.add(K.circle(420, 110, 52, fill="#ffe27a"))
    for x, y, s in ((120, 100, 1.4), (300, 220, 1.0)):
        doc.add(_cloud(x, y, s, "#ffffff", 0.95))
    # sea sparkles and little waves
    waves = []
    for k in range(5):
        y = H * 0.43 + k * 22
        pts = [(x, y + 4 * math.sin(x / 26 + k)) for x in range(-10, W + 20, 10)]
        waves.append(K.path(K.smooth_open(pts), fill="none", stroke="#ffffff", stroke_width=2.5,
                            opacity=0.45 - k * 0.05))
    doc.add("".join(waves))
    # foam where the sea meets the sand
    foam = [(x, H * 0.565 + 8 * math.sin(x / 34)) for x in range(-10, W + 20, 10)]
    doc.add(K.path(K.smooth_open(foam) + f" L{W + 20},{H * 0.585} L-10,{H * 0.585} Z",
                   fill="#ffffff", opacity=0.85, filter=doc.blur(1.5)))
    # sand speckles, shells and a starfish
    rng = K.Rng(61)
    doc.add("".join(K.circle(rng.uniform(0, W), rng.uniform(H * 0.62, H), rng.uniform(1, 2.5),
                             fill="#e2b879", opacity=0.6) for _ in range(70)))
    doc.add(K.path(K.star(80, 860, 5, 40, 18, -80, 0.5), fill="#ffa07a", stroke="#e07a55",
                   stroke_width=3))
    doc.add("".join(K.circle(80 + 18 * math.cos(math.radians(-80 + i * 72)),
                             860 + 18 * math.sin(math.radians(-80 + i * 72)), 3,
                             fill="#fff1e0") for i in range(5)))
    doc.add(_shell(460, 880, 1.2, "#ffc6d9"))
    doc.add(_shell(400, 940, 0.8, "#fff0c2"))
    doc.add(_shell(30, 650, 0.7, "#ffd6e6"))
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


BACKGROUNDS = [("salon", salon), ("bubbles", bubbles), ("starry night", starry),
               ("garden", garden), ("beach", beach)]
BACKGROUND = "Sprite/Background/Background_{}"
MENU_BACKGROUND = "Sprite/Menu/Background"


def items():
    out = [Item(BACKGROUND.format(i), fn(), PX_W, PX_H, ppu=PPU, family="background",
                notes={"design": name}) for i, (name, fn) in enumerate(BACKGROUNDS)]
    out.append(Item(MENU_BACKGROUND, menu_bg(), PX_W, PX_H, ppu=PPU, family="background"))
    return out


def header_lines():
    names = ", ".join(n for n, _ in BACKGROUNDS)
    return [
        f"// Workshop backgrounds ({names}) and the menu background: {PX_W} x {PX_H} px at",
        f"// ppu {PPU:g}, i.e. {PX_W / PPU:g} x {PX_H / PPU:g} world units, pivot at the centre.",
        f"inline constexpr int kBackgroundCount = {len(BACKGROUNDS)};",
        "inline constexpr const char* kBackgroundSprite[kBackgroundCount] = {"
        + ", ".join(f'"{BACKGROUND.format(i)}"' for i in range(len(BACKGROUNDS))) + "};",
        f'inline constexpr const char* kMenuBackgroundSprite = "{MENU_BACKGROUND}";',
        f"inline constexpr float kBackgroundPpu = {PPU:g}.0f;",
        f"inline constexpr float kBackgroundWidth = {PX_W / PPU:g}f;",
        f"inline constexpr float kBackgroundHeight = {PX_H / PPU:g}.0f;",
        "",
    ]
