# The main menu's pictures: the hand with painted nails (the game's own hand drawing, tinted and
# turned), the polish brush whose tip sits on one of its nails, the nine-slice frame, the title
# logo in rounded bubble letters, and the pieces of the intro animation (a row of polish bottles,
# hearts and stickers). Also the menu mock-up of the contact sheet.
import math
import re

import decor
import hand
import nails as N
import svgkit as K
from palette import BLUSH, BUTTER, Item, LAVENDER, LILAC, MINT, PINK, PLUM, ROSE, SKY

# --- the hand picture ---------------------------------------------------------------------------

PIC_W, PIC_H = 720, 450
HAND_K = 0.383                    # picture pixels per hand pixel
HAND_TURN = -30.0                 # degrees, fingers point up and to the left
PALM_AT = (505.0, 318.0)          # where the palm centre lands in the picture
MENU_SKIN = "#f6cdb4"
MENU_NAILS = ["#ff6fae", "#ff6fae", "#b48cff", "#5fd0b0", "#ffb347"]
MENU_SHAPE = 2                    # almond
BRUSH_FINGER = 1                  # the index finger's nail is the one being painted


def _namespaced(svg_text, prefix):
    """The inside of a generated SVG (defs and body) with its ids made unique."""
    inner = re.sub(r"^<svg[^>]*>|</svg>\s*$", "", svg_text.strip())
    inner = re.sub(r'id="([a-z]+\d+)"', lambda m: f'id="{prefix}{m.group(1)}"', inner)
    return re.sub(r"url\(#([a-z]+\d+)\)", lambda m: f"url(#{prefix}{m.group(1)})", inner)


def _multiply(doc, colour):
    r, g, b = (c / 255 for c in K.rgb(colour))
    fid = doc.uid("mul")
    doc.define(f'<filter id="{fid}" filterUnits="userSpaceOnUse" x="0" y="0" width="{doc.w}" '
               f'height="{doc.h}" color-interpolation-filters="sRGB"><feColorMatrix '
               f'type="matrix" values="{r:.4f} 0 0 0 0 0 {g:.4f} 0 0 0 0 0 {b:.4f} 0 0 '
               f'0 0 0 1 0"/></filter>')
    return f"url(#{fid})"


def _hand_transform():
    L = hand.layout_data()
    w, h = L["hand_w"], L["hand_h"]
    px, py = L["hand_pivot"][0] * w, (1 - L["hand_pivot"][1]) * h
    return (f"translate({K.f(PALM_AT[0])},{K.f(PALM_AT[1])}) rotate({K.f(HAND_TURN)}) "
            f"scale({K.f(HAND_K)}) translate({K.f(-px)},{K.f(-py)})"), L, (px, py)


def _nail_place(fi):
    """Centre (picture px, y down), rotation (SVG degrees) and scale of finger fi's nail."""
    L = hand.layout_data()
    n = L["hand_nails"][fi]
    ppu = L["hand_ppu"]
    # hand-local world (y up) -> hand px from the pivot (y down) -> turned and scaled
    x, y = n["centre"][0] * ppu, -n["centre"][1] * ppu
    a = math.radians(HAND_TURN)
    X = PALM_AT[0] + HAND_K * (x * math.cos(a) - y * math.sin(a))
    Y = PALM_AT[1] + HAND_K * (x * math.sin(a) + y * math.cos(a))
    k = HAND_K * n["scale"] * ppu / N.PPU
    return X, Y, -n["rotation"] + HAND_TURN, k


def brush_point():
    """The painted nail's centre as a fraction of the picture, from its bottom-left."""
    x, y, _, _ = _nail_place(BRUSH_FINGER)
    return x / PIC_W, 1 - y / PIC_H


