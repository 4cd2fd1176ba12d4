# The gallery's pictures: the cosy photo-wall backdrop, the instant-photo card every picture sits
# on and the window the picture fills, the seven round buttons (page arrows, home, back, and the
# close, delete and share buttons of a zoomed photo), and one portrait per character for the
# gallery's first level. They live under "Gallery/", outside the nail library's "Sprite/" folder,
# so they are loaded when the gallery opens and not at start-up. All at ppu 640 (one reference
# pixel per image pixel) except the backdrop, which is two world units tall like the screen.
import math

import buttons as B
import characters as C
import svgkit as K
from palette import (BLUSH, BUTTER, CORAL, CREAM, Item, LAVENDER, LEMON, LILAC, MINT, PEACH,
                     PINK, PLUM, ROSE, SEAFOAM, SKY, BABY)

PPU = 640.0

# --- sizes and places the scene needs ----------------------------------------------------------

BG_W, BG_H = 540, 960               # drawing grid of the backdrop
BG_PX_W, BG_PX_H = 1080, 1920       # stored size: a portrait phone screen
BG_PPU = BG_PX_H / 2.0              # two world units tall, like the main camera's view

CARD_W, CARD_H = 440, 520           # the instant-photo card, shadow included (reference px)
CARD_SCALE = 2                      # stored at twice that, so a zoomed card stays crisp
WINDOW = 360                        # the photo area, square (the photos are square)
WINDOW_X = (CARD_W - WINDOW) // 2   # px from the card's left edge
WINDOW_Y = 40                       # px from the card's top edge
WINDOW_R = 14                       # corner radius of the window

BUTTON = 180
ICON = 360                          # character portraits fill the photo window

BACKGROUND = "Gallery/Background"
FRAME_CARD = "Gallery/FrameCard"
FRAME_WINDOW = "Gallery/FrameWindow"
BUTTON_PATH = "Gallery/Button/{}"
ICON_PATH = "Gallery/Icon/{}"


# --- the backdrop -------------------------------------------------------------------------------


# Where the motifs sit (drawing grid): the bunting below the band a 3:4 tablet crops off the top,
# the heart ribbons inside the strips a 9:19.5 phone crops off the sides.
BUNTING_Y = 104
BUNTING_MARGIN = 96
RIBBON_X = 62
SHELF_Y = 928          # the shelf's top, low enough that its things stay under the button row
SHELF_ITEM_SCALE = 0.56


def _bunting(doc, y0, sag, n, colours, phase=0):
    """A string of little pennants from edge to edge, sagging by `sag` in the middle."""
    out = []
    pts = [(x, y0 + sag * (1 - ((x - BG_W / 2) / (BG_W / 2 + 20)) ** 2))
           for x in range(-20, BG_W + 21, 10)]
    out.append(K.path(K.smooth_open(pts), fill="none", stroke="#ffffff", stroke_width=3,
                      opacity=0.9))
    # little warm bulbs on the cord between the pennants
    for i in range(n + 1):
        x = BUNTING_MARGIN + i * (BG_W - 2 * BUNTING_MARGIN) / n
        y = y0 + sag * (1 - ((x - BG_W / 2) / (BG_W / 2 + 20)) ** 2)
        out.append(K.circle(x, y + 5, 16, fill=doc.radial([(0, "#fff6c0", 0.8),
                                                          (1, "#fff6c0", 0)])))
        out.append(K.ellipse(x, y + 6, 5, 6.5, fill="#fff3b0", stroke="#f2c25a",
                             stroke_width=1.2))
        out.append(K.circle(x - 1.5, y + 4, 1.6, fill="#ffffff"))
    for i in range(n):
        x = BUNTING_MARGIN + (i + 0.5) * (BG_W - 2 * BUNTING_MARGIN) / n
        y = y0 + sag * (1 - ((x - BG_W / 2) / (BG_W / 2 + 20)) ** 2)
        col = colours[(i + phase) % len(colours)]
        w, h = 30, 40
        tri = (f"M{K.f(x - w / 2)},{K.f(y)} L{K.f(x + w / 2)},{K.f(y)} "
               f"Q{K.f(x + 4)},{K.f(y + h * 0.6)} {K.f(x)},{K.f(y + h)} "
               f"Q{K.f(x - 4)},{K.f(y + h * 0.6)} {K.f(x - w / 2)},{K.f(y)} Z")
        out.append(K.path(tri, fill=PLUM, opacity=0.12, transform="translate(0,3)"))
        out.append(K.path(tri, fill=col, stroke=K.shade(col, 0.2), stroke_width=1.5))
        out.append(K.path(K.heart(x, y + 14, 10), fill="#ffffff", opacity=0.85))
    return "".join(out)


