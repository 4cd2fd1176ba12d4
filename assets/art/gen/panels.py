# The workshop's tool panels: the soft card every panel and item sits on (one white nine-slice,
# tinted by the game), the swatch disc for skin and lacquer colours (white, tinted), and the item
# pictures of the set-up and painting steps that have no image of their own elsewhere: the four
# painting instruments (the henna and ring items show the pictures worn on the hand,
# adornments.py). Small images on purpose: a panel item is about 120 reference pixels and the
# start-up memory budget is nearly spent.
import math

import svgkit as K
from palette import (BLUSH, CORAL, GOLD, GOLD_DEEP, Item, LILAC, MINT, PEACH, PINK, PLUM, ROSE,
                     SKY)

CARD = 96           # nine-slice card: panel backs and item frames
CARD_BORDER = 40
DISC = 64           # swatch disc
ICON = 88           # instruments

PANEL_CARD = "Sprite/Panel/Card"
PANEL_DISC = "Sprite/Panel/Disc"
INSTRUMENT = "Sprite/Panel/Instrument_{}"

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
        "// Brush, spray, pattern stamp, eraser.",
        f"inline constexpr int kPanelInstrumentCount = {INSTRUMENT_COUNT};",
        f"inline constexpr const char* kPanelInstrumentSprite[{INSTRUMENT_COUNT}] = "
        f"{_strs(INSTRUMENT, INSTRUMENT_COUNT)};",
        "",
    ]
