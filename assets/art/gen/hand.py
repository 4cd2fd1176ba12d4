# Skin art: the whole hand (back of a right hand, fingers up, thumb on the left) and the five
# close-up fingers. Both are drawn near white with warm-grey shading so the game's multiply tint
# turns them into any skin colour. Each fingertip of the hand is a scaled copy of its close-up
# finger's tip, so the nail images sit on the hand exactly as they sit in the close-up; the
# numbers the scene needs for that come out of layout_data().
import math

import nails as N
import svgkit as K
from palette import Item, SKIN, SKIN_CREASE, SKIN_DEEP, SKIN_LINE, SKIN_MID, SKIN_SHADE

# ---------------------------------------------------------------------------------------------
# Close-up fingers (ppu 640, pivot at the bottom centre, placed at world (0, -1))

CLOSEUP_PPU = 640.0
CLOSEUP_W = [452, 380, 392, 376, 362]      # image widths, thumb widest
NAIL_LIFT = 1.16                            # nail centre, world units above the finger's pivot
TIP_ARC = 0.60                              # height of the fingertip's arc / half width
OUTLINE_C = 5.0


def closeup_geom(fi):
    """Everything about close-up finger fi in its own pixels (y down)."""
    wn, hn = N.NAIL_CANVAS[fi]
    wc = CLOSEUP_W[fi]
    hc = int(round(NAIL_LIFT * CLOSEUP_PPU + hn / 2 + 16))
    cx = wc / 2
    ncy = hc - NAIL_LIFT * CLOSEUP_PPU            # nail centre
    sq = N.geometry(fi, "square")
    top = ncy - hn / 2                           # top of the nail canvas
    y_tip = top + sq.y_free - 34                 # fingertip flesh ends a little past the smile
    hwn = wc / 2 - 10                            # finger half width at the nail
    return dict(w=wc, h=hc, cx=cx, ncy=ncy, top=top, y_tip=y_tip, hwn=hwn, wn=wn, hn=hn,
                nail_base=top + sq.yb)


def finger_outline(length, hb, ht, ext, bulge=1.03, arc=TIP_ARC):
    """A finger in local coordinates: base centre at (0, 0), tip top at (0, -length).
    hb/ht: half widths at the base and the tip; ext: how far the base runs on below 0."""
    f = K.f
    a = arc * ht
    return (f"M{f(-hb)},{f(ext)} C{f(-hb)},{f(-length * 0.3)} {f(-ht * bulge)},{f(-length * 0.6)} "
            f"{f(-ht)},{f(-length + a)} C{f(-ht)},{f(-length + a * 0.4)} {f(-ht * 0.6)},"
            f"{f(-length)} 0,{f(-length)} C{f(ht * 0.6)},{f(-length)} {f(ht)},"
            f"{f(-length + a * 0.4)} {f(ht)},{f(-length + a)} C{f(ht * bulge)},"
            f"{f(-length * 0.6)} {f(hb)},{f(-length * 0.3)} {f(hb)},{f(ext)} Z")


def inner_shade(doc, std, colour, opacity):
    """Filter that shades the inside of a shape along its outer edge only."""
    fid = doc.uid("is")
    doc.define(
        f'<filter id="{fid}" filterUnits="userSpaceOnUse" x="{-doc.w}" y="{-doc.h}" '
        f'width="{3 * doc.w}" height="{3 * doc.h}" color-interpolation-filters="sRGB">'
        f'<feGaussianBlur in="SourceAlpha" stdDeviation="{K.f(std)}" result="b"/>'
        f'<feComponentTransfer in="b" result="inv"><feFuncA type="linear" slope="-1" '
        f'intercept="1"/></feComponentTransfer>'
        f'<feFlood flood-color="{colour}" flood-opacity="{K.f(opacity)}"/>'
        f'<feComposite in2="inv" operator="in" result="c"/>'
        f'<feComposite in="c" in2="SourceAlpha" operator="in"/></filter>')
    return f"url(#{fid})"


