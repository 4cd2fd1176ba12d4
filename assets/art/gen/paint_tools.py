# The lacquer step's small pictures that go on top of others: the shine of an instrument's colour
# chip (plain: one soft glint; glitter: a scatter of twinkles), the same twinkles over the glitter
# swatches, and the two swap buttons at the left end of the lacquer rows (to glitter: a bright
# twinkle on lilac; back to plain: a glossy drop on pink). White shines are drawn over a tinted
# bead, so they read on every lacquer colour.
import svgkit as K
from palette import GOLD, Item, LILAC, PINK, PLUM

CHIP = 64   # the same size as the swatch disc they cover
SWAP = 80

CHIP_PLAIN = "Sprite/Panel/ChipPlain"
CHIP_GLITTER = "Sprite/Panel/ChipGlitter"
SWAP_GLITTER = "Sprite/Panel/SwapGlitter"
SWAP_PLAIN = "Sprite/Panel/SwapPlain"


def chip_plain_svg():
    doc = K.Doc(CHIP, CHIP)
    doc.add(K.ellipse(24, 21, 10, 6, fill="#ffffff", opacity=0.85, transform="rotate(-35 24 21)"))
    doc.add(K.circle(42, 44, 3, fill="#ffffff", opacity=0.5))
    return doc.svg()


def chip_glitter_svg():
    doc = K.Doc(CHIP, CHIP)
    # Twinkles of two sizes, white and gold, and a dust of tiny dots between them.
    for x, y, r, col in ((22, 20, 9, "#ffffff"), (43, 27, 6, GOLD), (30, 43, 7, "#ffffff"),
                         (46, 46, 4.5, "#ffffff"), (15, 36, 4, GOLD)):
        doc.add(K.path(K.sparkle(x, y, r), fill=col, opacity=0.95,
                       stroke=K.shade(GOLD, 0.25) if col == GOLD else "none", stroke_width=0.8))
    for x, y in ((36, 14), (52, 36), (22, 52), (12, 24), (38, 34)):
        doc.add(K.circle(x, y, 1.6, fill="#ffffff", opacity=0.9))
    return doc.svg()


def _swap_base(doc, col):
    c = SWAP / 2
    doc.add(K.circle(c, c + 3, c - 6, fill=PLUM, opacity=0.22, filter=doc.blur(2)))
    doc.add(K.circle(c, c, c - 6, fill=doc.radial([(0, K.tint(col, 0.6)), (1, col)], 0.4, 0.35, 0.8),
                     stroke=K.shade(col, 0.3), stroke_width=3))


def swap_glitter_svg():
    doc = K.Doc(SWAP, SWAP)
    _swap_base(doc, LILAC)
    doc.add(K.path(K.sparkle(40, 40, 22), fill="#ffffff", stroke=K.shade(LILAC, 0.35), stroke_width=2))
    doc.add(K.path(K.sparkle(58, 22, 8), fill=GOLD, stroke=K.shade(GOLD, 0.3), stroke_width=1.2))
    doc.add(K.path(K.sparkle(22, 58, 6), fill="#ffffff"))
    return doc.svg()


def swap_plain_svg():
    doc = K.Doc(SWAP, SWAP)
    _swap_base(doc, PINK)
    drop = "M40,16 C40,16 24,36 24,47 C24,56 31,63 40,63 C49,63 56,56 56,47 C56,36 40,16 40,16 Z"
    doc.add(K.path(drop, fill="#ffffff", stroke=K.shade(PINK, 0.35), stroke_width=2.5))
    doc.add(K.ellipse(34, 45, 4, 7, fill=K.tint(PINK, 0.5), opacity=0.8, transform="rotate(20 34 45)"))
    return doc.svg()


def items():
    return [Item(CHIP_PLAIN, chip_plain_svg(), CHIP, CHIP, family="panel"),
            Item(CHIP_GLITTER, chip_glitter_svg(), CHIP, CHIP, family="panel"),
            Item(SWAP_GLITTER, swap_glitter_svg(), SWAP, SWAP, family="panel"),
            Item(SWAP_PLAIN, swap_plain_svg(), SWAP, SWAP, family="panel")]


def header_lines():
    return [
        "// Lacquer step overlays: an instrument chip's shine (plain, glitter; also over the",
        "// glitter swatches) and the swap buttons between the plain and glitter colour rows.",
        f'inline constexpr const char* kPanelChipPlainSprite = "{CHIP_PLAIN}";',
        f'inline constexpr const char* kPanelChipGlitterSprite = "{CHIP_GLITTER}";',
        f'inline constexpr const char* kPanelSwapGlitterSprite = "{SWAP_GLITTER}";',
        f'inline constexpr const char* kPanelSwapPlainSprite = "{SWAP_PLAIN}";',
        "",
    ]