def menu_hand_svg():
    doc = K.Doc(PIC_W, PIC_H)
    t, L, _ = _hand_transform()
    skin = _multiply(doc, MENU_SKIN)
    doc.add(f'<g filter="{skin}"><g transform="{t}">'
            f'{_namespaced(hand.hand_svg(), "h")}</g></g>')
    for fi in range(5):
        x, y, rot, k = _nail_place(fi)
        w, h = N.NAIL_CANVAS[fi]
        lacquer = _multiply(doc, MENU_NAILS[fi])
        layers = (f'<g>{_namespaced(N.nail_svg(fi, MENU_SHAPE), f"n{fi}")}</g>'
                  f'<g filter="{lacquer}">{_namespaced(N.color_svg(fi, MENU_SHAPE), f"c{fi}")}</g>'
                  f'<g>{_namespaced(N.glare_svg(fi, MENU_SHAPE), f"g{fi}")}</g>')
        doc.add(f'<g transform="translate({K.f(x)},{K.f(y)}) rotate({K.f(rot)}) scale({K.f(k)}) '
                f'translate({K.f(-w / 2)},{K.f(-h / 2)})">{layers}</g>')
    # a little sparkle on two finished nails
    for fi in (2, 3):
        x, y, _, _ = _nail_place(fi)
        doc.add(K.path(K.sparkle(x + 12, y - 14, 13, 0.2), fill="#ffffff"))
    return doc.svg()


# --- the polish brush -----------------------------------------------------------------------------

BRUSH_W, BRUSH_H = 120, 400


def brush_svg(colour=PINK):
    """A polish bottle's cap with its brush, tip at the bottom centre."""
    doc = K.Doc(BRUSH_W, BRUSH_H)
    c = BRUSH_W / 2
    cap = doc.linear([(0, K.tint(colour, 0.3)), (0.45, colour), (1, K.shade(colour, 0.22))],
                     0, 0, 1, 0)
    stem = doc.linear([(0, K.tint(colour, 0.55)), (0.5, "#ffffff"), (1, K.tint(colour, 0.4))],
                      0, 0, 1, 0)
    wet = doc.linear([(0, K.tint(colour, 0.2)), (0.5, colour), (1, K.shade(colour, 0.18))],
                     0, 0, 1, 0)
    line = K.shade(colour, 0.45)
    # the cap, glossy, with a little heart
    doc.add(K.path(f"M{c - 40},196 L{c - 36},40 Q{c - 36},8 {c},8 Q{c + 36},8 {c + 36},40 "
                   f"L{c + 40},196 Q{c},206 {c - 40},196 Z", fill=cap, stroke=line,
                   stroke_width=4, stroke_linejoin="round"))
    doc.add(K.path(f"M{c - 24},40 L{c - 26},176", stroke="#ffffff", stroke_width=12,
                   stroke_linecap="round", opacity=0.45))
    doc.add(K.path(K.heart(c + 8, 110, 30), fill="#ffffff", opacity=0.9))
    doc.add(K.ellipse(c, 198, 38, 8, fill=K.shade(colour, 0.3)))
    # the stem, clear and pale
    doc.add(K.rect(c - 8, 200, 16, 86, rx=6, fill=stem, stroke=line, stroke_width=3))
    # a plump brush loaded with polish, a drop hanging at the tip
    tip = BRUSH_H - 8
    doc.add(K.path(f"M{c - 17},282 C{c - 24},318 {c - 18},{tip - 30} {c},{tip} "
                   f"C{c + 18},{tip - 30} {c + 24},318 {c + 17},282 Z", fill=wet, stroke=line,
                   stroke_width=3.5, stroke_linejoin="round"))
    doc.add(K.path(f"M{c - 8},296 Q{c - 11},330 {c - 4},{tip - 30}", fill="none",
                   stroke="#ffffff", stroke_width=4, stroke_linecap="round", opacity=0.8))
    doc.add(K.circle(c + 7, 300, 3, fill="#ffffff", opacity=0.7))
    return doc.svg()


BRUSH_TIP_Y = BRUSH_H - 8
BRUSH_PIVOT = (0.5, (BRUSH_H - BRUSH_TIP_Y) / BRUSH_H)


# --- the frame (nine-slice) ---------------------------------------------------------------------