def _heart_string(doc, x, y_top, y_end, colours, sway=10):
    """A ribbon hanging from the top with little padded hearts along it."""
    out = []
    pts = [(x + sway * math.sin(t / 60), t) for t in range(int(y_top), int(y_end) + 1, 12)]
    out.append(K.path(K.smooth_open(pts), fill="none", stroke="#ffffff", stroke_width=2.5,
                      opacity=0.9))
    k = 0
    for t in range(int(y_top) + 40, int(y_end) - 10, 62):
        hx = x + sway * math.sin(t / 60)
        col = colours[k % len(colours)]
        s = 26 if k % 2 == 0 else 20
        out.append(K.path(K.heart(hx, t + 3, s), fill=PLUM, opacity=0.13))
        out.append(K.path(K.heart(hx, t, s), fill=doc.linear([(0, K.tint(col, 0.35)), (1, col)]),
                          stroke=K.shade(col, 0.25), stroke_width=1.5))
        out.append(K.circle(hx - s * 0.2, t - s * 0.16, s * 0.09, fill="#ffffff", opacity=0.8))
        k += 1
    out.append(K.path(K.heart(x + sway * math.sin(y_end / 60), y_end, 14), fill="#ffffff",
                      opacity=0.9))
    return "".join(out)


def _plant(x, base, s, pot):
    """A round potted plant standing on `base`."""
    out = []
    leaf = "#7fd6a0"
    deep = "#58b981"
    for ang, ln in ((-150, 44), (-120, 52), (-95, 58), (-70, 52), (-40, 44), (-105, 40),
                    (-80, 40)):
        out.append(K.path(K.leaf(x, base - 40 * s, ln * s, 24 * s, ang),
                          fill=leaf if ang % 2 else deep))
    out.append(K.path(f"M{K.f(x - 30 * s)},{K.f(base - 44 * s)} L{K.f(x + 30 * s)},"
                      f"{K.f(base - 44 * s)} L{K.f(x + 24 * s)},{K.f(base)} L{K.f(x - 24 * s)},"
                      f"{K.f(base)} Z", fill=pot, stroke=K.shade(pot, 0.25), stroke_width=2))
    out.append(K.rect(x - 34 * s, base - 52 * s, 68 * s, 14 * s, rx=6 * s, fill=K.tint(pot, 0.2),
                      stroke=K.shade(pot, 0.25), stroke_width=2))
    out.append(K.path(K.heart(x, base - 22 * s, 16 * s), fill="#ffffff", opacity=0.85))
    return "".join(out)


def _camera(x, base, s):
    """A little pastel instant camera on the shelf."""
    out = [K.rect(x - 40 * s, base - 54 * s, 80 * s, 54 * s, rx=14 * s, fill=SKY,
                  stroke=K.shade(SKY, 0.3), stroke_width=2),
           K.rect(x - 40 * s, base - 22 * s, 80 * s, 8 * s, fill=K.shade(SKY, 0.12)),
           K.circle(x, base - 30 * s, 17 * s, fill="#ffffff", stroke=K.shade(SKY, 0.3),
                    stroke_width=2),
           K.circle(x, base - 30 * s, 10 * s, fill="#5a6a9a"),
           K.circle(x - 3 * s, base - 33 * s, 3.5 * s, fill="#ffffff", opacity=0.9),
           K.rect(x + 20 * s, base - 48 * s, 12 * s, 8 * s, rx=3 * s, fill=BUTTER),
           K.circle(x - 27 * s, base - 45 * s, 4 * s, fill=PINK)]
    return "".join(out)