def nail_bed(doc, g, strength=1.0):
    """Shading of the skin around a nail, in nail-canvas pixels of finger geometry g: the
    cuticle fold under the base and the two side folds up to the fingertip."""
    f = K.f
    hb, y0 = g.hb, g.yb - g.d
    sides = (f"M{f(g.cx - hb - 4)},{f(y0)} C{f(g.cx - g.hw - 6)},{f(y0 - (y0 - g.y_free) * 0.5)} "
             f"{f(g.cx - g.hw - 7)},{f(g.y_free + 10)} {f(g.cx - g.hw - 4)},{f(g.y_free - 20)} "
             f"M{f(g.cx + hb + 4)},{f(y0)} C{f(g.cx + g.hw + 6)},"
             f"{f(y0 - (y0 - g.y_free) * 0.5)} {f(g.cx + g.hw + 7)},{f(g.y_free + 10)} "
             f"{f(g.cx + g.hw + 4)},{f(g.y_free - 20)}")
    return K.group(
        # a soft hollow all round the nail base
        K.path(N.base_curve(g, 6), fill="none", stroke=SKIN_DEEP, stroke_width=16,
               opacity=0.55 * strength, filter=doc.blur(5)),
        K.path(sides, fill="none", stroke=SKIN_SHADE, stroke_width=12, opacity=0.7 * strength,
               stroke_linecap="round", filter=doc.blur(5)),
        # the cuticle fold: a crisp crease and a lit ridge just below it
        K.path(N.base_curve(g, 10), fill="none", stroke=SKIN_CREASE, stroke_width=3.5,
               opacity=0.8 * strength, stroke_linecap="round"),
        K.path(N.base_curve(g, 18), fill="none", stroke="#ffffff", stroke_width=7,
               opacity=0.8, stroke_linecap="round", filter=doc.blur(2.5)),
    )


def wrinkles(doc, cx, cy, half, n, spacing, width, colour=SKIN_CREASE, curve=0.18, opacity=0.9):
    """Knuckle creases: n short arcs centred on (cx, cy), in local coordinates."""
    f = K.f
    out = []
    for i in range(n):
        y = cy + (i - (n - 1) / 2) * spacing
        hw = half * (1 - 0.18 * abs(i - (n - 1) / 2))
        out.append(K.path(f"M{f(cx - hw)},{f(y + hw * curve)} Q{f(cx)},{f(y - hw * curve)} "
                          f"{f(cx + hw)},{f(y + hw * curve)}", fill="none", stroke=colour,
                          stroke_width=width, stroke_linecap="round", opacity=opacity))
    return "".join(out)


def closeup_svg(fi):
    c = closeup_geom(fi)
    doc = K.Doc(c["w"], c["h"])
    length = c["h"] - c["y_tip"] + 40
    hb = c["hwn"] * (1.01 if fi else 1.0)
    ht = c["hwn"]
    shape = finger_outline(length, hb, ht, 60, bulge=1.0, arc=TIP_ARC)
    tr = f"translate({K.f(c['cx'])},{K.f(c['h'] + 40)})"
    clip = doc.clip(K.path(shape, transform=tr))
    across = doc.linear([(0, SKIN_SHADE), (0.16, SKIN_MID), (0.38, SKIN), (0.62, SKIN),
                         (0.86, SKIN_MID), (1, SKIN_SHADE)], 0, 0, 1, 0)
    g = N.geometry(fi, "square")
    nx = c["cx"] - c["wn"] / 2
    ny = c["top"]
    # knuckle creases of the last joint (the thumb's single joint sits lower)
    joint_y = c["nail_base"] + (205 if fi == 0 else 175)
    f = K.f
    body = [
        K.path(shape, transform=tr, fill=across),
        K.path(shape, transform=tr, fill="#000", filter=inner_shade(doc, 14, SKIN_DEEP, 0.75)),
        # warm shadow down the right side, light comes from the top left
        K.path(f"M{f(c['cx'] + ht * 0.78)},{f(c['y_tip'] + 90)} L{f(c['cx'] + ht * 0.8)},"
               f"{f(c['h'] + 20)}", stroke=SKIN_SHADE, stroke_width=ht * 0.35, opacity=0.55,
               filter=doc.blur(22)),
        K.group(nail_bed(doc, g), transform=f"translate({f(nx)},{f(ny)})"),
        wrinkles(doc, c["cx"] + 6, joint_y, ht * 0.34, 3, 17, 4.5),
        K.path(f"M{f(c['cx'] - ht * 0.5)},{f(joint_y + 48)} Q{f(c['cx'])},{f(joint_y + 30)} "
               f"{f(c['cx'] + ht * 0.52)},{f(joint_y + 50)}", fill="none", stroke="#ffffff",
               stroke_width=8, opacity=0.6, filter=doc.blur(5)),
    ]
    if fi != 0:
        # the middle joint's bigger knuckle peeks in at the bottom of the screen
        body.append(wrinkles(doc, c["cx"] + 10, c["h"] - 36, ht * 0.42, 2, 20, 5,
                             opacity=0.55))
    # outline first, twice as wide, so the fill leaves exactly its outer half showing
    doc.body.insert(0, K.path(shape, transform=tr, fill=SKIN_LINE, stroke=SKIN_LINE,
                              stroke_width=OUTLINE_C * 2, stroke_linejoin="round"))
    doc.add(K.group(*body, clip_path=clip))
    return doc.svg()