FRAME = 160  # the corners are the border; the middle only stretches
FRAME_BORDER = 72


def frame_svg():
    doc = K.Doc(FRAME, FRAME)
    band = doc.linear([(0, K.tint(PINK, 0.25)), (1, PINK)])
    doc.add(K.rect(10, 12, FRAME - 20, FRAME - 20, rx=44, fill="none", stroke=PLUM,
                   stroke_width=22, opacity=0.22, transform="translate(0,4)"))
    # a milky card inside, so the title reads the same over the background and over the hand
    # (which reaches up behind the frame on wide screens)
    card = doc.linear([(0, "#ffffff", 0.9), (1, K.tint(PINK, 0.82), 0.86)])
    doc.add(K.rect(12, 12, FRAME - 24, FRAME - 24, rx=44, fill=card))
    doc.add(K.rect(12, 12, FRAME - 24, FRAME - 24, rx=44, fill="none", stroke=band,
                   stroke_width=20))
    doc.add(K.rect(12, 12, FRAME - 24, FRAME - 24, rx=44, fill="none",
                   stroke=K.shade(PINK, 0.38), stroke_width=3))
    doc.add(K.rect(30, 30, FRAME - 60, FRAME - 60, rx=28, fill="none", stroke="#ffffff",
                   stroke_width=5))
    doc.add(K.rect(4, 4, FRAME - 8, FRAME - 8, rx=50, fill="none", stroke="#ffffff",
                   stroke_width=3, opacity=0.8))
    # corner jewels: a heart on each corner, inside the nine-slice corners
    for x, y in ((30, 30), (FRAME - 30, 30), (30, FRAME - 30), (FRAME - 30, FRAME - 30)):
        doc.add(K.circle(x, y + 2, 20, fill=PLUM, opacity=0.2))
        doc.add(K.path(K.heart(x, y, 34), fill=doc.linear([(0, "#ffffff"), (1, BLUSH)]),
                       stroke=K.shade(PINK, 0.38), stroke_width=3))
        doc.add(K.circle(x - 6, y - 5, 3.5, fill="#ffffff"))
    return doc.svg()


# --- the shelf the bottles stand on (nine-slice, stretched sideways) ---------------------------

SHELF_W, SHELF_H = 240, 54
SHELF_BORDER = 48                 # left and right; the height is drawn as it is
SHELF_TOP = 14                    # the bottles stand on this row of the picture


def shelf_svg():
    doc = K.Doc(SHELF_W, SHELF_H)
    line = K.shade(PINK, 0.42)
    top = doc.linear([(0, "#ffffff"), (1, K.tint(PINK, 0.55))])
    front = doc.linear([(0, K.tint(PINK, 0.2)), (1, K.shade(PINK, 0.08))])
    # soft shadow on the wall, the front board, then the top the bottles stand on
    doc.add(K.rect(10, SHELF_TOP + 10, SHELF_W - 20, 28, rx=14, fill=PLUM, opacity=0.16))
    doc.add(K.rect(6, SHELF_TOP + 4, SHELF_W - 12, 26, rx=13, fill=front, stroke=line,
                   stroke_width=3.5))
    doc.add(K.rect(4, SHELF_TOP - 6, SHELF_W - 8, 20, rx=10, fill=top, stroke=line,
                   stroke_width=3.5))
    doc.add(K.rect(20, SHELF_TOP - 1, SHELF_W - 40, 4, rx=2, fill="#ffffff", opacity=0.8))
    # little studs at both ends of the front board, inside the kept borders
    for x in (24, SHELF_W - 24):
        doc.add(K.circle(x, SHELF_TOP + 18, 5, fill="#ffffff", stroke=line, stroke_width=2.5))
    return doc.svg()


# --- title logo ---------------------------------------------------------------------------------

