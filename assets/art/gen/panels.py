# The workshop's tool panels: the soft card every panel and item sits on (one white nine-slice,
# tinted by the game), the swatch disc for skin and lacquer colours (white, tinted), and the item
# pictures of the set-up and painting steps that have no image of their own elsewhere: characters,
# henna patterns, rings and the four painting instruments. Small images on purpose: a panel
# item is about 120 reference pixels and the start-up memory budget is nearly spent.
import math

import svgkit as K
from palette import (BLUSH, CORAL, GOLD, GOLD_DEEP, Item, LILAC, MINT, PEACH, PINK, PLUM, ROSE,
                     SKY)

CARD = 96           # nine-slice card: panel backs and item frames
CARD_BORDER = 40
DISC = 64           # swatch disc
ICON = 88           # characters and instruments
SMALL_ICON = 72     # henna and rings

PANEL_CARD = "Sprite/Panel/Card"
PANEL_DISC = "Sprite/Panel/Disc"
CHARACTER = "Sprite/Panel/Character_{}"
HENNA = "Sprite/Panel/Henna_{}"
RING = "Sprite/Panel/Ring_{}"
INSTRUMENT = "Sprite/Panel/Instrument_{}"

CHARACTER_COUNT = 4
HENNA_COUNT = 4
RING_COUNT = 4
INSTRUMENT_COUNT = 4  # brush, spray, pattern stamp, sponge (the eraser)


def card_svg():
    """White rounded card with a soft rim and shade; the centre stretches."""
    doc = K.Doc(CARD, CARD)
    s = CARD
    doc.add(K.rect(6, 9, s - 12, s - 12, rx=30, fill="#8c7f8a", opacity=0.28,
                   filter=doc.blur(3)))
    doc.add(K.rect(5, 5, s - 10, s - 12, rx=30,
                   fill=doc.linear([(0, "#ffffff"), (0.6, "#ffffff"), (1, "#eee9ee")])))
    doc.add(K.rect(5, 5, s - 10, s - 12, rx=30, fill="none", stroke="#d9ccd6",
                   stroke_width=3))
    doc.add(K.rect(11, 10, s - 22, s - 24, rx=24, fill="none", stroke="#ffffff",
                   stroke_width=3, opacity=0.9))
    return doc.svg()


def disc_svg():
    """A glossy white bead: tinted, it is a colour swatch with its own light and shade."""
    doc = K.Doc(DISC, DISC)
    c = DISC / 2
    doc.add(K.circle(c, c + 2, c - 4, fill="#6e6470", opacity=0.3, filter=doc.blur(2)))
    doc.add(K.circle(c, c, c - 5, fill=doc.radial([(0, "#ffffff"), (0.7, "#f4f1f4"),
                                                   (1, "#d7d0d7")], 0.4, 0.35, 0.7),
                     stroke="#c7bdc6", stroke_width=2))
    doc.add(K.ellipse(c - 8, c - 10, 9, 6, fill="#ffffff", opacity=0.9,
                      transform=f"rotate(-35 {K.f(c - 8)} {K.f(c - 10)})"))
    return doc.svg()


# --- characters: four friendly faces, skin light to deep, each with her own hair ------------

CHARACTERS = [
    # skin, hair, hair style
    ("#fde3d3", "#f7c948", "bun"),
    ("#f1c29f", "#8a4b2a", "bob"),
    ("#c68a62", "#2f2230", "puffs"),
    ("#8d5a3f", "#b04df0", "long"),
]


