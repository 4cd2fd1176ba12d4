# The nail library: for each finger 0..4 and shape 0..4 the three stacked layers
# (Nail = bare plate and cuticle, Color = the lacquer area the player paints, Glare = the shine),
# all of one size per finger so they align exactly. The geometry here is also what the close-up
# fingers and the whole hand are built around (hand.py reads NAIL_CANVAS and geometry()).
from dataclasses import dataclass

import svgkit as K
from palette import (Item, LACQUER_BASE, NAIL_FREE_EDGE, NAIL_LINE, NAIL_LUNULA, NAIL_PLATE,
                     NAIL_PLATE_DEEP)

SHAPES = ["square", "round", "almond", "stiletto", "coffin"]
FINGERS = ["thumb", "index", "middle", "ring", "little"]

# Canvas of each finger's nail images in pixels (ppu 640: one pixel per reference pixel in the
# close-up). Thumb widest, little finger narrowest.
NAIL_CANVAS = [(280, 354), (232, 346), (242, 368), (226, 344), (220, 300)]
PPU = 640.0         # nail images: one pixel per reference pixel in the close-up
MARGIN = 5          # transparent border around the longest shape
RIM = 8             # width of bare nail left around the lacquer
TOP = {"square": 0.13, "round": 0.09, "almond": 0.03, "stiletto": 0.0, "coffin": 0.045}
TIP = {"square": 0.0, "round": 0.28, "almond": 0.50, "stiletto": 0.78, "coffin": 0.42}
FREE_EDGE = 0.80    # the fingertip ends this far (of the square nail's length) from the base


@dataclass
class NailGeom:
    w: int
    h: int
    cx: float
    hw: float       # half width of the plate at its widest
    hb: float       # half width where the base curve ends
    yb: float       # lowest point of the base (cuticle), SVG y grows downwards
    d: float        # depth of the rounded base
    yt: float       # top of the nail
    ys: float       # where the tip shape begins
    y_free: float   # smile line: where the fingertip flesh ends under the nail
    shape: str


def geometry(finger, shape):
    w, h = NAIL_CANVAS[finger]
    s = SHAPES[shape] if isinstance(shape, int) else shape
    cx = w / 2
    hw = w / 2 - MARGIN
    yb = h - MARGIN
    d = 0.40 * hw
    length = h - 2 * MARGIN
    yt = MARGIN + TOP[s] * length
    ys = yt + TIP[s] * (yb - yt)
    sq_top = MARGIN + TOP["square"] * length
    y_free = yb - FREE_EDGE * (yb - sq_top)
    return NailGeom(w, h, cx, hw, 0.93 * hw, yb, d, yt, ys, y_free, s)