LOGO_W, LOGO_H = 640, 330
# single-stroke bubble letters on a grid: cap height 100, x-height from y 45
GLYPHS = {
    "N": (64, "M0,100 L0,4 L64,96 L64,0"),
    "a": (50, "M50,72 A25,27 0 1 1 50,71.9 M50,46 L50,100"),
    "i": (0, "M0,50 L0,100"),
    "l": (0, "M0,0 L0,100"),
    "S": (58, "M54,14 C42,-2 4,-2 4,26 C4,52 56,44 56,74 C56,104 12,104 0,86"),
    "t": (34, "M14,8 L14,84 Q14,100 34,98 M0,44 L32,44"),
    "u": (50, "M0,46 L0,78 Q0,100 25,100 Q50,100 50,78 M50,46 L50,100"),
    "d": (50, "M50,72 A25,27 0 1 1 50,71.9 M50,0 L50,100"),
    "o": (50, "M50,73 A25,27 0 1 1 50,72.9"),
}
STROKE = 26


def _word(text, x0, y0, s):
    """Stroke paths of one word and its advance, at scale s."""
    parts = []
    x = x0
    for ch in text:
        w, d = GLYPHS[ch]
        parts.append((ch, f"translate({K.f(x)},{K.f(y0)}) scale({K.f(s)})", d))
        x += (w + STROKE + 16) * s
    return parts, x - x0 - 16 * s


def logo_svg():
    doc = K.Doc(LOGO_W, LOGO_H)
    rows = [("Nail", 38, 1.05, (ROSE, PINK)), ("Studio", 184, 0.92, (LAVENDER, LILAC))]
    layers = []
    for text, y, s, (c1, c2) in rows:
        _, width = _word(text, 0, 0, s)
        x0 = (LOGO_W - width) / 2 + STROKE * s / 2
        parts, _ = _word(text, x0, y, s)
        grad = doc.linear([(0, c1), (1, c2)], 0, y, 0, y + 100 * s, user=True)
        for ch, t, d in parts:
            layers.append((t, d, s, grad, c2, ch))
    out_back, out_white, out_fill, out_shine = [], [], [], []
    for t, d, s, grad, c2, ch in layers:
        sw = STROKE
        common = dict(fill="none", stroke_linecap="round", stroke_linejoin="round", transform=t)
        out_back.append(K.path(d, stroke=PLUM, stroke_width=sw + 26, **common))
        out_white.append(K.path(d, stroke="#ffffff", stroke_width=sw + 14, **common))
        out_fill.append(K.path(d, stroke=grad if False else K.mix(c2, "#ffffff", 0.05),
                               stroke_width=sw, **common))
        out_shine.append(K.path(d, stroke="#ffffff", stroke_width=6, opacity=0.55,
                                transform=t + " translate(-4,-5)", fill="none",
                                stroke_linecap="round", stroke_linejoin="round",
                                stroke_dasharray="18 90"))
    doc.add(K.group(*out_back, transform="translate(0,7)", opacity=0.35))
    doc.add(K.group(*out_back))
    doc.add(K.group(*out_white))
    doc.add(K.group(*out_fill))
    doc.add(K.group(*out_shine))
    # hearts above the i's, sparkles round the title
    for t, d, s, grad, c2, ch in layers:
        if ch == "i":
            m = re.search(r"translate\(([-\d.]+),([-\d.]+)\)", t)
            x, y = float(m.group(1)), float(m.group(2))
            doc.add(K.path(K.heart(x, y + 14 * s, 40 * s), fill=PINK, stroke=PLUM,
                           stroke_width=5))
            doc.add(K.path(K.heart(x, y + 14 * s, 40 * s), fill="#ff5fa2"))
            doc.add(K.circle(x - 7 * s, y + 6 * s, 4 * s, fill="#ffffff", opacity=0.9))
    for x, y, r in ((44, 60, 22), (596, 96, 18), (610, 250, 14), (34, 250, 12), (330, 14, 10)):
        doc.add(K.path(K.sparkle(x, y, r + 5, 0.2), fill=PLUM, opacity=0.35))
        doc.add(K.path(K.sparkle(x, y, r, 0.2), fill=doc.radial([(0, "#ffffff"),
                                                               (1, BUTTER)])))
    return doc.svg()


