# The characters who greet the player at the start of a game and celebrate the finished hand, and
# the confetti of the celebration. Each character is a bust rig: its parts (face, hair, eyes,
# arms...) are drawn as SVG into one atlas image per character, and the rig with its bones, slots
# and animations is written as the skeleton JSON the engine reads (Skeleton/<Name>.json beside
# Skeleton/<Name>/Atlas.png), and the characters' round gallery icons. Pixel sizes are at ppu 640 (one world unit is 640 px); the rigs are in world
# units, y up, with the origin at the middle of the waist.
import json
import math

import svgkit as K
from palette import (BLUSH, BUTTER, CORAL, GOLD, GOLD_DEEP, Item, LAVENDER, LEMON, LILAC, MINT,
                     PEACH, PINK, PLUM, ROSE, SEAFOAM, SKY, BABY)

PPU = 640.0
PAD = 4          # transparent pixels around each part in an atlas
ATLAS_W = 512
ICON = 88        # gallery icon and step-0 panel picture, px (the start-up budget is nearly spent)

# Where each character stands at step 0 (world units: the waist, behind the step-0 panel, its head
# and shoulders above it, left of the hand so the nails stay in view), and where the celebration
# takes it: the middle of the screen, larger.
GREET_POSITION = (-0.29, -0.92)
GREET_SCALE = 1.12
CELEBRATE_POSITION = (0.0, -0.95)
CELEBRATE_SCALE = 1.3

BROWS_Y, BROWS_UP = 0.163, 0.174  # the brows' place on the head, at rest and raised
EYE_INK = "#3d2238"
BLUSH_PINK = "#ff8fae"


class Look:
    def __init__(self, name, tag, skin, hair, outfit, accent, iris, style):
        self.name, self.tag = name, tag
        self.skin, self.hair, self.outfit, self.accent = skin, hair, outfit, accent
        self.iris, self.style = iris, style


# Four children, different in skin tone, hair and style. `skin` is also the colour the hand takes
# when the character is chosen (the hand art is near white and multiplied by it).
LOOKS = [
    Look("Sunny", "Sunny", "#ffdcc6", "#f5c04e", PINK, BUTTER, "#4aa3e8", "ponytail"),
    Look("Coco", "Coco", "#8a5434", "#2f1d17", LEMON, CORAL, "#5a3422", "puffs"),
    Look("Mimi", "Mimi", "#f6d3b3", "#2a2233", MINT, ROSE, "#3b2a2a", "bob"),
    Look("Rosa", "Rosa", "#c98d63", "#4d2d22", LILAC, PINK, "#6b4a2a", "braid"),
]


def skin_colour(look):
    """The skin as four floats, for the scene's CharacterVariant."""
    r, g, b = K.rgb(look.skin)
    return (r / 255, g / 255, b / 255, 1.0)


# ---------------------------------------------------------------------------------------------
# Parts. A part is drawn in its own box of w x h px with the bone's origin at `pivot` (px from
# the box's top-left corner); `draw(doc)` returns its SVG in box coordinates.


class Part:
    def __init__(self, name, w, h, pivot, draw):
        self.name, self.w, self.h, self.pivot, self.draw = name, w, h, pivot, draw
        self.region = None  # (x, y, w, h) in the atlas, set by the packer


def _outline(col):
    return K.shade(col, 0.35)


def torso_part(look):
    # the body runs on below the waist (the pivot), so a jump never shows its lower edge
    w, h, waist = 250, 316, 206
    def draw(doc):
        c = look.outfit
        body = (f"M{w/2-40},14 C{w/2-70},16 {22},34 {14},78 L{8},{h} L{w-8},{h} L{w-14},78 "
                f"C{w-22},34 {w/2+70},16 {w/2+40},14 Z")
        out = [K.path(body, fill=doc.linear([(0, K.tint(c, 0.25)), (0.6, c), (1, K.shade(c, 0.12))]),
                      stroke=_outline(c), stroke_width=4, stroke_linejoin="round")]
        # collar and the neckline of the skin
        out.append(K.path(f"M{w/2-38},16 C{w/2-30},46 {w/2+30},46 {w/2+38},16 Z", fill=look.skin,
                          stroke=_outline(look.skin), stroke_width=3))
        out.append(K.path(f"M{w/2-44},14 C{w/2-34},56 {w/2+34},56 {w/2+44},14", fill="none",
                          stroke="#ffffff", stroke_width=9, stroke_linecap="round", opacity=0.9))
        # a print on the chest
        if look.style in ("ponytail", "braid"):
            out.append(K.path(K.heart(w / 2, 116, 50), fill="#ffffff", opacity=0.92))
            out.append(K.path(K.heart(w / 2, 116, 30), fill=look.accent))
        elif look.style == "puffs":
            out.append(K.path(K.star(w / 2, 116, 5, 30, 14, round_=0.35), fill="#ffffff"))
            out.append(K.path(K.star(w / 2, 117, 5, 18, 8.5, round_=0.35), fill=CORAL))
        else:
            out.append(K.path(K.flower(w / 2, 116, 5, 26, 18), fill="#ffffff"))
            out.append(K.circle(w / 2, 116, 8, fill=LEMON))
        # soft light from the top left
        out.append(K.path(f"M40,66 C48,50 64,40 84,36", fill="none", stroke="#ffffff",
                          stroke_width=10, stroke_linecap="round", opacity=0.45))
        return "".join(out)
    return Part("torso", w, h, (w / 2, waist), draw)


def neck_part(look):
    w, h = 56, 66
    def draw(doc):
        return K.rect(8, 0, 40, h - 4, rx=16, fill=doc.linear([(0, K.shade(look.skin, 0.12)),
                                                              (1, look.skin)]),
                      stroke=_outline(look.skin), stroke_width=3)
    return Part("neck", w, h, (w / 2, h - 6), draw)


