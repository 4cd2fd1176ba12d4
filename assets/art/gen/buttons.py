# Round candy buttons of the menu and the workshop: a glossy disc in one palette colour with a
# darker lip, a white icon with a soft shadow, and no text (the game is for young players). All at
# ppu 640, so a 136 px button is 136 reference pixels across, well above the ~90 px touch target.
import math

import svgkit as K
from palette import CORAL, GOLD, Item, LILAC, MINT, PEACH, PINK, PLUM, SKY

SMALL = 136
BIG = 232
PHOTO = 156


def _disc(doc, size, col):
    c = size / 2
    r = c - 12
    body = doc.linear([(0, K.tint(col, 0.35)), (0.55, col), (1, K.shade(col, 0.12))])
    out = [
        K.circle(c, c + 8, r, fill=PLUM, opacity=0.25, filter=doc.blur(4)),   # shadow
        K.circle(c, c + 5, r, fill=K.shade(col, 0.28)),                        # lip
        K.circle(c, c, r, fill=body, stroke=K.shade(col, 0.38), stroke_width=4),
        K.circle(c, c, r - 7, fill="none", stroke="#ffffff", stroke_width=3, opacity=0.35),
        K.path(f"M{K.f(c - r * 0.62)},{K.f(c - r * 0.28)} A{K.f(r * 0.7)},{K.f(r * 0.62)} 0 0 1 "
               f"{K.f(c + r * 0.5)},{K.f(c - r * 0.52)}", fill="none", stroke="#ffffff",
               stroke_width=r * 0.14, stroke_linecap="round", opacity=0.55),
        K.circle(c + r * 0.62, c - r * 0.18, r * 0.05, fill="#ffffff", opacity=0.6),
    ]
    return "".join(out)


def _icon(doc, size, shapes, col):
    """shapes drawn on a 100 x 100 grid, centred and scaled into the disc."""
    c = size / 2
    k = (size - 24) / 100 * 0.62
    t = f"translate({K.f(c)},{K.f(c)}) scale({K.f(k)}) translate(-50,-50)"
    dark = K.shade(col, 0.45)
    shadow = K.group(shapes.replace('fill="#fff"', f'fill="{dark}"')
                     .replace(f'fill="{K.tint(col, 0.05)}"', f'fill="{dark}"')
                     .replace('stroke="#fff"', f'stroke="{dark}"'),
                     transform=f"translate(0,{K.f(3.5)}) " + t, opacity=0.55)
    return shadow + K.group(shapes, transform=t)


def play():
    return K.path(K.rounded_poly([(30, 12), (90, 50), (30, 88)], 0.28), fill="#fff",
                  transform="translate(4,0)")


def gallery():
    return (K.rect(10, 18, 80, 64, rx=12, fill="none", stroke="#fff", stroke_width=9) +
            K.circle(66, 38, 8, fill="#fff") +
            K.path("M18,74 L40,48 L56,64 L66,56 L84,74 Z", fill="#fff", stroke="#fff",
                   stroke_width=4, stroke_linejoin="round"))


def _speaker():
    return K.path("M12,38 L30,38 L52,18 L52,82 L30,62 L12,62 Z", fill="#fff", stroke="#fff",
                  stroke_width=6, stroke_linejoin="round")


def sound_on():
    return (_speaker() +
            K.path("M64,36 Q74,50 64,64", fill="none", stroke="#fff", stroke_width=8,
                   stroke_linecap="round") +
            K.path("M74,24 Q92,50 74,76", fill="none", stroke="#fff", stroke_width=8,
                   stroke_linecap="round"))


def sound_off():
    return (_speaker() +
            K.path("M64,36 L88,64 M88,36 L64,64", fill="none", stroke="#fff", stroke_width=9,
                   stroke_linecap="round"))


def exit_():
    return (K.path("M46,14 L20,14 Q14,14 14,20 L14,80 Q14,86 20,86 L46,86", fill="none",
                   stroke="#fff", stroke_width=9, stroke_linecap="round",
                   stroke_linejoin="round") +
            K.path("M40,50 L80,50 M64,32 L84,50 L64,68", fill="none", stroke="#fff",
                   stroke_width=10, stroke_linecap="round", stroke_linejoin="round"))