# --- intro pieces -------------------------------------------------------------------------------

BOTTLE_W, BOTTLE_H = 120, 180
BOTTLE_COLOURS = [PINK, LILAC, MINT, SKY, "#ffc23a"]
HEART = 112
HEART_COLOURS = [PINK, "#ff4f7b", ROSE, LILAC, "#ff8fb1"]
STICKER = 128
MENU_STICKERS = ["star", "daisy", "butterfly", "bow", "strawberry", "crown", "cupcake", "kitty"]


def bottle_svg(col):
    doc = K.Doc(BOTTLE_W, BOTTLE_H)
    c = BOTTLE_W / 2
    glass = doc.linear([(0, K.tint(col, 0.3)), (0.5, col), (1, K.shade(col, 0.2))], 0, 0, 1, 0)
    line = K.shade(col, 0.45)
    doc.add(K.rect(c - 46, 176 - 96, 92, 96, rx=30, fill=PLUM, opacity=0.22,
                   transform="translate(0,4)"))
    doc.add(K.rect(c - 46, 176 - 96, 92, 96, rx=30, fill=glass, stroke=line, stroke_width=4))
    doc.add(K.rect(c - 32, 92, 14, 66, rx=7, fill="#ffffff", opacity=0.5))
    doc.add(K.circle(c + 26, 100, 5, fill="#ffffff", opacity=0.6))
    doc.add(K.path(K.heart(c + 6, 130, 30), fill="#ffffff", opacity=0.9))
    doc.add(K.rect(c - 16, 66, 32, 18, rx=5, fill=K.tint(col, 0.5), stroke=line,
                   stroke_width=3))
    cap = doc.linear([(0, "#7a6a9a"), (0.4, "#b9a9d9"), (1, "#5a4a7a")], 0, 0, 1, 0)
    doc.add(K.rect(c - 20, 6, 40, 64, rx=14, fill=cap, stroke="#4a3a6a", stroke_width=3.5))
    doc.add(K.rect(c - 13, 14, 8, 46, rx=4, fill="#ffffff", opacity=0.45))
    return doc.svg()


def heart_svg(col):
    doc = K.Doc(HEART, HEART)
    c = HEART / 2
    g = doc.linear([(0, K.tint(col, 0.35)), (1, col)])
    doc.add(K.path(K.heart(c, c + 5, 92), fill=PLUM, opacity=0.22))
    doc.add(K.path(K.heart(c, c + 1, 92), fill=g, stroke=K.shade(col, 0.4), stroke_width=4))
    doc.add(K.ellipse(c - 22, c - 18, 11, 7, fill="#ffffff", opacity=0.8,
                      transform=f"rotate(-35,{c - 22},{c - 18})"))
    doc.add(K.circle(c + 20, c - 20, 4, fill="#ffffff", opacity=0.7))
    return doc.svg()


MENU_HAND = "Sprite/Menu/Hand"
MENU_BRUSH = "Sprite/Menu/Brush"
MENU_FRAME = "Sprite/Menu/Frame"
MENU_LOGO = "Sprite/Menu/Logo"
MENU_SHELF = "Sprite/Menu/Shelf"
MENU_DECOR = "Sprite/Menu/Decoration_{}"
MENU_HEART = "Sprite/Menu/Heart_{}"
MENU_STICKER = "Sprite/Menu/Sticker_{}"