def head_part(look):
    w, h = 200, 206
    def draw(doc):
        s = look.skin
        out = []
        # ears
        for ex in (18, w - 18):
            out.append(K.ellipse(ex, 112, 18, 24, fill=s, stroke=_outline(s), stroke_width=3.5))
            out.append(K.ellipse(ex, 114, 8, 12, fill=K.shade(s, 0.1), opacity=0.6))
        face = (f"M{w/2},10 C{w-28},10 {w-18},54 {w-20},108 C{w-22},160 {w/2+40},{h-8} {w/2},{h-8} "
                f"C{w/2-40},{h-8} 22,160 20,108 C18,54 28,10 {w/2},10 Z")
        out.append(K.path(face, fill=doc.radial([(0, K.tint(s, 0.18)), (0.7, s), (1, K.shade(s, 0.06))],
                                                0.4, 0.35, 0.75),
                          stroke=_outline(s), stroke_width=4))
        out.append(K.ellipse(w / 2 - 44, 70, 22, 14, fill="#ffffff", opacity=0.22))
        # a little nose
        out.append(K.path(f"M{w/2-6},126 Q{w/2},132 {w/2+6},126", fill="none",
                          stroke=K.shade(s, 0.3), stroke_width=3.5, stroke_linecap="round"))
        return "".join(out)
    return Part("head", w, h, (w / 2, h - 10), draw)


def eyes_part(look, kind):
    w, h = 120, 56
    def draw(doc):
        out = []
        for cx in (24, w - 24):
            if kind == "open":
                out.append(K.ellipse(cx, 30, 15, 19, fill=doc.linear([(0, EYE_INK), (0.55, EYE_INK),
                                                                       (1, look.iris)])))
                out.append(K.circle(cx - 5, 22, 6, fill="#ffffff"))
                out.append(K.circle(cx + 6, 37, 2.8, fill="#ffffff", opacity=0.9))
                side = -1 if cx < w / 2 else 1
                out.append(K.path(f"M{cx+side*12},{17} L{cx+side*19},{10}", stroke=EYE_INK,
                                  stroke_width=3.5, stroke_linecap="round"))
            elif kind == "shut":
                out.append(K.path(f"M{cx-15},28 Q{cx},40 {cx+15},28", fill="none", stroke=EYE_INK,
                                  stroke_width=5, stroke_linecap="round"))
            else:  # happy: upturned arcs
                out.append(K.path(f"M{cx-15},36 Q{cx},16 {cx+15},36", fill="none", stroke=EYE_INK,
                                  stroke_width=5.5, stroke_linecap="round"))
        return "".join(out)
    return Part("eyes_" + kind, w, h, (w / 2, h / 2), draw)


def brows_part(look):
    w, h = 124, 24
    def draw(doc):
        col = K.shade(look.hair, 0.1) if look.style != "ponytail" else K.shade(look.hair, 0.3)
        return "".join(K.path(f"M{cx-13},{15} Q{cx},{5} {cx+13},{13}", fill="none", stroke=col,
                              stroke_width=5, stroke_linecap="round")
                       for cx in (24, w - 24))
    return Part("brows", w, h, (w / 2, h / 2), draw)


def mouth_part(look, kind):
    w, h = 60, 44
    def draw(doc):
        if kind == "smile":
            return K.path(f"M12,14 Q{w/2},34 {w-12},14", fill="none", stroke=EYE_INK, stroke_width=5,
                          stroke_linecap="round")
        mouth = f"M10,10 Q{w/2},6 {w-10},10 Q{w-12},{h-4} {w/2},{h-4} Q12,{h-4} 10,10 Z"
        return (K.path(mouth, fill="#b23a5a", stroke=EYE_INK, stroke_width=3.5, stroke_linejoin="round") +
                K.ellipse(w / 2, h - 12, 12, 7, fill="#ff8aa5") +
                K.path(f"M14,12 Q{w/2},16 {w-14},12", fill="none", stroke="#ffffff", stroke_width=4,
                       stroke_linecap="round"))
    return Part("mouth_" + kind, w, h, (w / 2, h / 2), draw)


def cheeks_part(look):
    w, h = 150, 30
    def draw(doc):
        return "".join(K.ellipse(cx, h / 2, 18, 10, fill=BLUSH_PINK, opacity=0.5) for cx in (22, w - 22))
    return Part("cheeks", w, h, (w / 2, h / 2), draw)


def upper_arm_part(look):
    w, h = 68, 136
    def draw(doc):
        s, c = look.skin, look.outfit
        out = [K.path(K.capsule(w / 2, 18, w / 2, h - 22, 21), fill=doc.linear([(0, K.tint(s, 0.1)), (1, s)]),
                      stroke=_outline(s), stroke_width=3.5)]
        sleeve = f"M6,22 C6,4 {w-6},4 {w-6},22 L{w-4},66 C{w/2+12},74 {w/2-12},74 4,66 Z"
        out.append(K.path(sleeve, fill=doc.linear([(0, K.tint(c, 0.25)), (1, c)]), stroke=_outline(c),
                          stroke_width=3.5, stroke_linejoin="round"))
        out.append(K.path(f"M6,64 C{w/2-10},74 {w/2+10},74 {w-6},64", fill="none", stroke="#ffffff",
                          stroke_width=5, stroke_linecap="round", opacity=0.85))
        return "".join(out)
    return Part("upper_arm", w, h, (w / 2, 18), draw)


def forearm_part(look):
    w, h = 56, 124
    def draw(doc):
        s = look.skin
        return K.path(K.capsule(w / 2, 16, w / 2, h - 16, 18),
                      fill=doc.linear([(0, K.tint(s, 0.12)), (1, s)], 0, 0, 1, 0),
                      stroke=_outline(s), stroke_width=3.5)
    return Part("forearm", w, h, (w / 2, 14), draw)