def background_svg():
    doc = K.Doc(BG_W, BG_H, (BG_PX_W, BG_PX_H))
    W, H = BG_W, BG_H
    wall = doc.linear([(0, "#ffe2ef"), (0.5, "#f7dcf8"), (1, "#e6d6ff")])
    doc.add(K.rect(0, 0, W, H, fill=wall))
    # wallpaper: wide soft stripes and a faint lattice of hearts and dots
    doc.add("".join(K.rect(x, 0, 34, H, fill="#ffffff", opacity=0.22)
                    for x in range(-17, W, 68)))
    rng = K.Rng(230)
    pattern = []
    for row in range(16):
        for col in range(9):
            x = 34 + col * 68 + (0 if row % 2 else -34)
            y = 30 + row * 62
            if row % 2:
                pattern.append(K.path(K.heart(x, y, 12), fill="#ffffff", opacity=0.5))
            else:
                pattern.append(K.circle(x, y, 3, fill=PINK, opacity=0.16))
    doc.add("".join(pattern))
    # a soft light behind the photos, brightest in the middle band
    doc.add(K.ellipse(W / 2, H * 0.5, W * 0.62, H * 0.36,
                      fill=doc.radial([(0, "#ffffff", 0.62), (0.6, "#ffffff", 0.3),
                                       (1, "#ffffff", 0)])))
    # bunting across the top (portrait screens) and hanging heart ribbons at both sides, which
    # run through the middle band so wide screens keep them too
    doc.add(_bunting(doc, BUNTING_Y, 36, 7, [PINK, LEMON, MINT, SKY, LILAC, PEACH]))
    doc.add(_heart_string(doc, RIBBON_X, 0, 660, [PINK, LILAC, ROSE], sway=7))
    doc.add(_heart_string(doc, W - RIBBON_X, 0, 620, [LILAC, PINK, SKY], sway=-7))
    # a low shelf along the bottom with a plant, two little framed pictures and a camera, small
    # and softly out of focus, below the row of buttons
    shelf_y = SHELF_Y
    soft = doc.blur(0.7)

    def place(x, item, k=SHELF_ITEM_SCALE):
        return K.group(item, transform=f"translate({K.f(x)},{shelf_y}) scale({k})")

    def leaning_picture(w, h, inner, deco, tilt):
        return K.group(K.rect(-w / 2, -h, w, h, rx=8, fill="#ffffff", stroke=K.shade(ROSE, 0.2),
                              stroke_width=2),
                       K.rect(-w / 2 + 8, -h + 8, w - 16, w - 16, rx=5, fill=K.tint(inner, 0.5)),
                       deco(0, -h + w / 2), transform=f"rotate({tilt})")
    shelf = [
        K.rect(14, shelf_y + 5, W - 28, 16, rx=8, fill=PLUM, opacity=0.12),
        K.rect(10, shelf_y, W - 20, 15, rx=7.5, fill=doc.linear([(0, "#ffffff"),
                                                                (1, K.tint(PINK, 0.5))]),
               stroke=K.shade(ROSE, 0.25), stroke_width=2),
        place(84, _plant(0, 0, 1.1, PEACH)),
        place(196, leaning_picture(62, 76, SKY, lambda x, y: K.path(K.heart(x, y, 22), fill=PINK,
                                                                      opacity=0.85), -6)),
        place(344, leaning_picture(54, 64, MINT, lambda x, y: K.path(
            K.star(x, y, 5, 12, 5.5, round_=0.3), fill=LEMON), 7)),
        place(452, _camera(0, 0, 1.0)),
    ]
    doc.add(K.group(*shelf, filter=soft))
    doc.add(K.rect(0, shelf_y + 15, W, H - shelf_y - 15,
                   fill=doc.linear([(0, "#ead9ff", 0.0), (1, "#d9c4f5", 0.9)])))
    # sparkles, a few big soft bokeh dots
    bokeh = doc.blur(6)
    doc.add(K.group(*[K.circle(x, y, r, fill="#ffffff", opacity=0.4) for x, y, r in
                      ((90, 220, 40), (460, 300, 52), (70, 700, 46), (480, 690, 36),
                       (270, 880, 60))], filter=bokeh))
    for x, y, r in ((96, 150, 11), (452, 170, 9), (60, 380, 8), (488, 440, 10), (84, 560, 7),
                    (470, 560, 8), (130, 810, 8), (420, 800, 9), (270, 110, 8)):
        doc.add(K.path(K.sparkle(x, y, r, 0.2), fill="#ffffff", opacity=0.95))
    # a very soft vignette keeps the eye in the middle
    doc.add(K.rect(0, 0, W, H, fill=doc.radial([(0, "#b68ad0", 0), (0.72, "#b68ad0", 0),
                                                 (1, "#b68ad0", 0.22)], 0.5, 0.5, 0.75)))
    return doc.svg()