# ---------------------------------------------------------------------------------------------
# The whole hand

HAND_SCALE = 1.257    # design units below -> hand pixels (the hand comes out 1000 px wide)


class HFinger:
    def __init__(self, fi, base, angle, length, hb, ht):
        s = HAND_SCALE
        self.fi = fi
        self.bx, self.by = base[0] * s, base[1] * s
        self.a = angle                 # degrees, SVG sense (clockwise from straight up)
        self.L, self.hb, self.ht = length * s, hb * s, ht * s

    def to_hand(self, lx, ly):
        """Finger-local point (x across, y along, -L = tip) to hand pixels."""
        a = math.radians(self.a)
        return (self.bx + lx * math.cos(a) - ly * math.sin(a),
                self.by + lx * math.sin(a) + ly * math.cos(a))

    def transform(self):
        return f"translate({K.f(self.bx)},{K.f(self.by)}) rotate({K.f(self.a)})"


#                 finger base (knuckle)  angle  length  half widths base/tip
FINGERS = [
    HFinger(0, (432, 990), -47, 372, 84, 68),
    HFinger(1, (392, 596), -8, 338, 64, 58),
    HFinger(2, (521, 570), -1, 372, 66, 60),
    HFinger(3, (646, 592), 7, 348, 63, 57),
    HFinger(4, (753, 652), 16, 274, 55, 49.5),
]
PALM = [(336, 640), (392, 598), (520, 572), (645, 594), (745, 650), (795, 690), (808, 780),
        (803, 880), (786, 975), (760, 1055), (738, 1130), (726, 1210), (722, 1300), (724, 1480),
        (733, 1700), (742, 1900), (420, 1900), (428, 1700), (436, 1480), (438, 1300), (432, 1200),
        (416, 1120), (392, 1060), (360, 1000)]
# The forearm runs on below the wrist, widening a little, far enough that at rest it leaves the
# bottom of every screen: the hand comes into the picture instead of ending in mid-air.
FOREARM_END = 1770
MARGIN = 18


def hand_frame():
    """Image size and offset that fit the hand's silhouette with a margin."""
    xs, ys = [], []
    for fg in FINGERS:
        for lx, ly in ((-fg.ht, -fg.L), (fg.ht, -fg.L), (0, -fg.L), (-fg.ht, -fg.L * 0.8),
                       (fg.ht, -fg.L * 0.8), (-fg.hb, 0), (fg.hb, 0)):
            x, y = fg.to_hand(lx, ly)
            xs.append(x)
            ys.append(y)
    for x, y in PALM:
        xs.append(x * HAND_SCALE)
        ys.append(y * HAND_SCALE)
    ox, oy = min(xs) - MARGIN, min(ys) - MARGIN
    w = int(math.ceil(max(xs) - ox + MARGIN))
    h = int(round(FOREARM_END * HAND_SCALE - oy))   # the forearm runs out of the bottom edge
    return ox, oy, w, h


def hand_scale(fi):
    """Hand pixels per close-up pixel at finger fi's tip."""
    return FINGERS[fi].ht / closeup_geom(fi)["hwn"]


def hand_nail_centre_px(fi):
    fg = FINGERS[fi]
    c = closeup_geom(fi)
    s = hand_scale(fi)
    return fg.to_hand(0, -fg.L + s * (c["ncy"] - c["y_tip"]))


PALM_CENTRE = (575, 850)


def web_path():
    """The skin between thumb and index finger: a soft U from the thumb's upper edge to the
    index finger's root that rounds off the corner where the two meet."""
    th, ix = FINGERS[0], FINGERS[1]
    s = HAND_SCALE
    a = th.to_hand(th.ht * 0.98, -th.L * 0.70)
    b = ix.to_hand(-ix.hb * 0.98, -ix.L * 0.20)
    # corner between the thumb's upper edge and the left edge of the back of the hand
    p, q = th.to_hand(th.hb, 0), th.to_hand(th.ht, -th.L)
    r, t = (PALM[0][0] * s, PALM[0][1] * s), (PALM[-1][0] * s, PALM[-1][1] * s)
    den = (p[0] - q[0]) * (r[1] - t[1]) - (p[1] - q[1]) * (r[0] - t[0])
    u = ((p[0] - r[0]) * (r[1] - t[1]) - (p[1] - r[1]) * (r[0] - t[0])) / den
    corner = (p[0] + u * (q[0] - p[0]), p[1] + u * (q[1] - p[1]))
    mid = ((a[0] + b[0]) / 2, (a[1] + b[1]) / 2)
    c = (mid[0] + 0.8 * (corner[0] - mid[0]), mid[1] + 0.8 * (corner[1] - mid[1]))
    d = th.to_hand(0, -th.L * 0.3)
    e = ix.to_hand(0, ix.hb)
    f = K.f
    return (f"M{f(a[0])},{f(a[1])} Q{f(c[0])},{f(c[1])} {f(b[0])},{f(b[1])} "
            f"L{f(e[0])},{f(e[1])} L{f(d[0])},{f(d[1])} Z")