def hand_part(look):
    w, h = 76, 84
    def draw(doc):
        s = look.skin
        line = _outline(s)
        out = []
        # four fingers and a thumb, pointing down from the wrist (the arm hangs down at rest)
        for i, (fx, ln) in enumerate([(-15, 30), (-5, 35), (5, 34), (15, 28)]):
            out.append(K.path(K.capsule(w / 2 + fx, 40, w / 2 + fx * 1.15, 40 + ln, 6.5), fill=s,
                              stroke=line, stroke_width=3))
        out.append(K.path(K.capsule(w / 2 - 22, 30, w / 2 - 31, 54, 7), fill=s, stroke=line, stroke_width=3))
        out.append(K.ellipse(w / 2, 34, 23, 22, fill=s, stroke=line, stroke_width=3))
        out.append(K.ellipse(w / 2, 36, 21, 20, fill=s))
        for fx in (-15, -5, 5, 15):
            out.append(K.ellipse(w / 2 + fx * 1.1, 66 + (abs(fx) < 10) * 4, 3.2, 2.6, fill=look.accent))
        out.append(K.ellipse(w / 2 - 8, 28, 8, 5, fill="#ffffff", opacity=0.35))
        return "".join(out)
    return Part("hand", w, h, (w / 2, 12), draw)