def character_svg(i):
    skin, hair, style = CHARACTERS[i]
    doc = K.Doc(100, 100, (ICON, ICON))
    line = K.shade(skin, 0.35)
    hline = K.shade(hair, 0.35)
    back = []
    if style == "long":
        back.append(K.path("M22,48 Q18,88 30,92 L70,92 Q82,88 78,48 Z", fill=hair,
                           stroke=hline, stroke_width=2.5))
    if style == "bob":
        back.append(K.path("M20,52 Q18,80 30,80 L70,80 Q82,80 80,52 Z", fill=hair,
                           stroke=hline, stroke_width=2.5))
    if style == "puffs":
        for x in (18, 82):
            back.append(K.circle(x, 34, 15, fill=hair, stroke=hline, stroke_width=2.5))
    if style == "bun":
        back.append(K.circle(50, 14, 13, fill=hair, stroke=hline, stroke_width=2.5))
    doc.add(*back)
    doc.add(K.path("M38,78 L62,78 L64,96 L36,96 Z", fill=skin, stroke=line, stroke_width=2.5))
    doc.add(K.ellipse(50, 52, 29, 31, fill=skin, stroke=line, stroke_width=2.5))
    # fringe
    doc.add(K.path("M21,50 Q20,22 50,20 Q80,22 79,50 Q66,36 50,34 Q34,36 21,50 Z", fill=hair,
                   stroke=hline, stroke_width=2.5, stroke_linejoin="round"))
    doc.add(K.path("M30,34 Q40,26 52,26", fill="none", stroke="#ffffff", stroke_width=3,
                   stroke_linecap="round", opacity=0.5))
    for x in (39, 61):
        doc.add(K.ellipse(x, 55, 4.2, 5.4, fill=PLUM))
        doc.add(K.circle(x + 1.5, 53, 1.5, fill="#ffffff"))
        doc.add(K.ellipse(x + (-5 if x < 50 else 5), 64, 5, 3, fill=CORAL, opacity=0.45))
    doc.add(K.path("M43,67 Q50,73 57,67", fill="none", stroke=PLUM, stroke_width=2.8,
                   stroke_linecap="round"))
    doc.add(K.path("M36,96 Q50,84 64,96 Z", fill=[PINK, LILAC, MINT, SKY][i], opacity=0.9))
    return doc.svg()


# --- henna: four patterns in warm henna brown on a round cream tile -------------------------

HENNA_INK = "#a0522d"


def _henna_tile(doc):
    doc.add(K.circle(50, 51, 44, fill=PLUM, opacity=0.18, filter=doc.blur(2)))
    doc.add(K.circle(50, 50, 44, fill=doc.linear([(0, "#fff8ee"), (1, "#f7e4cc")]),
                     stroke="#e2c29c", stroke_width=3))


def henna_svg(i):
    doc = K.Doc(100, 100, (SMALL_ICON, SMALL_ICON))
    _henna_tile(doc)
    ink = dict(fill="none", stroke=HENNA_INK, stroke_width=3, stroke_linecap="round",
               stroke_linejoin="round")
    parts = []
    if i == 0:  # mandala
        parts.append(K.circle(50, 50, 7, fill=HENNA_INK))
        parts.append(K.circle(50, 50, 16, **ink))
        for k in range(8):
            a = math.radians(k * 45)
            x, y = 50 + 24 * math.cos(a), 50 + 24 * math.sin(a)
            parts.append(K.path(K.petal(x, y, 16, 9, k * 45 + 90), **ink))
        parts.append(K.circle(50, 50, 34, stroke_dasharray="2 6", **ink))
    elif i == 1:  # vine with leaves
        parts.append(K.path("M22,80 Q40,60 36,44 Q32,26 54,22 Q74,20 78,36", **ink))
        for x, y, a in ((33, 66, -30), (40, 46, 40), (46, 26, -50), (66, 24, 30), (76, 40, 80)):
            parts.append(K.path(K.leaf(x, y, 14, 7, a), **ink))
        parts.append(K.circle(60, 62, 6, **ink))
        parts.append(K.circle(60, 62, 2, fill=HENNA_INK))
    elif i == 2:  # paisley
        parts.append(K.path("M52,20 Q80,34 72,62 Q64,82 44,78 Q26,72 32,54 Q38,40 54,46 "
                            "Q64,52 56,62", **ink))
        parts.append(K.path("M50,30 Q68,40 64,58", **ink))
        for k in range(5):
            parts.append(K.circle(40 + k * 2, 58 + k * 3 - (k * k) * 0.6, 1.8, fill=HENNA_INK))
        parts.append(K.circle(48, 60, 5, **ink))
    else:  # dots and arches
        for r in (14, 24, 34):
            parts.append(K.path(f"M{50 - r},62 A{r},{r} 0 0 1 {50 + r},62", **ink))
        for k in range(7):
            a = math.radians(180 + k * 30)
            parts.append(K.circle(50 + 40 * math.cos(a), 62 + 40 * math.sin(a) * 0.9, 2.6,
                                  fill=HENNA_INK))
        parts.append(K.circle(50, 62, 5, fill=HENNA_INK))
        parts.append(K.path("M30,74 L70,74", **ink))
    doc.add(*parts)
    return doc.svg()