# --- the instant-photo card and its window -------------------------------------------------------

CARD_X0, CARD_Y0 = 12, 12           # the card's body inside the image (the rest is shadow)
CARD_X1, CARD_Y1 = CARD_W - 12, CARD_H - 20


def frame_card_svg():
    doc = K.Doc(CARD_W, CARD_H, (CARD_W * CARD_SCALE, CARD_H * CARD_SCALE))
    x0, y0, x1, y1 = CARD_X0, CARD_Y0, CARD_X1, CARD_Y1
    w, h = x1 - x0, y1 - y0
    # soft shadow under the card
    doc.add(K.rect(x0 + 4, y0 + 10, w - 8, h, rx=24, fill=PLUM, opacity=0.3,
                   filter=doc.blur(6)))
    body = doc.linear([(0, "#ffffff"), (0.65, "#fffafc"), (1, "#ffeef5")], 0, 0, 0.3, 1)
    doc.add(K.rect(x0, y0, w, h, rx=22, fill=body, stroke="#f1cfe0", stroke_width=2.5))
    doc.add(K.rect(x0 + 6, y0 + 6, w - 12, h - 12, rx=17, fill="none", stroke="#ffffff",
                   stroke_width=3, opacity=0.9))
    # the window's seat: a thin soft rim the photo sits in
    wx, wy = WINDOW_X, WINDOW_Y
    doc.add(K.rect(wx - 5, wy - 5, WINDOW + 10, WINDOW + 10, rx=WINDOW_R + 4, fill="#f4dbe8"))
    doc.add(K.rect(wx - 2, wy - 1, WINDOW + 4, WINDOW + 4, rx=WINDOW_R + 2, fill="#e9c6d9"))
    # the bottom band: a little row of hearts and a star, like a doodle on the card
    band_y = (wy + WINDOW + y1) / 2 + 2
    cx = CARD_W / 2
    for dx, col, hs in ((-70, PINK, 42), (70, LILAC, 42)):
        doc.add(K.path(K.heart(cx + dx, band_y + 3, hs), fill=PLUM, opacity=0.16))
        doc.add(K.path(K.heart(cx + dx, band_y, hs), fill=doc.linear([(0, K.tint(col, 0.35)),
                                                                     (1, col)]),
                       stroke=K.shade(col, 0.3), stroke_width=2.5))
        doc.add(K.circle(cx + dx - hs * 0.2, band_y - hs * 0.17, hs * 0.09, fill="#ffffff"))
    doc.add(K.path(K.star(cx, band_y + 3, 5, 27, 12, round_=0.3), fill=PLUM, opacity=0.16))
    doc.add(K.path(K.star(cx, band_y, 5, 27, 12, round_=0.3),
                   fill=doc.linear([(0, "#fff3a8"), (1, LEMON)]), stroke="#e0ac2a",
                   stroke_width=2.5))
    doc.add(K.circle(cx - 5, band_y - 6, 3, fill="#ffffff", opacity=0.9))
    for dx in (-128, 128):
        doc.add(K.path(K.sparkle(cx + dx, band_y, 10, 0.25), fill=ROSE, opacity=0.8))
    # a strip of washi tape over the top edge, holding the card to the wall
    tape = doc.linear([(0, K.tint(MINT, 0.45), 0.92), (1, K.tint(MINT, 0.2), 0.92)])
    t = f"rotate(-4,{K.f(cx)},{K.f(y0 + 8)})"
    tw, ty0, ty1 = 76, y0 - 6, y0 + 24     # half width, top and bottom of the tape
    n = int(2 * tw / 6)
    zig = "".join(f" L{K.f(cx - tw + i * 6)},{K.f(ty0 + (4 if i % 2 else 0))}"
                  for i in range(n + 1))
    zig_b = "".join(f" L{K.f(cx + tw - i * 6)},{K.f(ty1 - (4 if i % 2 else 0))}"
                    for i in range(n + 1))
    strip = f"M{K.f(cx - tw)},{K.f(ty0)}{zig}{zig_b} Z"
    doc.add(K.path(strip, fill=PLUM, opacity=0.12, transform=f"translate(0,3) {t}"))
    doc.add(K.path(strip, fill=tape, transform=t))
    dots = "".join(K.circle(cx - tw + 12 + i * (2 * tw - 24) / 7, (ty0 + ty1) / 2, 3.2,
                            fill="#ffffff", opacity=0.85) for i in range(8))
    doc.add(K.group(dots, transform=t))
    return doc.svg()