def hair_parts(look):
    """The hair behind the head, the fringe in front, and the style's own pieces with the bones
    that carry them: (parts, extra bones, back slots, front slots)."""
    hc = look.hair
    line = K.shade(hc, 0.35)
    hi = K.tint(hc, 0.35)
    parts, bones, back, front = [], [], [], []

    def hair_fill(doc):
        return doc.linear([(0, K.tint(hc, 0.18)), (0.6, hc), (1, K.shade(hc, 0.12))])

    # back hair, pivot at the top of the head: a shape mirrored about the middle, given by its
    # right half (px in from the right edge, px down from the top): the crown, the side and the
    # lower end, and how far from the middle the ends stop (0: they meet in the middle)
    w, h, pivot_y, top, side, low, flat = {
        "bob": (250, 214, 30, 8, ((20, 8), (6, 70), (10, 150)), ((12, 196), (40, -6), (64, -10)), 61),
        "puffs": (230, 150, 24, 10, ((24, 10), (10, 58), (12, 112)), ((14, 132), (30, -6), (115, -8)), 0),
    }.get(look.style, (236, 190, 24, 8, ((22, 8), (8, 60), (12, 120)), ((14, 160), (30, -8), (56, -12)), 62))

    def back_draw(doc, w=w, h=h, top=top, side=side, low=low, flat=flat):
        def pt(p, mirror):
            x = p[0] if mirror else w - p[0]
            y = p[1] if p[1] >= 0 else h + p[1]
            return f"{K.f(x)},{K.f(y)}"
        right = f"M{K.f(w / 2)},{top} C{pt(side[0], 0)} {pt(side[1], 0)} {pt(side[2], 0)} " \
                f"C{pt(low[0], 0)} {pt(low[1], 0)} {pt(low[2], 0)}"
        bottom = f" L{pt(low[2], 1)}" if flat else ""
        left = f" C{pt(low[1], 1)} {pt(low[0], 1)} {pt(side[2], 1)} C{pt(side[1], 1)} {pt(side[0], 1)} " \
               f"{K.f(w / 2)},{top} Z"
        return K.path(right + bottom + left, fill=hair_fill(doc), stroke=line, stroke_width=4)
    parts.append(Part("hair_back", w, h, (w / 2, pivot_y), back_draw))
    back.append(("hair_back", "hair_back", "hair_back"))

    # the fringe
    if look.style == "bob":
        w, h = 214, 110
        def front_draw(doc, w=w, h=h):
            d = (f"M14,96 C8,40 50,8 {w/2},8 C{w-50},8 {w-8},40 {w-14},96 "
                 f"C{w-30},70 {w-40},64 {w-48},62 L48,62 C40,64 30,70 14,96 Z")
            bangs = "".join(K.path(f"M{x},58 L{x+8},70", stroke=line, stroke_width=3, stroke_linecap="round")
                            for x in range(60, w - 60, 22))
            return (K.path(d, fill=hair_fill(doc), stroke=line, stroke_width=4, stroke_linejoin="round") + bangs +
                    K.path(f"M52,34 C76,20 110,18 140,24", fill="none", stroke=hi, stroke_width=8,
                           stroke_linecap="round", opacity=0.7))
    elif look.style == "puffs":
        w, h = 200, 90
        def front_draw(doc, w=w, h=h):
            d = (f"M16,78 C12,34 52,8 {w/2},8 C{w-52},8 {w-12},34 {w-16},78 C{w-40},50 {w/2+30},44 {w/2},50 "
                 f"C{w/2-30},44 40,50 16,78 Z")
            curls = "".join(K.circle(x, 12 + (i % 2) * 6, 9, fill=hc, stroke=line, stroke_width=2.5)
                            for i, x in enumerate(range(40, w - 30, 20)))
            return curls + K.path(d, fill=hair_fill(doc), stroke=line, stroke_width=4) + \
                K.path(f"M56,30 C80,20 110,18 134,22", fill="none", stroke=hi, stroke_width=6,
                       stroke_linecap="round", opacity=0.5)
    else:
        w, h = 210, 104
        def front_draw(doc, w=w, h=h):
            # side-swept fringe
            d = (f"M14,94 C6,40 50,8 {w/2},8 C{w-48},8 {w-6},40 {w-14},94 C{w-24},64 {w-60},46 {w/2+6},44 "
                 f"C{w/2-30},60 40,70 14,94 Z")
            return (K.path(d, fill=hair_fill(doc), stroke=line, stroke_width=4, stroke_linejoin="round") +
                    K.path(f"M50,36 C74,22 110,18 142,26", fill="none", stroke=hi, stroke_width=8,
                           stroke_linecap="round", opacity=0.7))
    parts.append(Part("hair_front", w, h, (w / 2, 50), front_draw))
    front.append(("hair_front", "hair_front", "hair_front"))

    if look.style == "ponytail":
        # a high ponytail in three pieces that swing, tied with a scrunchie
        seg = [(64, 96), (58, 92), (48, 84)]
        names = ["pony_1", "pony_2", "pony_3"]
        for i, (w, h) in enumerate(seg):
            def pdraw(doc, w=w, h=h, i=i):
                d = (f"M{w/2},4 C{w-4},10 {w-2},{h*0.5} {w/2+4},{h-2} C{4},{h*0.6} 2,14 {w/2},4 Z"
                     if i < 2 else f"M{w/2},4 C{w-2},14 {w-6},{h*0.6} {w/2-4},{h-2} C8,{h*0.55} 4,14 {w/2},4 Z")
                return (K.path(d, fill=hair_fill(doc), stroke=line, stroke_width=3.5) +
                        K.path(f"M{w/2-6},16 C{w/2-8},{h*0.4} {w/2-4},{h*0.6} {w/2},{h*0.75}", fill="none",
                               stroke=hi, stroke_width=5, stroke_linecap="round", opacity=0.6))
            parts.append(Part(names[i], w, h, (w / 2, 8), pdraw))
        bones += [("pony_1", "head", 0.118, 0.27, 70), ("pony_2", "pony_1", 0, -0.125, -28),
                  ("pony_3", "pony_2", 0, -0.12, -22)]
        back[:0] = [("pony_3", "pony_3", "pony_3"), ("pony_2", "pony_2", "pony_2"), ("pony_1", "pony_1", "pony_1")]
        def scr(doc):
            return (K.ellipse(30, 24, 26, 18, fill=doc.linear([(0, K.tint(PINK, 0.3)), (1, PINK)]),
                              stroke=K.shade(PINK, 0.35), stroke_width=3) +
                    K.ellipse(22, 18, 8, 5, fill="#ffffff", opacity=0.6))
        parts.append(Part("scrunchie", 60, 48, (30, 24), scr))
        bones.append(("scrunchie", "head", 0.118, 0.27, 70))
        front.append(("scrunchie", "scrunchie", "scrunchie"))
    elif look.style == "puffs":
        for side, nm in ((-1, "puff_l"), (1, "puff_r")):
            def pdraw(doc):
                lobes = "".join(K.circle(48 + 28 * math.cos(a), 48 + 28 * math.sin(a), 22, fill=hc)
                                for a in [i * math.pi / 4 for i in range(8)])
                outline = "".join(K.circle(48 + 28 * math.cos(a), 48 + 28 * math.sin(a), 22, fill="none",
                                           stroke=line, stroke_width=4)
                                  for a in [i * math.pi / 4 for i in range(8)])
                return (outline + lobes + K.circle(48, 48, 36, fill=hair_fill(doc)) +
                        K.circle(36, 34, 12, fill=hi, opacity=0.45))
            parts.append(Part(nm, 96, 96, (48, 48), pdraw))
            bones.append((nm, "head", side * 0.13, 0.285, 0))
            back.insert(0, (nm, nm, nm))
        def band(doc):
            return (K.rect(4, 4, 40, 18, rx=9, fill=CORAL, stroke=K.shade(CORAL, 0.35), stroke_width=3) +
                    K.rect(10, 7, 14, 5, rx=2.5, fill="#ffffff", opacity=0.6))
        parts.append(Part("band", 48, 26, (24, 13), band))
        for side, nm in ((-1, "band_l"), (1, "band_r")):
            bones.append((nm, "head", side * 0.1, 0.245, side * -35))
            front.append((nm, nm, "band"))
        def hoop(doc):
            return K.circle(14, 16, 10, fill="none", stroke=GOLD, stroke_width=4)
        parts.append(Part("earring", 28, 30, (14, 6), hoop))
        for side, nm in ((-1, "earring_l"), (1, "earring_r")):
            bones.append((nm, "head", side * 0.147, 0.135, 0))
            front.append((nm, nm, "earring"))
    elif look.style == "bob":
        def fl(doc):
            return (K.path(K.flower(36, 36, 5, 32, 24), fill=doc.radial([(0, "#ffffff"), (1, ROSE)]),
                           stroke=K.shade(ROSE, 0.35), stroke_width=3) + K.circle(36, 36, 9, fill=LEMON) +
                    K.circle(33, 33, 3, fill="#ffffff", opacity=0.8))
        parts.append(Part("flower", 72, 72, (36, 36), fl))
        bones.append(("flower", "head", 0.105, 0.26, 0))
        front.append(("flower", "flower", "flower"))
    else:  # braid over the right shoulder, with a bow
        for i, nm in enumerate(["braid_1", "braid_2", "braid_3"]):
            def bdraw(doc, i=i):
                w, h = 58, 70
                lobes = (K.ellipse(w / 2, 22, 24, 20, fill=hair_fill(doc), stroke=line, stroke_width=3.5) +
                         K.ellipse(w / 2, 50, 22, 19, fill=hair_fill(doc), stroke=line, stroke_width=3.5) +
                         K.path(f"M{w/2-14},14 Q{w/2},30 {w/2+14},26", fill="none", stroke=hi, stroke_width=4,
                                stroke_linecap="round", opacity=0.6))
                return lobes
            parts.append(Part(nm, 58, 70, (29, 8), bdraw))
        def tip(doc):
            return (K.path("M20,4 C34,10 36,30 22,44 C10,32 6,12 20,4 Z", fill=hair_fill(doc), stroke=line,
                           stroke_width=3))
        parts.append(Part("braid_tip", 40, 48, (20, 6), tip))
        bones += [("braid_1", "head", 0.095, 0.06, 8), ("braid_2", "braid_1", 0, -0.085, 6),
                  ("braid_3", "braid_2", 0, -0.085, 6), ("braid_tip", "braid_3", 0, -0.085, 0)]
        def bow(doc):
            c = PINK
            return (K.path("M40,26 C22,6 6,10 8,26 C6,42 22,46 40,26 Z", fill=c, stroke=K.shade(c, 0.35),
                           stroke_width=3) +
                    K.path("M40,26 C58,6 74,10 72,26 C74,42 58,46 40,26 Z", fill=c, stroke=K.shade(c, 0.35),
                           stroke_width=3) +
                    K.circle(40, 26, 8, fill=K.tint(c, 0.3), stroke=K.shade(c, 0.35), stroke_width=3))
        parts.append(Part("bow", 80, 52, (40, 26), bow))
        bones.append(("bow", "braid_tip", 0, 0.0, 0))
        front += [("braid_1", "braid_1", "braid_1"), ("braid_2", "braid_2", "braid_2"),
                  ("braid_3", "braid_3", "braid_3"), ("braid_tip", "braid_tip", "braid_tip"),
                  ("bow", "bow", "bow")]
    return parts, bones, back, front