# --- rings: a gold band, each with its own stone ---------------------------------------------

RING_STONES = [PINK, SKY, MINT, LILAC]


def ring_svg(i):
    doc = K.Doc(100, 100, (SMALL_ICON, SMALL_ICON))
    gold = doc.linear([(0, "#fff0b8"), (0.5, GOLD), (1, GOLD_DEEP)])
    doc.add(K.ellipse(50, 64, 30, 26, fill="none", stroke=PLUM, stroke_width=11, opacity=0.2,
                      transform="translate(0,3)"))
    doc.add(K.ellipse(50, 64, 30, 26, fill="none", stroke=gold, stroke_width=10))
    doc.add(K.ellipse(50, 64, 30, 26, fill="none", stroke=K.shade(GOLD_DEEP, 0.2),
                      stroke_width=1.5))
    doc.add(K.path("M30,52 Q40,42 54,40", fill="none", stroke="#ffffff", stroke_width=3,
                   stroke_linecap="round", opacity=0.7))
    stone = RING_STONES[i]
    doc.add(K.path("M36,36 L44,22 L56,22 L64,36 L50,48 Z", fill=K.shade(GOLD_DEEP, 0.1)))
    if i % 2 == 0:
        doc.add(K.path(K.star(50, 26, 8, 18, 12, -90, 0.1),
                       fill=doc.linear([(0, K.tint(stone, 0.5)), (1, stone)]),
                       stroke=K.shade(stone, 0.4), stroke_width=2))
    else:
        doc.add(K.path(K.heart(50, 26, 34), fill=doc.linear([(0, K.tint(stone, 0.5)),
                                                             (1, stone)]),
                       stroke=K.shade(stone, 0.4), stroke_width=2))
    doc.add(K.circle(44, 20, 3.5, fill="#ffffff", opacity=0.9))
    return doc.svg()


# --- instruments: brush, spray, pattern stamp, sponge (the eraser) ----------------------------------------


def _tool_base(doc, col):
    doc.add(K.rect(6, 8, 88, 88, rx=26, fill=PLUM, opacity=0.2, filter=doc.blur(2)))
    doc.add(K.rect(6, 5, 88, 88, rx=26, fill=doc.linear([(0, K.tint(col, 0.7)),
                                                         (1, K.tint(col, 0.35))]),
                   stroke=K.shade(col, 0.3), stroke_width=3))