def frame_window_svg():
    doc = K.Doc(WINDOW, WINDOW)
    s = WINDOW
    inner = doc.linear([(0, "#fffdf8"), (1, "#fde9f1")])
    doc.add(K.rect(0, 0, s, s, rx=WINDOW_R, fill=inner))
    # a soft inner shade along the top and left, as if the window were set into the card
    doc.add(K.rect(0, 0, s, s, rx=WINDOW_R, fill=doc.linear([(0, "#e7c9db", 0.55),
                                                             (0.12, "#e7c9db", 0)])))
    doc.add(K.rect(1.5, 1.5, s - 3, s - 3, rx=WINDOW_R - 1, fill="none", stroke="#efd3e2",
                   stroke_width=3))
    # a faint heart in the middle, seen only while the window is empty
    doc.add(K.path(K.heart(s / 2, s / 2 + 6, 120), fill=BLUSH, opacity=0.55))
    doc.add(K.path(K.sparkle(s / 2 + 70, s / 2 - 62, 18, 0.2), fill="#ffffff"))
    return doc.svg()


# --- buttons --------------------------------------------------------------------------------------


def _icon_back():
    """A U-turn arrow: "go back up to the characters"."""
    return (K.path("M34,34 L62,34 A24,24 0 0 1 62,82 L40,82", fill="none", stroke="#fff",
                   stroke_width=13, stroke_linecap="round", stroke_linejoin="round") +
            K.path(K.rounded_poly([(14, 34), (40, 12), (40, 56)], 0.25), fill="#fff",
                   stroke="#fff", stroke_width=4, stroke_linejoin="round"))


def _icon_close():
    return K.path("M26,26 L74,74 M74,26 L26,74", fill="none", stroke="#fff", stroke_width=16,
                  stroke_linecap="round")


def _icon_delete():
    """A rubbish bin: lid with a handle, a round-bottomed body with three slits."""
    return (K.rect(40, 8, 20, 14, rx=5, fill="none", stroke="#fff", stroke_width=6) +
            K.rect(16, 18, 68, 12, rx=6, fill="#fff") +
            K.path("M22,36 L78,36 L73,84 Q72,92 64,92 L36,92 Q28,92 27,84 Z", fill="#fff",
                   stroke="#fff", stroke_width=3, stroke_linejoin="round") +
            "".join(K.rect(x - 3.5, 46, 7, 36, rx=3.5, fill="#000") for x in (38, 50, 62)))


def _icon_share():
    """Three dots joined by two lines, the sign a phone uses for sending a picture."""
    return (K.path("M70,22 L30,50 L70,78", fill="none", stroke="#fff", stroke_width=9,
                   stroke_linecap="round", stroke_linejoin="round") +
            K.circle(70, 22, 15, fill="#fff") + K.circle(30, 50, 15, fill="#fff") +
            K.circle(70, 78, 15, fill="#fff"))


BUTTONS = [
    ("Prev", lambda: B._arrow(True), PINK),
    ("Next", lambda: B._arrow(False), PINK),
    ("Home", B.home, SKY),
    ("Back", _icon_back, PEACH),
    ("Close", _icon_close, LILAC),
    ("Delete", _icon_delete, CORAL),
    ("Share", _icon_share, MINT),
]