# ---------------------------------------------------------------------------------------------
# The rig


def u(px):
    return round(px / PPU, 5)


def character_rig(look):
    """(parts, bones, slots): bones as (name, parent, x, y, rotation) in world units; slots as
    (slot, bone, setup attachment) back to front."""
    hair, extra_bones, back_slots, front_slots = hair_parts(look)
    parts = [torso_part(look), neck_part(look), head_part(look), eyes_part(look, "open"),
             eyes_part(look, "shut"), eyes_part(look, "happy"), brows_part(look), mouth_part(look, "smile"),
             mouth_part(look, "open"), cheeks_part(look), upper_arm_part(look), forearm_part(look),
             hand_part(look)] + hair
    bones = [("root", None, 0, 0, 0), ("torso", "root", 0, 0, 0), ("neck", "torso", 0, 0.272, 0),
             ("head", "neck", 0, 0.04, 0), ("eyes", "head", 0, 0.115, 0), ("brows", "head", 0, BROWS_Y, 0),
             ("mouth", "head", 0, 0.045, 0), ("cheeks", "head", 0, 0.074, 0),
             ("hair_back", "head", 0, 0.265, 0), ("hair_front", "head", 0, 0.225, 0)]
    for side, s in (("l", -1), ("r", 1)):
        bones += [(f"shoulder_{side}", "torso", s * 0.152, 0.218, s * 8), (f"elbow_{side}", f"shoulder_{side}", 0, -0.165, 0),
                  (f"wrist_{side}", f"elbow_{side}", 0, -0.15, 0)]
    bones += extra_bones
    slots = back_slots + [("neck", "neck", "neck"), ("torso", "torso", "torso")]
    slots += [("head", "head", "head"), ("cheeks", "cheeks", "cheeks"), ("eyes", "eyes", "eyes_open"),
              ("brows", "brows", "brows"), ("mouth", "mouth", "mouth_smile")]
    slots += front_slots
    for side in ("l", "r"):
        slots += [(f"upper_arm_{side}", f"shoulder_{side}", "upper_arm"), (f"forearm_{side}", f"elbow_{side}", "forearm"),
                  (f"hand_{side}", f"wrist_{side}", "hand")]
    return parts, bones, slots