def instrument_svg(i):
    doc = K.Doc(100, 100, (ICON, ICON))
    col = [PINK, SKY, LILAC, PEACH][i]
    _tool_base(doc, col)
    line = dict(stroke=PLUM, stroke_width=2.5, stroke_linejoin="round")
    if i == 0:  # brush: handle, ferrule, wet pink tip
        doc.add(K.group(
            K.rect(44, 8, 12, 48, rx=6, fill="#ffd95a", **line),
            K.rect(42, 52, 16, 12, rx=3, fill="#d8dbe6", **line),
            K.path("M42,64 Q42,82 50,90 Q58,82 58,64 Z", fill=PINK, **line),
            K.path("M46,14 L46,48", stroke="#ffffff", stroke_width=3, opacity=0.6,
                   stroke_linecap="round"),
            transform="rotate(35 50 50)"))
    elif i == 1:  # spray can with a mist
        doc.add(K.rect(30, 38, 30, 48, rx=9, fill=SKY, **line))
        doc.add(K.rect(36, 26, 18, 13, rx=4, fill="#d8dbe6", **line))
        doc.add(K.rect(40, 18, 10, 9, rx=3, fill=PINK, **line))
        doc.add(K.rect(35, 46, 6, 30, rx=3, fill="#ffffff", opacity=0.55))
        for x, y, r in ((64, 20, 4), (74, 14, 3), (72, 26, 3.5), (82, 22, 2.5), (80, 32, 3)):
            doc.add(K.circle(x, y, r, fill=PINK, opacity=0.85))
    elif i == 2:  # pattern stamp: a roller printing little hearts
        doc.add(K.rect(22, 24, 56, 24, rx=12, fill=LILAC, **line))
        doc.add(K.path("M50,48 L50,62", stroke=PLUM, stroke_width=5, stroke_linecap="round"))
        doc.add(K.rect(40, 60, 20, 28, rx=8, fill="#ffd95a", **line))
        for x in (34, 50, 66):
            doc.add(K.path(K.heart(x, 36, 12), fill="#ffffff"))
    else:  # sponge: a soft yellow block with round pores and a few soap bubbles
        doc.add(K.group(
            K.rect(18, 30, 64, 42, rx=14, fill="#ffd95a", **line),
            K.rect(18, 58, 64, 14, rx=7, fill="#ffb347", opacity=0.55),
            *[K.circle(x, y, r, fill="#e8a93a", opacity=0.8)
              for x, y, r in ((32, 42, 4), (48, 38, 3), (62, 45, 4.5), (40, 55, 3.5), (70, 58, 3),
                              (55, 60, 2.5))],
            K.rect(24, 34, 22, 6, rx=3, fill="#ffffff", opacity=0.6),
            transform="rotate(-12 50 50)"))
        for x, y, r in ((72, 22, 7), (84, 34, 4.5), (62, 16, 3.5)):
            doc.add(K.circle(x, y, r, fill="#ffffff", opacity=0.75, stroke=SKY, stroke_width=1.5))
    return doc.svg()


def items():
    b = CARD_BORDER
    out = [Item(PANEL_CARD, card_svg(), CARD, CARD, border=(b, b, b, b), family="panel"),
           Item(PANEL_DISC, disc_svg(), DISC, DISC, family="panel")]
    out += [Item(CHARACTER.format(i), character_svg(i), ICON, ICON, family="panel")
            for i in range(CHARACTER_COUNT)]
    out += [Item(HENNA.format(i), henna_svg(i), SMALL_ICON, SMALL_ICON, family="panel")
            for i in range(HENNA_COUNT)]
    out += [Item(RING.format(i), ring_svg(i), SMALL_ICON, SMALL_ICON, family="panel")
            for i in range(RING_COUNT)]
    out += [Item(INSTRUMENT.format(i), instrument_svg(i), ICON, ICON, family="panel")
            for i in range(INSTRUMENT_COUNT)]
    return out


def _strs(fmt, n):
    return "{" + ", ".join(f'"{fmt.format(i)}"' for i in range(n)) + "}"


def header_lines():
    return [
        "// Tool panels (ppu 640, pivot at the centre). The card is a white nine-slice",
        f"// ({CARD} px, border {CARD_BORDER}) for panel backs and item frames, tinted by the game;",
        "// the disc is a white bead tinted into a colour swatch.",
        f'inline constexpr const char* kPanelCardSprite = "{PANEL_CARD}";',
        f"inline constexpr int kPanelCardBorderPx = {CARD_BORDER};",
        f'inline constexpr const char* kPanelDiscSprite = "{PANEL_DISC}";',
        f"inline constexpr int kPanelCharacterCount = {CHARACTER_COUNT};",
        f"inline constexpr const char* kPanelCharacterSprite[{CHARACTER_COUNT}] = "
        f"{_strs(CHARACTER, CHARACTER_COUNT)};",
        f"inline constexpr int kPanelHennaCount = {HENNA_COUNT};",
        f"inline constexpr const char* kPanelHennaSprite[{HENNA_COUNT}] = "
        f"{_strs(HENNA, HENNA_COUNT)};",
        f"inline constexpr int kPanelRingCount = {RING_COUNT};",
        f"inline constexpr const char* kPanelRingSprite[{RING_COUNT}] = "
        f"{_strs(RING, RING_COUNT)};",
        "// Brush, spray, pattern stamp, eraser.",
        f"inline constexpr int kPanelInstrumentCount = {INSTRUMENT_COUNT};",
        f"inline constexpr const char* kPanelInstrumentSprite[{INSTRUMENT_COUNT}] = "
        f"{_strs(INSTRUMENT, INSTRUMENT_COUNT)};",
        "",
    ]