def hand_svg():
    ox, oy, w, h = hand_frame()
    doc = K.Doc(w, h)
    f = K.f
    s = HAND_SCALE
    shift = f"translate({f(-ox)},{f(-oy)})"
    palm = K.smooth_closed([(x * s, y * s) for x, y in PALM], 0.55)
    web = web_path()
    fingers = []
    for fg in FINGERS:
        ext = fg.hb * (1.6 if fg.fi == 0 else 0.9)
        fingers.append((fg, finger_outline(fg.L, fg.hb, fg.ht, ext, 1.04)))
    silhouette = ([K.path(palm), K.path(web)] +
                  [K.path(d, transform=fg.transform()) for fg, d in fingers])
    sil = "".join(silhouette)
    clip = doc.clip(sil)
    outline_w = 4.2 * HAND_SCALE / 1.12

    # outline: everything stroked twice as wide, then filled over: only the outer edge stays
    doc.add(K.group(*[p.replace("/>", f' stroke="{SKIN_LINE}" stroke-width="{outline_w * 2}" '
                                f'stroke-linejoin="round" fill="{SKIN_LINE}"/>')
                      for p in silhouette], transform=shift))
    doc.add(K.group(*[p.replace("/>", f' fill="{SKIN}"/>') for p in silhouette],
                    transform=shift))

    pc = (PALM_CENTRE[0] * s, PALM_CENTRE[1] * s)
    detail = []
    # the back of the hand: lighter in the middle, soft warm grey towards the edges and wrist
    detail.append(K.ellipse(pc[0] + 10, pc[1] + 40, 300, 420, fill="none", stroke=SKIN_MID,
                            stroke_width=140, opacity=0.7, filter=doc.blur(40)))
    detail.append(K.rect(0, 1180 * s, w + abs(ox) + 200, (FOREARM_END - 1100) * s,
                         fill=SKIN_SHADE, opacity=0.5, filter=doc.blur(40)))
    # rounded fingers: shade down the right side of each, a lit stripe left of centre
    for fg, d in fingers:
        t = fg.transform()
        top = -fg.L + fg.ht * 0.7
        end = -fg.L * (0.5 if fg.fi == 0 else 0.08)
        detail.append(K.path(f"M{f(fg.ht * 0.72)},{f(top)} L{f(fg.hb * 0.74)},{f(end)}",
                             transform=t, stroke=SKIN_SHADE, stroke_width=fg.ht * 0.5,
                             stroke_linecap="round", opacity=0.8, filter=doc.blur(9)))
        detail.append(K.path(f"M{f(-fg.ht * 0.78)},{f(top)} L{f(-fg.hb * 0.8)},{f(-fg.L * 0.1)}",
                             transform=t, stroke=SKIN_MID, stroke_width=fg.ht * 0.28,
                             stroke_linecap="round", opacity=0.8, filter=doc.blur(7)))
    # clefts between neighbouring fingers, running a little way into the back of the hand
    for a, b in ((1, 2), (2, 3), (3, 4)):
        fa, fb = FINGERS[a], FINGERS[b]
        p = fa.to_hand(fa.hb * 0.98, -fa.L * 0.16)
        q = fb.to_hand(-fb.hb * 0.98, -fb.L * 0.16)
        m = ((p[0] + q[0]) / 2, (p[1] + q[1]) / 2)
        detail.append(K.path(f"M{f(m[0])},{f(m[1] - 30)} Q{f(m[0] + 2)},{f(m[1] + 20)} "
                             f"{f(m[0] - 4)},{f(m[1] + 62)}", fill="none", stroke=SKIN_SHADE,
                             stroke_width=22, stroke_linecap="round", opacity=0.9,
                             filter=doc.blur(9)))
        detail.append(K.path(f"M{f(m[0])},{f(m[1] - 40)} Q{f(m[0] + 1)},{f(m[1])} "
                             f"{f(m[0] - 1)},{f(m[1] + 26)}", fill="none", stroke=SKIN_CREASE,
                             stroke_width=3.2, stroke_linecap="round", opacity=0.8))
    # knuckles: a soft round bump at each finger root, creases on the joints
    for fg, d in fingers:
        t = fg.transform()
        if fg.fi == 0:
            detail.append(K.group(wrinkles(doc, 0, -fg.L * 0.46, fg.ht * 0.42, 3, 11, 3.2),
                                  transform=t))
            continue
        detail.append(K.path(f"M{f(-fg.hb * 0.5)},{f(fg.hb * 0.55)} Q0,{f(fg.hb * 0.85)} "
                             f"{f(fg.hb * 0.5)},{f(fg.hb * 0.55)}", transform=t, fill="none",
                             stroke=SKIN_SHADE, stroke_width=9, stroke_linecap="round",
                             opacity=0.5, filter=doc.blur(5)))
        detail.append(K.group(wrinkles(doc, 0, -fg.L * 0.40, fg.ht * 0.40, 3, 10, 3.0),
                              transform=t))
        detail.append(K.group(wrinkles(doc, 0, -fg.L * 0.70, fg.ht * 0.30, 2, 8, 2.6,
                                       opacity=0.7), transform=t))
        # faint tendon from the knuckle towards the wrist
        a = fg.to_hand(0, fg.hb * 0.7)
        detail.append(K.path(f"M{f(a[0])},{f(a[1])} L{f(pc[0] + (a[0] - pc[0]) * 0.35)},"
                             f"{f(1100 * s)}", stroke=SKIN_MID, stroke_width=14, opacity=0.45,
                             stroke_linecap="round", filter=doc.blur(8)))
    # each fingertip gets its close-up finger's nail bed, scaled down to this finger
    for fg, d in fingers:
        sc = hand_scale(fg.fi)
        cxp, cyp = hand_nail_centre_px(fg.fi)
        g = N.geometry(fg.fi, "square")
        detail.append(K.group(nail_bed(doc, g, 1.0),
                              transform=f"translate({f(cxp)},{f(cyp)}) rotate({f(fg.a)}) "
                                        f"scale({f(sc)}) translate({f(-g.w / 2)},{f(-g.h / 2)})"))
    detail.append(f'<g filter="{inner_shade(doc, 12, SKIN_DEEP, 0.7)}">'
                  + "".join(p.replace("/>", ' fill="#000"/>') for p in silhouette) + "</g>")
    doc.add(K.group(K.group(*detail, clip_path=clip), transform=shift))
    return doc.svg()