# --- character portraits --------------------------------------------------------------------------

ICON_R = 36                          # corner radius of the portrait card
WAVE_POSE = (("shoulder_r", 150), ("elbow_r", 38), ("wrist_r", 12))  # degrees


def icon_svg(look, parts, bones, slots):
    """Head and shoulders of the character on a card in its own colours, with the arms' sleeves,
    composed from the rig's parts at their setup pose."""
    s = ICON
    doc = K.Doc(s, s)
    col = look.outfit
    clip = doc.clip(K.rect(0, 0, s, s, rx=ICON_R))
    bg = doc.radial([(0, K.tint(col, 0.88)), (0.6, K.tint(col, 0.62)), (1, K.tint(col, 0.38))],
                    0.5, 0.42, 0.75)
    inside = [K.rect(0, 0, s, s, fill=bg)]
    # soft rays and a scatter of hearts and stars in the character's accent colour
    for i in range(12):
        a0 = math.radians(i * 30 - 4)
        a1 = math.radians(i * 30 + 8)
        cx, cy = s / 2, s * 0.4
        inside.append(K.path(f"M{K.f(cx)},{K.f(cy)} L{K.f(cx + 400 * math.cos(a0))},"
                             f"{K.f(cy + 400 * math.sin(a0))} L{K.f(cx + 400 * math.cos(a1))},"
                             f"{K.f(cy + 400 * math.sin(a1))} Z", fill="#ffffff", opacity=0.16))
    acc = K.shade(look.accent, 0.05) if look.accent != BUTTER else LEMON
    for x, y, r, kind in ((42, 56, 20, 0), (318, 70, 16, 1), (30, 190, 12, 1), (334, 196, 18, 0),
                          (70, 300, 10, 1), (296, 300, 12, 1)):
        if kind == 0:
            inside.append(K.path(K.heart(x, y, r * 2), fill="#ffffff", opacity=0.9))
            inside.append(K.path(K.heart(x, y + 1, r * 1.2), fill=acc, opacity=0.9))
        else:
            inside.append(K.path(K.sparkle(x, y, r, 0.2), fill="#ffffff", opacity=0.95))
    # the bust: the face's middle a little above the card's middle, large enough to fill it,
    # and the right hand up, waving hello as in the greeting
    scale = 560.0
    fx, fy = C.face_centre(bones)
    pose = {n: r for n, r in WAVE_POSE}
    posed = [(n, p, x, y, pose.get(n, r)) for n, p, x, y, r in bones]
    bust = C.compose(doc, parts, posed, slots, (fx, fy), scale, (s / 2, s * 0.42),
                     skip={"forearm_l", "hand_l"})
    inside.append(K.group(bust, filter=doc.drop_shadow(0, 4, 5, PLUM, 0.22)))
    doc.add(f'<g clip-path="{clip}">{"".join(inside)}</g>')
    doc.add(K.rect(4, 4, s - 8, s - 8, rx=ICON_R - 4, fill="none", stroke="#ffffff",
                   stroke_width=8, opacity=0.95))
    doc.add(K.rect(1, 1, s - 2, s - 2, rx=ICON_R, fill="none", stroke=K.shade(col, 0.15),
                   stroke_width=2, opacity=0.5))
    return doc.svg()


# --- what the art build asks for -----------------------------------------------------------------


def items():
    out = [Item(BACKGROUND, background_svg(), BG_PX_W, BG_PX_H, ppu=BG_PPU, family="gallery"),
           Item(FRAME_CARD, frame_card_svg(), CARD_W * CARD_SCALE, CARD_H * CARD_SCALE,
                ppu=PPU * CARD_SCALE, family="gallery"),
           Item(FRAME_WINDOW, frame_window_svg(), WINDOW, WINDOW, ppu=PPU, family="gallery")]
    for name, fn, col in BUTTONS:
        out.append(Item(BUTTON_PATH.format(name), B.button_svg(fn, col, BUTTON), BUTTON, BUTTON,
                        ppu=PPU, family="gallery"))
    for look, parts, bones, slots, _ in C._built():
        out.append(Item(ICON_PATH.format(look.name), icon_svg(look, parts, bones, slots), ICON,
                        ICON, ppu=PPU, family="gallery"))
    return out