def outline(g):
    """Closed path of the nail plate for geometry g."""
    cx, hw, hb, yb, d, yt, ys = g.cx, g.hw, g.hb, g.yb, g.d, g.yt, g.ys
    f = K.f
    y0 = yb - d                       # base curve meets the sides here
    if g.shape == "square":
        r = 0.22 * hw
        ys = yt + r
    elif g.shape == "coffin":
        pass
    # nearly straight sides that widen a little towards the tip, with a faint outward bow
    bow = 0.025 * hw
    a1 = (cx - hb - (hw - hb) / 3 - bow, y0 - (y0 - ys) / 3)
    a2 = (cx - hb - 2 * (hw - hb) / 3 - bow, y0 - 2 * (y0 - ys) / 3)
    d_ = f"M{f(cx - hb)},{f(y0)} C{f(a1[0])},{f(a1[1])} {f(a2[0])},{f(a2[1])} " \
         f"{f(cx - hw)},{f(ys)}"
    ht = ys - yt
    if g.shape == "square":
        d_ += (f" Q{f(cx - hw)},{f(yt)} {f(cx - hw + r)},{f(yt)} L{f(cx + hw - r)},{f(yt)}"
               f" Q{f(cx + hw)},{f(yt)} {f(cx + hw)},{f(ys)}")
    elif g.shape == "round":
        k = 0.5523
        d_ += (f" C{f(cx - hw)},{f(ys - k * ht)} {f(cx - k * hw)},{f(yt)} {f(cx)},{f(yt)}"
               f" C{f(cx + k * hw)},{f(yt)} {f(cx + hw)},{f(ys - k * ht)} {f(cx + hw)},{f(ys)}")
    elif g.shape == "almond":
        d_ += (f" C{f(cx - hw)},{f(ys - 0.55 * ht)} {f(cx - 0.26 * hw)},{f(yt)} {f(cx)},{f(yt)}"
               f" C{f(cx + 0.26 * hw)},{f(yt)} {f(cx + hw)},{f(ys - 0.55 * ht)} "
               f"{f(cx + hw)},{f(ys)}")
    elif g.shape == "stiletto":
        d_ += (f" C{f(cx - hw)},{f(ys - 0.32 * ht)} {f(cx - 0.36 * hw)},{f(yt + 0.30 * ht)} "
               f"{f(cx)},{f(yt)}"
               f" C{f(cx + 0.36 * hw)},{f(yt + 0.30 * ht)} {f(cx + hw)},{f(ys - 0.32 * ht)} "
               f"{f(cx + hw)},{f(ys)}")
    elif g.shape == "coffin":
        tw = 0.58 * hw
        r = 0.16 * hw
        # straight taper from the widest point to the flat tip, soft corners
        d_ += (f" L{f(cx - tw - 0.03 * hw)},{f(yt + r)}"
               f" Q{f(cx - tw)},{f(yt)} {f(cx - tw + r)},{f(yt)} L{f(cx + tw - r)},{f(yt)}"
               f" Q{f(cx + tw)},{f(yt)} {f(cx + tw + 0.03 * hw)},{f(yt + r)}"
               f" L{f(cx + hw)},{f(ys)}")
    # right side down, then the rounded base back to the start
    d_ += (f" C{f(2 * cx - a2[0])},{f(a2[1])} {f(2 * cx - a1[0])},{f(a1[1])} {f(cx + hb)},{f(y0)}"
           f" C{f(cx + hb)},{f(y0 + d * 0.62)} {f(cx + hb * 0.56)},{f(yb)} {f(cx)},{f(yb)}"
           f" C{f(cx - hb * 0.56)},{f(yb)} {f(cx - hb)},{f(y0 + d * 0.62)} {f(cx - hb)},{f(y0)} Z")
    return d_


def base_curve(g, offset=0.0):
    """Open path along the cuticle edge (the rounded base), pushed `offset` px outwards."""
    cx, hb, yb, d = g.cx, g.hb + offset, g.yb + offset, g.d
    y0 = g.yb - d
    f = K.f
    return (f"M{f(cx - hb)},{f(y0 - d * 0.5)} L{f(cx - hb)},{f(y0)} "
            f"C{f(cx - hb)},{f(y0 + d * 0.62 + offset * 0.4)} {f(cx - hb * 0.56)},{f(yb)} "
            f"{f(cx)},{f(yb)} C{f(cx + hb * 0.56)},{f(yb)} {f(cx + hb)},"
            f"{f(y0 + d * 0.62 + offset * 0.4)} {f(cx + hb)},{f(y0)} L{f(cx + hb)},"
            f"{f(y0 - d * 0.5)}")


def _lacquer_mask(doc, d):
    # the lacquer is the plate shrunk by RIM px: a black stroke of twice the rim eats the edge
    return doc.mask(K.path(d, fill="#ffffff", stroke="#000000", stroke_width=2 * RIM,
                           stroke_linejoin="round"))


def color_svg(finger, shape):
    g = geometry(finger, shape)
    doc = K.Doc(g.w, g.h)
    d = outline(g)
    m = _lacquer_mask(doc, d)
    doc.add(K.path(d, fill=LACQUER_BASE, mask=m))
    return doc.svg()