def items():
    stickers = dict(decor.STICKERS)
    b = FRAME_BORDER
    out = [
        Item(MENU_HAND, menu_hand_svg(), PIC_W, PIC_H, ppu=640.0, pivot=(1.0, 0.0),
             family="menu"),
        Item(MENU_BRUSH, brush_svg(), BRUSH_W, BRUSH_H, pivot=BRUSH_PIVOT, family="menu"),
        Item(MENU_FRAME, frame_svg(), FRAME, FRAME, border=(b, b, b, b), family="menu"),
        Item(MENU_LOGO, logo_svg(), LOGO_W, LOGO_H, family="logo"),
        Item(MENU_SHELF, shelf_svg(), SHELF_W, SHELF_H,
             pivot=(0.5, (SHELF_H - SHELF_TOP) / SHELF_H),
             border=(SHELF_BORDER, 0, SHELF_BORDER, 0), family="menu"),
    ]
    for i, col in enumerate(BOTTLE_COLOURS):
        out.append(Item(MENU_DECOR.format(i), bottle_svg(col), BOTTLE_W, BOTTLE_H,
                        pivot=(0.5, 0.0), family="menu"))
    for i, col in enumerate(HEART_COLOURS):
        out.append(Item(MENU_HEART.format(i), heart_svg(col), HEART, HEART, family="menu"))
    for i, name in enumerate(MENU_STICKERS):
        out.append(Item(MENU_STICKER.format(i), decor.sticker_svg(stickers[name], STICKER, 5.0),
                        STICKER, STICKER, family="menu"))
    return out


def header_lines():
    nx, ny = brush_point()
    return [
        "// Main menu pictures (ppu 640). The hand picture's pivot is its bottom-right corner; the",
        "// brush's pivot is its tip. kMenuHandBrushNail is where the brush tip goes, as a fraction",
        "// of the hand picture's width and height from its bottom-left corner.",
        f'inline constexpr const char* kMenuHandSprite = "{MENU_HAND}";',
        f"inline constexpr int kMenuHandWidthPx = {PIC_W};",
        f"inline constexpr int kMenuHandHeightPx = {PIC_H};",
        f"inline constexpr Vec2 kMenuHandBrushNail = {{{nx:.6f}f, {ny:.6f}f}};",
        f'inline constexpr const char* kMenuBrushSprite = "{MENU_BRUSH}";',
        f"inline constexpr Vec2 kMenuBrushPivot = {{{BRUSH_PIVOT[0]:.6f}f, {BRUSH_PIVOT[1]:.6f}f}};",
        f'inline constexpr const char* kMenuFrameSprite = "{MENU_FRAME}";',
        f"inline constexpr int kMenuFrameBorderPx = {FRAME_BORDER};  // all four sides",
        f'inline constexpr const char* kMenuLogoSprite = "{MENU_LOGO}";',
        "// The bottles' shelf: its pivot is the line they stand on; it stretches sideways only.",
        f'inline constexpr const char* kMenuShelfSprite = "{MENU_SHELF}";',
        f"inline constexpr int kMenuDecorationCount = {len(BOTTLE_COLOURS)};  // polish bottles, "
        "pivot bottom centre",
        "inline constexpr const char* kMenuDecorationSprite[kMenuDecorationCount] = {"
        + ", ".join(f'"{MENU_DECOR.format(i)}"' for i in range(len(BOTTLE_COLOURS))) + "};",
        f"inline constexpr int kMenuHeartCount = {len(HEART_COLOURS)};",
        "inline constexpr const char* kMenuHeartSprite[kMenuHeartCount] = {"
        + ", ".join(f'"{MENU_HEART.format(i)}"' for i in range(len(HEART_COLOURS))) + "};",
        f"inline constexpr int kMenuStickerCount = {len(MENU_STICKERS)};",
        "inline constexpr const char* kMenuStickerSprite[kMenuStickerCount] = {"
        + ", ".join(f'"{MENU_STICKER.format(i)}"' for i in range(len(MENU_STICKERS))) + "};",
        "",
    ]


# --- contact-sheet mock-up of the menu screen ----------------------------------------------------