def _f(v):
    """A C++ float literal: 640.0f, 0.0625f."""
    s = f"{v:.6f}".rstrip("0")
    return (s + "0f" if s.endswith(".") else s + "f").replace("-0.0f", "0.0f")


def header_lines():
    # the window's centre relative to the card's centre, in world units (y up)
    wcx = (WINDOW_X + WINDOW / 2 - CARD_W / 2) / PPU
    wcy = (CARD_H / 2 - (WINDOW_Y + WINDOW / 2)) / PPU
    lines = [
        "// Gallery pictures, under \"Gallery/\" (loaded when the gallery opens, not at start-up).",
        f"// All at ppu {PPU:g} with the pivot at the centre, except the backdrop: {BG_PX_W} x "
        f"{BG_PX_H} px at ppu {BG_PPU:g},",
        "// two world units tall; it keeps its motifs near the middle band, so it may be",
        "// cover-scaled to a landscape screen.",
        f"inline constexpr float kGalleryPpu = {_f(PPU)};",
        f'inline constexpr const char* kGalleryBackgroundSprite = "{BACKGROUND}";',
        f"inline constexpr int kGalleryBackgroundWidthPx = {BG_PX_W};",
        f"inline constexpr int kGalleryBackgroundHeightPx = {BG_PX_H};",
        f"inline constexpr float kGalleryBackgroundPpu = {_f(BG_PPU)};",
        "// The instant-photo card (shadow included) and the photo window on it: the window is",
        "// the picture frame's own sprite, so its pixel size is the size a photo is drawn at.",
        "// Sizes and offsets are reference px (ppu 640); the card's image is stored at",
        f"// ppu {PPU * CARD_SCALE:g}, {CARD_SCALE} image px a reference px, so a zoomed card stays crisp.",
        "// The window's top-left corner is kGalleryPhotoWindowOffsetX/Y px from the card's",
        "// top-left corner; kGalleryPhotoWindowCentre is the window's centre from the card's",
        "// centre in world units (y up), both at scale 1.",
        f'inline constexpr const char* kGalleryFrameCardSprite = "{FRAME_CARD}";',
        f"inline constexpr int kGalleryFrameCardWidthPx = {CARD_W};",
        f"inline constexpr int kGalleryFrameCardHeightPx = {CARD_H};",
        f"inline constexpr float kGalleryFrameCardPpu = {_f(PPU * CARD_SCALE)};",
        f'inline constexpr const char* kGalleryFrameWindowSprite = "{FRAME_WINDOW}";',
        f"inline constexpr int kGalleryFrameWindowPx = {WINDOW};  // square",
        f"inline constexpr int kGalleryPhotoWindowOffsetX = {WINDOW_X};",
        f"inline constexpr int kGalleryPhotoWindowOffsetY = {WINDOW_Y};",
        f"inline constexpr Vec2 kGalleryPhotoWindowCentre = {{{_f(wcx)}, {_f(wcy)}}};",
        "// Round buttons; Prev and Next are tinted by the scene while they cannot be pressed.",
        f"inline constexpr int kGalleryButtonPx = {BUTTON};",
    ]
    for name, _, _ in BUTTONS:
        lines.append(f'inline constexpr const char* kGallery{name}Button = '
                     f'"{BUTTON_PATH.format(name)}";')
    lines += [
        "// The characters' portraits for the gallery's first level, in the order of",
        f"// kCharacterSkeleton; {ICON} px square, shown in the photo window.",
        f"inline constexpr int kGalleryIconPx = {ICON};",
        "inline constexpr const char* kGalleryIconSprite[kCharacterCount] = {"
        + ", ".join(f'"{ICON_PATH.format(l.name)}"' for l in C.LOOKS) + "};",
        "",
    ]
    return lines


# --- contact-sheet mock-ups of the gallery screen -------------------------------------------------