def hand_pivot():
    ox, oy, w, h = hand_frame()
    px = PALM_CENTRE[0] * HAND_SCALE - ox
    py = PALM_CENTRE[1] * HAND_SCALE - oy
    return (px / w, 1 - py / h)


def layout_data():
    """Numbers the scene places the hand and fingers with, in world units (y up)."""
    ox, oy, w, h = hand_frame()
    ppu = float(w)                      # the hand is one world unit wide at scale 1
    pxp = PALM_CENTRE[0] * HAND_SCALE - ox
    pyp = PALM_CENTRE[1] * HAND_SCALE - oy
    hand_nails = []
    for fi in range(5):
        x, y = hand_nail_centre_px(fi)
        x, y = x - ox, y - oy
        hand_nails.append(dict(centre=((x - pxp) / ppu, (pyp - y) / ppu),
                               rotation=-FINGERS[fi].a,
                               scale=hand_scale(fi) * N.PPU / ppu))
    closeups = []
    for fi in range(5):
        c = closeup_geom(fi)
        closeups.append(dict(w=c["w"], h=c["h"], nail=(0.0, (c["h"] - c["ncy"]) / CLOSEUP_PPU)))
    return dict(hand_w=w, hand_h=h, hand_ppu=ppu, hand_pivot=hand_pivot(), hand_nails=hand_nails,
                closeups=closeups)


HAND_SPRITE = "Sprite/Hand/Hand"
CLOSEUP_SPRITE = "Sprite/Hand/CloseUp_{}"


def items():
    ox, oy, w, h = hand_frame()
    out = [Item(HAND_SPRITE, hand_svg(), w, h, ppu=float(w), pivot=hand_pivot(), family="hand")]
    for fi in range(5):
        c = closeup_geom(fi)
        out.append(Item(CLOSEUP_SPRITE.format(fi), closeup_svg(fi), c["w"], c["h"],
                        ppu=CLOSEUP_PPU, pivot=(0.5, 0.0), family="closeup"))
    return out