def nail_svg(finger, shape):
    g = geometry(finger, shape)
    doc = K.Doc(g.w, g.h)
    d = outline(g)
    clip = doc.clip(K.path(d))
    plate = doc.linear([(0, NAIL_PLATE, 1), (0.5, NAIL_PLATE), (0.85, NAIL_PLATE),
                        (1, NAIL_PLATE_DEEP)], 0, g.yt, 0, g.yb, user=True)
    sides = doc.linear([(0, NAIL_PLATE_DEEP, 0.85), (0.22, NAIL_PLATE_DEEP, 0.0),
                        (0.7, NAIL_PLATE_DEEP, 0.0), (1, NAIL_PLATE_DEEP, 0.95)],
                       g.cx - g.hw, 0, g.cx + g.hw, 0, user=True)
    soft = doc.blur(3.5)
    softer = doc.blur(7)
    f = K.f
    # smile line: the white free edge above the fingertip, lower at the sides
    sm = g.y_free
    free = (f"M{f(-10)},{f(-10)} L{f(g.w + 10)},{f(-10)} L{f(g.w + 10)},{f(sm + 0.10 * g.hw)} "
            f"C{f(g.cx + g.hw * 0.6)},{f(sm - 0.12 * g.hw)} {f(g.cx - g.hw * 0.6)},"
            f"{f(sm - 0.12 * g.hw)} {f(-10)},{f(sm + 0.10 * g.hw)} Z")
    lun = K.ellipse(g.cx, g.yb - g.d * 0.45, g.hb * 0.55, g.d * 0.62, fill=NAIL_LUNULA,
                    opacity=0.75, filter=softer)
    inner = [
        K.rect(0, 0, g.w, g.h, fill=plate),
        lun,
        K.path(free, fill=NAIL_FREE_EDGE, filter=soft),
        K.path(free, fill="none", stroke="#ffffff", stroke_width=5, opacity=0.7, filter=soft),
        K.rect(0, 0, g.w, g.h, fill=sides),
        # the cuticle: a soft deeper band where the skin fold covers the plate
        K.path(base_curve(g, 0), fill="none", stroke="#dc9c98", stroke_width=12,
               opacity=0.55, filter=soft),
    ]
    doc.add(K.group(*inner, clip_path=clip))
    doc.add(K.path(d, fill="none", stroke=NAIL_LINE, stroke_width=3.2, stroke_linejoin="round"))
    return doc.svg()


def glare_svg(finger, shape):
    g = geometry(finger, shape)
    doc = K.Doc(g.w, g.h)
    d = outline(g)
    m = _lacquer_mask(doc, d)
    f = K.f
    length = g.yb - g.yt
    y1 = g.yt + length * (0.20 if g.shape in ("stiletto", "almond") else 0.12)
    y2 = g.yb - length * 0.20
    x = g.cx - g.hw * 0.50
    fade = doc.linear([(0, "#ffffff", 0.0), (0.18, "#ffffff", 0.85), (0.6, "#ffffff", 0.7),
                       (1, "#ffffff", 0.0)], 0, y1, 0, y2, user=True)
    streak = (f"M{f(x + g.hw * 0.06)},{f(y1)} Q{f(x - g.hw * 0.10)},{f((y1 + y2) / 2)} "
              f"{f(x + g.hw * 0.04)},{f(y2)}")
    y3 = g.yt + length * (0.30 if g.shape in ("stiletto", "almond") else 0.18)
    x2 = g.cx + g.hw * (0.34 if g.shape == "stiletto" else 0.48)
    short = (f"M{f(x2 - g.hw * 0.05)},{f(y3)} Q{f(x2 + g.hw * 0.06)},{f(y3 + length * 0.05)} "
             f"{f(x2 + g.hw * 0.05)},{f(y3 + length * 0.13)}")
    parts = [
        K.path(streak, fill="none", stroke=fade, stroke_width=g.hw * 0.26,
               stroke_linecap="round", filter=doc.blur(g.hw * 0.07)),
        K.path(streak, fill="none", stroke=fade, stroke_width=g.hw * 0.08,
               stroke_linecap="round", opacity=0.9, filter=doc.blur(1.5)),
        K.path(short, fill="none", stroke="#ffffff", stroke_width=g.hw * 0.10,
               stroke_linecap="round", opacity=0.75, filter=doc.blur(2.5)),
        # broad, faint sheen over the whole upper half
        K.ellipse(g.cx - g.hw * 0.1, g.yt + length * 0.42, g.hw * 0.75, length * 0.32,
                  fill="#ffffff", opacity=0.08, filter=doc.blur(g.hw * 0.2)),
    ]
    doc.add(K.group(*parts, mask=m))
    return doc.svg()


def items():
    out = []
    for fi in range(5):
        w, h = NAIL_CANVAS[fi]
        for s in range(5):
            for layer, fn in (("Color", color_svg), ("Nail", nail_svg), ("Glare", glare_svg)):
                out.append(Item(f"Sprite/Finger_{fi}/{layer}_{s}", fn(fi, s), w, h,
                                family="nail"))
    return out