def _screen(uris, W, H, cols, rows, pictures, zoom=False):
    """One gallery screen of W x H reference px: the backdrop cover-scaled, a grid of cards with
    the given pictures (None: an empty window), and the buttons of that state."""
    def img(name, x, y, w, h, extra=""):
        return (f'<image href="{uris[name]}" x="{K.f(x)}" y="{K.f(y)}" width="{K.f(w)}" '
                f'height="{K.f(h)}" preserveAspectRatio="none" {extra}/>')

    def card(cx, cy, k, pic, tilt):
        w, h = CARD_W * k, CARD_H * k
        x, y = cx - w / 2, cy - h / 2
        inner = img(FRAME_CARD, x, y, w, h) + img(FRAME_WINDOW, x + WINDOW_X * k,
                                                  y + WINDOW_Y * k, WINDOW * k, WINDOW * k)
        if pic:
            inner += img(pic, x + WINDOW_X * k, y + WINDOW_Y * k, WINDOW * k, WINDOW * k)
        return f'<g transform="rotate({K.f(tilt)},{K.f(cx)},{K.f(cy)})">{inner}</g>'

    bs = max(W / (BG_PX_W / BG_PPU * PPU), H / (BG_PX_H / BG_PPU * PPU))
    bw, bh = BG_PX_W / BG_PPU * PPU * bs, BG_PX_H / BG_PPU * PPU * bs
    out = [f'<svg width="{W}" height="{H}" viewBox="0 0 {W} {H}" overflow="hidden">',
           img(BACKGROUND, (W - bw) / 2, (H - bh) / 2, bw, bh)]
    k = min(W * 0.86 / cols / CARD_W, H * 0.64 / rows / CARD_H)
    gx, gy = CARD_W * k * 1.06, CARD_H * k * 1.04
    tilts = [-3, 2, -1.5, 3.5, 1, -2.5]
    for r in range(rows):
        for c in range(cols):
            i = r * cols + c
            out.append(card(W / 2 + (c - (cols - 1) / 2) * gx,
                            H * 0.47 + (r - (rows - 1) / 2) * gy, k,
                            pictures[i] if i < len(pictures) else None, tilts[i % 6]))
    b = BUTTON * 0.8
    if zoom:
        out.append(f'<rect width="{W}" height="{H}" fill="{PLUM}" opacity="0.2"/>')
        out.append(card(W / 2, H * 0.45, min(W * 0.8 / CARD_W, H * 0.62 / CARD_H), pictures[0], 0))
        for i, n in enumerate(("Close", "Delete", "Share")):
            out.append(img(BUTTON_PATH.format(n), W / 2 + (i - 1) * b * 1.3 - b / 2,
                           H * 0.84 - b / 2, b, b))
    else:
        out.append(img(BUTTON_PATH.format("Prev"), W / 2 - b * 1.6, H * 0.86 - b / 2, b, b))
        out.append(img(BUTTON_PATH.format("Next"), W / 2 + b * 0.6, H * 0.86 - b / 2, b, b,
                       'opacity="0.45"'))
        out.append(img(BUTTON_PATH.format("Home"), 24, 24, b, b))
    out.append("</svg>")
    return "".join(out)


def preview(uris):
    """Gallery mock-ups at half size: the characters in portrait and in landscape, and a zoomed
    card with its three buttons. Returns (svg, width, height)."""
    icons = [ICON_PATH.format(l.name) for l in C.LOOKS]
    s = 0.5
    shots = [(_screen(uris, 720, 1280, 2, 2, icons), 720, 1280, "gallery, portrait"),
             (_screen(uris, 720, 1280, 2, 2, [None] * 4, zoom=True), 720, 1280,
              "gallery, zoomed card (empty window)"),
             (_screen(uris, 1280, 720, 4, 1, icons), 1280, 720, "gallery, landscape")]
    out, x = [], 0.0
    for svg, w, h, caption in shots:
        out.append(f'<g transform="translate({K.f(x)},0) scale({s})">{svg}</g>')
        out.append(f'<text x="{K.f(x)}" y="{K.f(1280 * s + 14)}" font-family="DejaVu Sans, '
                   f'sans-serif" font-size="12" fill="#4a3550">{caption}</text>')
        x += w * s + 16
    return "".join(out), x, 1280 * s + 20