def preview(uris):
    """A portrait menu screen (720 x 1280 reference px, shown at half size) laid out the way
    the menu code fits its background, hand and brush."""
    import backgrounds
    s = 0.5
    W, H = 720, 1280
    out = [f'<g transform="scale({s})">']
    out.append(f'<image href="{uris[backgrounds.MENU_BACKGROUND]}" width="{W}" height="{H}" '
               f'preserveAspectRatio="none"/>')
    # hand: full screen width, keeps its proportions, pivot on the bottom-right corner
    hw, hh = W, W * PIC_H / PIC_W
    out.append(f'<image href="{uris[MENU_HAND]}" x="0" y="{K.f(H - hh)}" width="{hw}" '
               f'height="{K.f(hh)}" preserveAspectRatio="none"/>')
    nx, ny = brush_point()
    bx, by = nx * hw, H - ny * hh
    out.append(f'<g transform="translate({K.f(bx)},{K.f(by)}) rotate(28)">'
               f'<image href="{uris[MENU_BRUSH]}" x="{K.f(-BRUSH_W * BRUSH_PIVOT[0])}" '
               f'y="{K.f(-BRUSH_H * (1 - BRUSH_PIVOT[1]))}" width="{BRUSH_W}" '
               f'height="{BRUSH_H}"/></g>')
    out.append(f'<image href="{uris[MENU_LOGO]}" x="{(W - LOGO_W) / 2}" y="90" '
               f'width="{LOGO_W}" height="{LOGO_H}"/>')
    for i in range(len(BOTTLE_COLOURS)):
        out.append(f'<image href="{uris[MENU_DECOR.format(i)]}" x="{40 + i * 132}" y="440" '
                   f'width="{BOTTLE_W}" height="{BOTTLE_H}"/>')
    out.append(f'<image href="{uris["Sprite/Button/Play"]}" x="{(W - 232) / 2}" y="640" '
               f'width="232" height="232"/>')
    out.append(f'<image href="{uris["Sprite/Button/Gallery"]}" x="40" y="700" width="136" '
               f'height="136"/>')
    out.append(f'<image href="{uris["Sprite/Button/SoundOn"]}" x="{W - 176}" y="24" '
               f'width="136" height="136"/>')
    for i, (x, y) in enumerate(((30, 30), (560, 220), (20, 560), (590, 600), (300, 20))):
        out.append(f'<image href="{uris[MENU_HEART.format(i)]}" x="{x}" y="{y}" width="{HEART * 0.8}" '
                   f'height="{HEART * 0.8}"/>')
    for i, (x, y) in enumerate(((170, 20), (430, 30), (20, 400), (600, 420), (180, 900),
                                (60, 900), (600, 860), (300, 400))):
        out.append(f'<image href="{uris[MENU_STICKER.format(i)]}" x="{x}" y="{y}" '
                   f'width="{STICKER * 0.8}" height="{STICKER * 0.8}"/>')
    # the frame, sliced by hand: corners kept, edges stretched
    fw, fh = W * 0.92, 360
    fx, fy = (W - fw) / 2, 60
    out.append(_sliced(uris[MENU_FRAME], fx, fy, fw, fh))
    out.append("</g>")
    out.append(f'<text x="0" y="{K.f(H * s + 14)}" font-family="DejaVu Sans, sans-serif" '
               f'font-size="12" fill="#4a3550">menu mock-up (portrait 720 x 1280, half size)'
               f'</text>')
    return "".join(out), W * s, H * s + 20


def _sliced(uri, x, y, w, h):
    b = FRAME_BORDER
    F = FRAME
    out = []
    cols = [(0, b, x, b), (b, F - 2 * b, x + b, w - 2 * b), (F - b, b, x + w - b, b)]
    rows = [(0, b, y, b), (b, F - 2 * b, y + b, h - 2 * b), (F - b, b, y + h - b, b)]
    for sx, sw, dx, dw in cols:
        for sy, sh, dy, dh in rows:
            if sx == b and sy == b:
                continue  # the frame's middle is empty
            out.append(f'<svg x="{K.f(dx)}" y="{K.f(dy)}" width="{K.f(dw)}" height="{K.f(dh)}" '
                       f'viewBox="{sx} {sy} {sw} {sh}" preserveAspectRatio="none">'
                       f'<image href="{uri}" width="{F}" height="{F}"/></svg>')
    return "".join(out)