def rating():
    return K.path(K.star(50, 53, 5, 44, 20, -90, 0.25), fill="#fff")


def more_games():
    return "".join(K.rect(x, y, 36, 36, rx=10, fill="#fff") for x, y in
                   ((10, 10), (54, 10), (10, 54))) + \
        K.path("M72,56 L72,88 M56,72 L88,72", stroke="#fff", stroke_width=10,
               stroke_linecap="round")


def _arrow(flip):
    d = "M14,50 L70,50 M46,22 L78,50 L46,78"
    t = "translate(100,0) scale(-1,1)" if flip else ""
    return K.path(d, fill="none", stroke="#fff", stroke_width=15, stroke_linecap="round",
                  stroke_linejoin="round", transform=t or None)


def home():
    return (K.path("M12,50 L50,16 L88,50", fill="none", stroke="#fff", stroke_width=10,
                   stroke_linecap="round", stroke_linejoin="round") +
            K.path("M24,46 L24,84 L42,84 L42,62 L58,62 L58,84 L76,84 L76,46 L50,24 Z",
                   fill="#fff", stroke="#fff", stroke_width=4, stroke_linejoin="round"))


def photo():
    return (K.path("M10,34 Q10,26 18,26 L32,26 L38,16 L62,16 L68,26 L82,26 Q90,26 90,34 "
                   "L90,76 Q90,84 82,84 L18,84 Q10,84 10,76 Z", fill="#fff") +
            K.circle(50, 55, 20, fill="#000") + K.circle(50, 55, 13, fill="#fff") +
            K.circle(77, 38, 4.5, fill="#000"))


def _cycle_arrows():
    """Two arrows chasing each other round the icon: "press again for the next one"."""
    arc = dict(fill="none", stroke="#fff", stroke_width=7, stroke_linecap="round",
               stroke_linejoin="round")
    return (K.path("M18,38 A36,36 0 0 1 76,22", **arc) + K.path("M64,16 L78,22 L74,37", **arc) +
            K.path("M82,62 A36,36 0 0 1 24,78", **arc) + K.path("M36,84 L22,78 L26,63", **arc))


def shape():
    """A long almond nail beside a short square one, inside the cycle arrows."""
    return (K.path("M34,70 L34,48 Q34,28 43,26 Q52,28 52,48 L52,70 Q43,74 34,70 Z", fill="#fff") +
            K.rect(56, 46, 14, 24, rx=5, fill="#fff") + _cycle_arrows())


def background():
    """A little framed landscape (sun and hill) inside the cycle arrows."""
    return (K.rect(28, 30, 44, 40, rx=8, fill="#fff") + K.circle(58, 42, 5, fill="#000") +
            K.path("M32,66 Q42,48 52,60 Q58,54 68,66 Z", fill="#000") + _cycle_arrows())


def skin():
    """Three skin swatches, light to deep, inside the cycle arrows."""
    return (K.circle(40, 43, 10, fill="#fff") + K.circle(60, 43, 10, fill="#fff") +
            K.circle(50, 61, 10, fill="#fff") + K.circle(60, 43, 4.5, fill="#000") +
            K.circle(50, 61, 6.5, fill="#000") + _cycle_arrows())


BUTTONS = [
    ("Sprite/Button/Play", play, PINK, BIG),
    ("Sprite/Button/Gallery", gallery, LILAC, SMALL),
    ("Sprite/Button/SoundOn", sound_on, SKY, SMALL),
    ("Sprite/Button/SoundOff", sound_off, "#9aa8c8", SMALL),
    ("Sprite/Button/Exit", exit_, CORAL, SMALL),
    ("Sprite/Button/Rating", rating, "#ffc23a", SMALL),
    ("Sprite/Button/MoreGames", more_games, MINT, SMALL),
    ("Sprite/Button/Next", lambda: _arrow(False), MINT, SMALL),
    ("Sprite/Button/Back", lambda: _arrow(True), PEACH, SMALL),
    ("Sprite/Button/Home", home, SKY, SMALL),
    ("Sprite/Button/Photo", photo, PINK, PHOTO),
    # the cycling buttons of the nail-shape, background and skin panels
    ("Sprite/Button/Shape", shape, PINK, SMALL),
    ("Sprite/Button/Background", background, SKY, SMALL),
    ("Sprite/Button/Skin", skin, PEACH, SMALL),
]