def pack(parts, width):
    """Shelf packing, tallest first. Returns the atlas height (a multiple of 64)."""
    x = y = shelf = 0
    for p in sorted(parts, key=lambda p: -p.h):
        w, h = p.w + 2 * PAD, p.h + 2 * PAD
        if x + w > width:
            x, y, shelf = 0, y + shelf, 0
        p.region = (x + PAD, y + PAD, p.w, p.h)
        x += w
        shelf = max(shelf, h)
    return ((y + shelf + 63) // 64) * 64


def atlas_svg(parts, w, h):
    doc = K.Doc(w, h)
    for p in parts:
        x, y, pw, ph = p.region
        doc.add(f'<svg x="{x}" y="{y}" width="{pw}" height="{ph}" viewBox="0 0 {pw} {ph}" overflow="hidden">'
                f'{p.draw(doc)}</svg>')
    return doc.svg()


def attachment_json(part, slot, name=None):
    x, y, w, h = part.region
    px, py = part.pivot
    return {"slot": slot, "name": name or part.name, "region": [x, y, w, h],
            "x": u(w / 2 - px), "y": u(py - h / 2), "width": u(w), "height": u(h)}


# Animation helpers: keys are (time, value[, curve]); the default curve is a flat Hermite ease.
def keys(*ks, curve="hermite"):
    out = []
    for k in ks:
        t, v = k[0], k[1]
        c = k[2] if len(k) > 2 else curve
        out.append({"time": round(t, 4), "value": v if isinstance(v, list) else round(v, 4), "curve": c})
    return out


def wave_keys(t0, t1, period, lo, hi):
    """A back-and-forth swing between lo and hi from t0 to t1."""
    out, t, up = [], t0, True
    while t < t1 - 1e-6:
        out.append((t, hi if up else lo))
        t += period / 2
        up = not up
    out.append((t1, lo))
    return out


def blink_keys(times, duration, open_name, shut_name, length=0.12):
    out = [{"time": 0, "name": open_name}]
    for t in times:
        out += [{"time": t, "name": shut_name}, {"time": round(t + length, 4), "name": open_name}]
    return out


def greeting(look, bone_names, slot_names):
    """Hello (3.2 s, looped): breathing, a head tilt, the right arm waving at the player, two
    blinks, talking, the hair swinging."""
    D = 3.2
    b = {}
    b["root"] = {"translate": keys((0, [0, 0]), (0.8, [0, 0.006]), (1.6, [0, 0]), (2.4, [0, 0.006]), (D, [0, 0]))}
    b["torso"] = {"scale": keys((0, [1, 1]), (0.8, [1.0, 1.018]), (1.6, [1, 1]), (2.4, [1.0, 1.018]), (D, [1, 1])),
                  "rotate": keys((0, 0), (1.0, 2), (2.2, -1.5), (D, 0))}
    b["head"] = {"rotate": keys((0, 0), (0.7, 6), (1.5, 3), (2.3, -5), (D, 0))}
    b["shoulder_r"] = {"rotate": keys((0, 8), (0.35, 150), (2.45, 150), (2.85, 8), (D, 8))}
    b["elbow_r"] = {"rotate": keys(*([(0, 0), (0.35, 20)] + wave_keys(0.5, 2.3, 0.42, -12, 34) + [(2.6, 0), (D, 0)]))}
    b["wrist_r"] = {"rotate": keys((0, 0), (0.4, 10), (2.4, 10), (2.7, 0), (D, 0))}
    b["shoulder_l"] = {"rotate": keys((0, -8), (1.2, -12), (2.4, -6), (D, -8))}
    b["elbow_l"] = {"rotate": keys((0, 0), (1.2, 8), (D, 0))}
    b["brows"] = {"translate": keys((0, [0, BROWS_Y]), (0.4, [0, BROWS_UP]), (2.4, [0, BROWS_UP]), (2.8, [0, BROWS_Y]),
                                    (D, [0, BROWS_Y]))}
    for hb, amp in (("hair_back", 2.5), ("hair_front", 1.5)):
        b[hb] = {"rotate": keys((0, 0), (0.9, -amp), (1.7, amp * 0.6), (2.5, -amp * 0.5), (D, 0))}
    for i, nm in enumerate(["pony_1", "pony_2", "pony_3", "braid_1", "braid_2", "braid_3"]):
        if nm in bone_names:
            base = bone_names[nm]
            amp = 6 + 3 * (i % 3)
            b[nm] = {"rotate": keys((0, base), (0.8 + 0.1 * (i % 3), base + amp), (1.9, base - amp), (D, base))}
    for nm in ("puff_l", "puff_r"):
        if nm in bone_names:
            b[nm] = {"scale": keys((0, [1, 1]), (0.8, [1.05, 0.96]), (1.6, [1, 1]), (2.4, [1.05, 0.96]), (D, [1, 1]))}
    s = {
        "eyes": {"attachment": blink_keys([1.15, 2.95], D, "eyes_open", "eyes_shut")},
        "mouth": {"attachment": [{"time": 0, "name": "mouth_smile"}, {"time": 0.45, "name": "mouth_open"},
                                 {"time": 0.8, "name": "mouth_smile"}, {"time": 1.0, "name": "mouth_open"},
                                 {"time": 1.5, "name": "mouth_smile"}]},
        "cheeks": {"color": keys((0, [1, 1, 1, 0.8]), (0.8, [1, 1, 1, 1]), (1.6, [1, 1, 1, 0.8]), (D, [1, 1, 1, 0.8]),
                                 curve="linear")},
    }
    return {"duration": D, "bones": b, "slots": s}


def celebration(look, bone_names, slot_names):
    """Celebrate (1.2 s, looped): the character stands in the middle of the screen, larger, and
    jumps for joy with both arms up, happy eyes and an open smile; the hair bounces."""
    D = 1.2
    # The root's move is in the object's space (the character object stands at the greeting
    # place), its scale applies to everything under it; the jump is added to the move.
    ox, oy = CELEBRATE_POSITION[0] - GREET_POSITION[0], CELEBRATE_POSITION[1] - GREET_POSITION[1]
    S = CELEBRATE_SCALE
    b = {}
    b["root"] = {
        "translate": keys((0, [ox, oy]), (0.14, [ox, oy - 0.012]), (0.46, [ox, oy + 0.13]), (0.78, [ox, oy]),
                          (0.9, [ox, oy - 0.01]), (D, [ox, oy])),
        "scale": keys((0, [S, S]), (0.14, [S * 1.05, S * 0.94]), (0.32, [S * 0.97, S * 1.05]), (0.6, [S, S]),
                      (0.86, [S * 1.05, S * 0.95]), (D, [S, S])),
    }
    b["shoulder_r"] = {"rotate": keys((0, 150), (0.46, 165), (0.9, 148), (D, 150))}
    b["shoulder_l"] = {"rotate": keys((0, -150), (0.46, -165), (0.9, -148), (D, -150))}
    b["elbow_r"] = {"rotate": keys(*wave_keys(0, D, 0.3, -10, 22))}
    b["elbow_l"] = {"rotate": keys(*wave_keys(0, D, 0.3, 10, -22))}
    b["head"] = {"rotate": keys((0, 0), (0.3, 5), (0.6, 0), (0.9, -5), (D, 0))}
    b["brows"] = {"translate": keys((0, [0, BROWS_UP]), (D, [0, BROWS_UP]))}
    b["hair_back"] = {"scale": keys((0, [1, 1]), (0.46, [1, 0.96]), (0.8, [1, 1.03]), (D, [1, 1]))}
    for i, nm in enumerate(["pony_1", "pony_2", "pony_3", "braid_1", "braid_2", "braid_3"]):
        if nm in bone_names:
            base = bone_names[nm]
            b[nm] = {"rotate": keys((0, base), (0.46, base + 12), (0.8, base - 10), (D, base))}
    for nm in ("puff_l", "puff_r"):
        if nm in bone_names:
            b[nm] = {"scale": keys((0, [1, 1]), (0.46, [0.95, 1.07]), (0.8, [1.06, 0.95]), (D, [1, 1]))}
    s = {
        "eyes": {"attachment": [{"time": 0, "name": "eyes_happy"}]},
        "mouth": {"attachment": [{"time": 0, "name": "mouth_open"}]},
    }
    return {"duration": D, "bones": b, "slots": s}


def character_json(look, parts, bones, slots, atlas_path, atlas_size):
    by_name = {p.name: p for p in parts}
    bone_rot = {n: r for n, _, _, _, r in bones}
    attachments = []
    for slot, _, setup in slots:
        if setup in ("eyes_open",):
            for k in ("open", "shut", "happy"):
                attachments.append(attachment_json(by_name["eyes_" + k], slot))
        elif setup == "mouth_smile":
            for k in ("smile", "open"):
                attachments.append(attachment_json(by_name["mouth_" + k], slot))
        else:
            attachments.append(attachment_json(by_name[setup], slot))
    rig = {
        "name": look.name,
        "atlas": atlas_path,
        "size": list(atlas_size),
        "bones": [dict({"name": n}, **({"parent": p} if p else {"scale": [GREET_SCALE, GREET_SCALE]}), x=x, y=y,
                       rotation=r) for n, p, x, y, r in bones],
        "slots": [{"name": s, "bone": b, "attachment": a} for s, b, a in slots],
        "attachments": attachments,
        "animations": {"Hello": greeting(look, bone_rot, [s for s, _, _ in slots]),
                       "Celebrate": celebration(look, bone_rot, [s for s, _, _ in slots])},
    }
    return json.dumps(rig, indent=None, separators=(",", ":")) + "\n"


# ---------------------------------------------------------------------------------------------
# Confetti: pieces that burst from one point, tumble and fall, then fade (3 s, played once).

CONFETTI_COLOURS = [PINK, LEMON, MINT, SKY, LILAC, CORAL, GOLD, ROSE]
CONFETTI_PIECES = 36


def confetti_parts():
    parts = []
    for i, col in enumerate(CONFETTI_COLOURS):
        kind = i % 4
        def draw(doc, col=col, kind=kind):
            line = K.shade(col, 0.3)
            if kind == 0:
                return K.rect(3, 7, 26, 14, rx=4, fill=col, stroke=line, stroke_width=2)
            if kind == 1:
                return K.circle(16, 14, 10, fill=col, stroke=line, stroke_width=2)
            if kind == 2:
                return K.path(K.star(16, 15, 5, 13, 6, round_=0.3), fill=col, stroke=line, stroke_width=2)
            return K.path(K.heart(16, 15, 22), fill=col, stroke=line, stroke_width=2)
        parts.append(Part(f"piece_{i}", 32, 28, (16, 14), draw))
    return parts


def confetti_json(parts, atlas_path, size):
    bones = [{"name": "root"}]
    slots, atts, anim_bones, anim_slots = [], [], {}, {}
    D = 3.0
    for i in range(CONFETTI_PIECES):
        n = f"c{i}"
        a = -math.pi / 2 + (i + 0.5) / CONFETTI_PIECES * 2 * math.pi
        ring = 0.35 + 0.25 * ((i * 7) % 5) / 4
        px, py = math.cos(a) * ring * 0.9, math.sin(a) * ring * 0.55 + 0.25
        fall = -0.55 - 0.2 * ((i * 3) % 4) / 3
        drift = 0.06 * (1 if i % 2 else -1)
        bones.append({"name": n, "parent": "root"})
        part = parts[i % len(parts)]
        slots.append({"name": n, "bone": n, "attachment": part.name})
        att = attachment_json(part, n)
        atts.append(att)
        spin = (1 if i % 3 else -1) * (300 + 40 * (i % 5))
        anim_bones[n] = {
            "translate": [{"time": 0, "value": [0, 0], "curve": "hermite", "out": [px * 5, py * 5]},
                          {"time": 0.55, "value": [round(px, 4), round(py, 4)], "curve": "hermite"},
                          {"time": D, "value": [round(px + drift, 4), round(fall, 4)]}],
            "rotate": keys((0, 0, "linear"), (D, spin)),
            "scale": keys((0, [0.3, 0.3]), (0.25, [1, 1]), (1.2, [1, 0.4]), (1.8, [1, 1]), (2.4, [1, 0.5]), (D, [1, 1])),
        }
        anim_slots[n] = {"color": keys((0, [1, 1, 1, 1]), (2.3, [1, 1, 1, 1]), (D, [1, 1, 1, 0]), curve="linear")}
    rig = {"name": "Confetti", "atlas": atlas_path, "size": list(size), "bones": bones, "slots": slots,
           "attachments": atts, "animations": {"Burst": {"duration": D, "bones": anim_bones, "slots": anim_slots}}}
    return json.dumps(rig, separators=(",", ":")) + "\n"


# ---------------------------------------------------------------------------------------------
# Icons


def setup_world(bones):
    """Each bone's setup transform to skeleton space, as (a, b, c, d, tx, ty) with
    x' = a x + b y + tx, y' = c x + d y + ty."""
    world = {}
    for n, p, x, y, r in bones:
        cs, sn = math.cos(math.radians(r)), math.sin(math.radians(r))
        local = (cs, -sn, sn, cs, x, y)
        if p:
            A = world[p]
            local = (A[0] * local[0] + A[1] * local[2], A[0] * local[1] + A[1] * local[3],
                     A[2] * local[0] + A[3] * local[2], A[2] * local[1] + A[3] * local[3],
                     A[0] * x + A[1] * y + A[4], A[2] * x + A[3] * y + A[5])
        world[n] = local
    return world


ARM_SLOTS = {"upper_arm_l", "upper_arm_r", "forearm_l", "forearm_r", "hand_l", "hand_r"}


def compose(doc, parts, bones, slots, centre, scale, at, skip=ARM_SLOTS, swap=None):
    """The rig's parts at their setup pose as SVG in `doc`: the skeleton point `centre` (world
    units) lands on the picture point `at` (px, y down), `scale` picture px per world unit.
    `skip` leaves slots out; `swap` maps a slot to another attachment (happy eyes, for one)."""
    by_name = {p.name: p for p in parts}
    world = setup_world(bones)
    cx, cy = centre
    out = []
    for slot, bone, setup in slots:
        if slot in skip:
            continue
        part = by_name[(swap or {}).get(slot, setup)]
        a, b_, c, d, tx, ty = world[bone]
        # part px (y down, origin top-left) -> bone units -> skeleton units -> picture px (y down)
        px, py = part.pivot
        k = 1 / PPU
        # bone point (bx, by) = ((x - px) k, (py - y) k); skeleton = A (bx, by) + t
        # picture = (at.x + (sx - cx) scale, at.y - (sy - cy) scale)
        m_a, m_c = a * k * scale, -b_ * k * scale
        m_b, m_d = -c * k * scale, d * k * scale
        m_e = at[0] + (a * (-px * k) + b_ * (py * k) + tx - cx) * scale
        m_f = at[1] - (c * (-px * k) + d * (py * k) + ty - cy) * scale
        out.append(f'<g transform="matrix({K.f(m_a)} {K.f(m_b)} {K.f(m_c)} {K.f(m_d)} {K.f(m_e)} {K.f(m_f)})">'
                   f'{part.draw(doc)}</g>')
    return "".join(out)


def face_centre(bones):
    """The middle of the face in skeleton units (world units at the setup pose)."""
    head = setup_world(bones)["head"]
    return head[4], head[5] + 0.14


def icon_svg(look, parts, bones, slots):
    """The face in a round frame, composed from the rig's own parts at their setup pose."""
    scale = ICON / 0.46  # icon px per world unit
    doc = K.Doc(ICON, ICON)
    r = ICON / 2 - 5
    clip = doc.clip(K.circle(ICON / 2, ICON / 2, r))
    bg = doc.radial([(0, K.tint(look.outfit, 0.8)), (1, K.tint(look.outfit, 0.4))])
    body = [K.circle(ICON / 2, ICON / 2, r, fill=bg),
            compose(doc, parts, bones, slots, face_centre(bones), scale, (ICON / 2, ICON / 2))]
    doc.add(f'<g clip-path="{clip}">{"".join(body)}</g>')
    doc.add(K.circle(ICON / 2, ICON / 2, r, fill="none", stroke="#ffffff", stroke_width=6))
    doc.add(K.circle(ICON / 2, ICON / 2, ICON / 2 - 2, fill="none", stroke=K.shade(look.outfit, 0.2),
                     stroke_width=2.5, opacity=0.6))
    return doc.svg()


# ---------------------------------------------------------------------------------------------
# What the art build asks for


def _skeleton_path(name):
    return f"Skeleton/{name}"


def _icon_path(look):
    return f"Sprite/Character/Icon_{look.name}"


def _built():
    out = []
    for look in LOOKS:
        parts, bones, slots = character_rig(look)
        h = pack(parts, ATLAS_W)
        out.append((look, parts, bones, slots, h))
    return out


def items():
    out = []
    for look, parts, bones, slots, h in _built():
        out.append(Item(_skeleton_path(look.name) + "/Atlas", atlas_svg(parts, ATLAS_W, h), ATLAS_W, h,
                        family="character"))
        out.append(Item(_icon_path(look), icon_svg(look, parts, bones, slots), ICON, ICON,
                        family="character"))
    cparts = confetti_parts()
    ch = pack(cparts, 128)
    out.append(Item(_skeleton_path("Confetti") + "/Atlas", atlas_svg(cparts, 128, ch), 128, ch, family="character"))
    return out


def data_files():
    """(resource path with extension, text): the skeleton files."""
    out = []
    for look, parts, bones, slots, h in _built():
        out.append((_skeleton_path(look.name) + ".json",
                    character_json(look, parts, bones, slots, _skeleton_path(look.name) + "/Atlas", (ATLAS_W, h))))
    cparts = confetti_parts()
    ch = pack(cparts, 128)
    out.append((_skeleton_path("Confetti") + ".json", confetti_json(cparts, _skeleton_path("Confetti") + "/Atlas",
                                                                    (128, ch))))
    return out


def header_lines():
    def f(v):
        return f"{v:.4f}f"
    lines = ["// Characters: skeleton files \"Skeleton/<Name>\" (their atlases beside them) and the gallery",
             "// icons. Animations: kCharacterGreeting (looped), kCharacterFinal",
             "// (looped; it carries the character to the middle of the screen, larger), kConfettiBurst (once).",
             f"inline constexpr int kCharacterCount = {len(LOOKS)};"]
    lines.append("inline constexpr const char* kCharacterSkeleton[kCharacterCount] = {" +
                 ", ".join(f'"{_skeleton_path(l.name)}"' for l in LOOKS) + "};")
    lines.append("inline constexpr const char* kCharacterIcon[kCharacterCount] = {" +
                 ", ".join(f'"{_icon_path(l)}"' for l in LOOKS) + "};")
    lines.append("inline constexpr const char* kCharacterTag[kCharacterCount] = {" +
                 ", ".join(f'"{l.tag}"' for l in LOOKS) + "};")
    lines.append("// Skin colours (r, g, b) in 0..1, also the hand's skin when the character is chosen.")
    lines.append("inline constexpr float kCharacterSkin[kCharacterCount][3] = {" +
                 ", ".join("{" + ", ".join(f(c) for c in skin_colour(l)[:3]) + "}" for l in LOOKS) + "};")
    lines += [
        'inline constexpr const char* kCharacterGreeting = "Hello";',
        'inline constexpr const char* kCharacterFinal = "Celebrate";',
        f'inline constexpr const char* kConfettiSkeleton = "{_skeleton_path("Confetti")}";',
        'inline constexpr const char* kConfettiBurst = "Burst";',
        "// Where a character's waist stands at step 0 (world units), and the celebration's place.",
        f"inline constexpr Vec2 kCharacterGreetPosition = {{{f(GREET_POSITION[0])}, {f(GREET_POSITION[1])}}};",
        f"inline constexpr Vec2 kCharacterCelebratePosition = {{{f(CELEBRATE_POSITION[0])}, "
        f"{f(CELEBRATE_POSITION[1])}}};",
        f"inline constexpr float kCharacterCelebrateScale = {f(CELEBRATE_SCALE)};",
        "",
    ]
    return lines