def button_svg(shape_fn, col, size):
    doc = K.Doc(size, size)
    doc.add(_disc(doc, size, col))
    # black marks inside an icon show the disc's colour (the camera's lens, for example)
    shapes = shape_fn().replace('fill="#000"', f'fill="{K.tint(col, 0.05)}"')
    doc.add(_icon(doc, size, shapes, col))
    return doc.svg()


# --- finger-button markers and the fade overlay -----------------------------------------------

MARKER = 192
SPARKLE = 128


def ring_svg():
    doc = K.Doc(MARKER, MARKER)
    c = MARKER / 2
    doc.add(K.circle(c, c, c - 26, fill="none", stroke=PINK, stroke_width=22, opacity=0.55,
                     filter=doc.blur(8)))
    doc.add(K.circle(c, c, c - 26, fill="none", stroke="#ffffff", stroke_width=12))
    doc.add(K.circle(c, c, c - 26, fill="none", stroke=K.tint(PINK, 0.4), stroke_width=4))
    doc.add(K.circle(c, c, c - 44, fill=doc.radial([(0, "#ffffff", 0), (0.75, "#ffffff", 0),
                                                    (1, "#ffffff", 0.45)])))
    for i in range(4):
        a = math.radians(-60 + i * 90)
        doc.add(K.circle(c + (c - 26) * math.cos(a), c + (c - 26) * math.sin(a), 5,
                         fill="#ffffff"))
    return doc.svg()


def sparkle_svg():
    doc = K.Doc(SPARKLE, SPARKLE)
    c = SPARKLE / 2
    doc.add(K.circle(c, c, c - 6, fill=doc.radial([(0, "#ffffff", 0.9), (0.35, "#ffd3ea", 0.55),
                                                   (1, PINK, 0)])))
    doc.add(K.path(K.sparkle(c, c, c - 10, 0.18), fill=doc.radial([(0, "#ffffff"),
                                                                  (1, "#ffe6a8")]),
                   stroke=GOLD, stroke_width=1.5))
    doc.add(K.path(K.sparkle(c, c, c * 0.45, 0.25, 45), fill="#ffffff", opacity=0.9))
    doc.add(K.circle(c, c, 6, fill="#ffffff"))
    return doc.svg()


MARKER_RING = "Sprite/Marker/Ring"
MARKER_SPARKLE = "Sprite/Marker/Sparkle"


def items():
    out = [Item(name, button_svg(fn, col, size), size, size, family="button")
           for name, fn, col, size in BUTTONS]
    out.append(Item(MARKER_RING, ring_svg(), MARKER, MARKER, family="marker"))
    out.append(Item(MARKER_SPARKLE, sparkle_svg(), SPARKLE, SPARKLE, family="marker"))
    return out


def _const(name):
    return "k" + name.split("/")[-1] + "Button"


def header_lines():
    lines = ["// Buttons (ppu 640, pivot at the centre; Play is the big one)."]
    for name, _, _, size in BUTTONS:
        lines.append(f'inline constexpr const char* {_const(name)} = "{name}";  // {size} px')
    lines += [
        "",
        "// Finger-button markers (scaled by the game) and the fade overlay: a white square one",
        "// world unit across (16 px at ppu 16) that the game tints black and stretches.",
        f'inline constexpr const char* kMarkerRingSprite = "{MARKER_RING}";',
        f'inline constexpr const char* kMarkerSparkleSprite = "{MARKER_SPARKLE}";',
        'inline constexpr const char* kFadeOverlaySprite = "Sprite/Overlay/Fade";',
        "",
    ]
    return lines
