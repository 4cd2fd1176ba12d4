# Small SVG toolkit shared by every art generator: documents with defs, colour arithmetic,
# filters, and the shape families (stars, hearts, flowers, capsules) the game's art is made of.
# Standard library only; every function returns SVG text, nothing is rasterised here.
import math

# ---------------------------------------------------------------------------------------------
# Numbers and colours


def f(v):
    """Compact number for SVG attributes (two decimals, no trailing zeros)."""
    s = f"{v:.2f}".rstrip("0").rstrip(".")
    return "0" if s in ("-0", "") else s


def rgb(hexcol):
    h = hexcol.lstrip("#")
    return tuple(int(h[i:i + 2], 16) for i in (0, 2, 4))


def hexc(r, g, b):
    c = lambda v: max(0, min(255, int(round(v))))
    return f"#{c(r):02x}{c(g):02x}{c(b):02x}"


def mix(a, b, t):
    """Linear mix of two colours, t = 0 gives a, t = 1 gives b."""
    ra, rb = rgb(a), rgb(b)
    return hexc(*[ra[i] + (rb[i] - ra[i]) * t for i in range(3)])


def shade(col, t):
    """Darker version of a colour that keeps its hue (for outlines and shadows)."""
    r, g, b = rgb(col)
    # darken towards a deep version of the same hue rather than grey, so outlines stay soft
    return hexc(r * (1 - t), g * (1 - t * 1.08), b * (1 - t * 0.9))


def tint(col, t):
    return mix(col, "#ffffff", t)


# ---------------------------------------------------------------------------------------------
# Documents


class Doc:
    """An SVG document of w x h pixels; defs are collected while the body is written."""

    def __init__(self, w, h, px=None):
        """w x h is the drawing's own coordinate space; px = (width, height) in pixels when the
        image is rasterised at another size than that (uniformly scaled)."""
        self.w, self.h = w, h
        self.px = px or (w, h)
        self.defs = []
        self.body = []
        self._n = 0

    def uid(self, prefix="d"):
        self._n += 1
        return f"{prefix}{self._n}"

    def add(self, *parts):
        self.body.extend(parts)
        return self

    def define(self, text):
        self.defs.append(text)

    # gradients ----------------------------------------------------------------------------
    def linear(self, stops, x1=0, y1=0, x2=0, y2=1, user=False, extra=""):
        """stops: list of (offset 0..1, colour[, opacity]). Returns url(#id)."""
        gid = self.uid("lg")
        units = ' gradientUnits="userSpaceOnUse"' if user else ""
        st = "".join(_stop(s) for s in stops)
        self.define(f'<linearGradient id="{gid}" x1="{f(x1)}" y1="{f(y1)}" x2="{f(x2)}" '
                    f'y2="{f(y2)}"{units}{extra}>{st}</linearGradient>')
        return f"url(#{gid})"

    def radial(self, stops, cx=0.5, cy=0.5, r=0.5, fx=None, fy=None, user=False, extra=""):
        gid = self.uid("rg")
        units = ' gradientUnits="userSpaceOnUse"' if user else ""
        foc = ""
        if fx is not None:
            foc = f' fx="{f(fx)}" fy="{f(fy)}"'
        st = "".join(_stop(s) for s in stops)
        self.define(f'<radialGradient id="{gid}" cx="{f(cx)}" cy="{f(cy)}" r="{f(r)}"{foc}'
                    f'{units}{extra}>{st}</radialGradient>')
        return f"url(#{gid})"

    # filters ------------------------------------------------------------------------------
    def blur(self, std):
        """A Gaussian blur whose region is the whole canvas (never clipped to a bounding box)."""
        fid = self.uid("bl")
        self.define(f'<filter id="{fid}" filterUnits="userSpaceOnUse" x="{-self.w}" '
                    f'y="{-self.h}" width="{3 * self.w}" height="{3 * self.h}">'
                    f'<feGaussianBlur stdDeviation="{f(std)}"/></filter>')
        return f"url(#{fid})"

    def drop_shadow(self, dx, dy, std, colour, opacity):
        fid = self.uid("ds")
        self.define(
            f'<filter id="{fid}" filterUnits="userSpaceOnUse" x="{-self.w}" y="{-self.h}" '
            f'width="{3 * self.w}" height="{3 * self.h}">'
            f'<feGaussianBlur in="SourceAlpha" stdDeviation="{f(std)}"/>'
            f'<feOffset dx="{f(dx)}" dy="{f(dy)}" result="o"/>'
            f'<feFlood flood-color="{colour}" flood-opacity="{f(opacity)}"/>'
            f'<feComposite in2="o" operator="in" result="s"/>'
            f'<feMerge><feMergeNode in="s"/><feMergeNode in="SourceGraphic"/></feMerge>'
            f'</filter>')
        return f"url(#{fid})"

    def die_cut(self, radius, colour="#ffffff", shadow="#7b3f6e", shadow_opacity=0.28,
                shadow_dy=3.0):
        """Sticker border: a rounded halo of `radius` px around everything drawn, plus a soft
        shadow under the halo. Made by blurring the alpha and thresholding it, which rounds
        corners the way a die-cut sticker is rounded."""
        fid = self.uid("dc")
        std = radius * 0.55
        self.define(
            f'<filter id="{fid}" filterUnits="userSpaceOnUse" x="{-self.w}" y="{-self.h}" '
            f'width="{3 * self.w}" height="{3 * self.h}">'
            f'<feGaussianBlur in="SourceAlpha" stdDeviation="{f(std)}" result="b"/>'
            f'<feComponentTransfer in="b" result="halo_a"><feFuncA type="linear" slope="12" '
            f'intercept="-0.4"/></feComponentTransfer>'
            f'<feFlood flood-color="{colour}"/>'
            f'<feComposite in2="halo_a" operator="in" result="halo"/>'
            f'<feGaussianBlur in="halo_a" stdDeviation="2.2"/>'
            f'<feOffset dy="{f(shadow_dy)}" result="sh_a"/>'
            f'<feFlood flood-color="{shadow}" flood-opacity="{f(shadow_opacity)}"/>'
            f'<feComposite in2="sh_a" operator="in" result="sh"/>'
            f'<feMerge><feMergeNode in="sh"/><feMergeNode in="halo"/>'
            f'<feMergeNode in="SourceGraphic"/></feMerge></filter>')
        return f"url(#{fid})"

    def clip(self, inner):
        cid = self.uid("cp")
        self.define(f'<clipPath id="{cid}">{inner}</clipPath>')
        return f"url(#{cid})"

    def mask(self, inner):
        mid = self.uid("mk")
        self.define(f'<mask id="{mid}" maskUnits="userSpaceOnUse" x="{-self.w}" y="{-self.h}" '
                    f'width="{3 * self.w}" height="{3 * self.h}">{inner}</mask>')
        return f"url(#{mid})"

    def svg(self):
        defs = f"<defs>{''.join(self.defs)}</defs>" if self.defs else ""
        return (f'<svg xmlns="http://www.w3.org/2000/svg" width="{self.px[0]}" '
                f'height="{self.px[1]}" viewBox="0 0 {self.w} {self.h}">{defs}'
                f'{"".join(self.body)}</svg>\n')


def _stop(s):
    off, col = s[0], s[1]
    op = f' stop-opacity="{f(s[2])}"' if len(s) > 2 else ""
    return f'<stop offset="{f(off)}" stop-color="{col}"{op}/>'


# ---------------------------------------------------------------------------------------------
# Elements


def attrs(**kw):
    out = []
    for k, v in kw.items():
        if v is None:
            continue
        k = k.rstrip("_").replace("_", "-")
        out.append(f'{k}="{f(v) if isinstance(v, (int, float)) else v}"')
    return " ".join(out)


def _el(text_fn, kw):
    """librsvg clips a filter to the element's own box when that element is rotated, so a
    filtered element with a transform is wrapped: the group takes the filter, the element keeps
    its transform."""
    if kw.get("filter") and kw.get("transform"):
        flt = kw.pop("filter")
        return f'<g filter="{flt}">{text_fn(kw)}</g>'
    return text_fn(kw)


def path(d, **kw):
    return _el(lambda k: f'<path d="{d}" {attrs(**k)}/>', kw)


def circle(cx, cy, r, **kw):
    return _el(lambda k: f'<circle cx="{f(cx)}" cy="{f(cy)}" r="{f(r)}" {attrs(**k)}/>', kw)


def ellipse(cx, cy, rx, ry, **kw):
    return _el(lambda k: f'<ellipse cx="{f(cx)}" cy="{f(cy)}" rx="{f(rx)}" ry="{f(ry)}" '
                         f'{attrs(**k)}/>', kw)


def rect(x, y, w, h, rx=0, **kw):
    return _el(lambda k: f'<rect x="{f(x)}" y="{f(y)}" width="{f(w)}" height="{f(h)}" '
                         f'rx="{f(rx)}" {attrs(**k)}/>', kw)


def group(*children, **kw):
    return _el(lambda k: f'<g {attrs(**k)}>{"".join(children)}</g>', kw)


def poly(points, closed=True):
    d = "M" + " L".join(f"{f(x)},{f(y)}" for x, y in points)
    return d + (" Z" if closed else "")


def smooth_closed(points, tension=0.5):
    """Closed Catmull-Rom spline through points, as cubic Bezier path data."""
    n = len(points)
    d = f"M{f(points[0][0])},{f(points[0][1])}"
    for i in range(n):
        p0, p1 = points[(i - 1) % n], points[i]
        p2, p3 = points[(i + 1) % n], points[(i + 2) % n]
        c1 = (p1[0] + (p2[0] - p0[0]) * tension / 3, p1[1] + (p2[1] - p0[1]) * tension / 3)
        c2 = (p2[0] - (p3[0] - p1[0]) * tension / 3, p2[1] - (p3[1] - p1[1]) * tension / 3)
        d += f" C{f(c1[0])},{f(c1[1])} {f(c2[0])},{f(c2[1])} {f(p2[0])},{f(p2[1])}"
    return d + " Z"


def smooth_open(points, tension=0.5):
    n = len(points)
    d = f"M{f(points[0][0])},{f(points[0][1])}"
    for i in range(n - 1):
        p0 = points[max(i - 1, 0)]
        p1, p2 = points[i], points[i + 1]
        p3 = points[min(i + 2, n - 1)]
        c1 = (p1[0] + (p2[0] - p0[0]) * tension / 3, p1[1] + (p2[1] - p0[1]) * tension / 3)
        c2 = (p2[0] - (p3[0] - p1[0]) * tension / 3, p2[1] - (p3[1] - p1[1]) * tension / 3)
        d += f" C{f(c1[0])},{f(c1[1])} {f(c2[0])},{f(c2[1])} {f(p2[0])},{f(p2[1])}"
    return d


# ---------------------------------------------------------------------------------------------
# Shape families (all return path data)


def star_points(cx, cy, n, r_out, r_in, rot=-90.0):
    pts = []
    for i in range(2 * n):
        r = r_out if i % 2 == 0 else r_in
        a = math.radians(rot + i * 180.0 / n)
        pts.append((cx + r * math.cos(a), cy + r * math.sin(a)))
    return pts


def star(cx, cy, n, r_out, r_in, rot=-90.0, round_=0.0):
    """A star; round_ (0..1) softens the points and the valleys with quadratic corners."""
    pts = star_points(cx, cy, n, r_out, r_in, rot)
    if round_ <= 0:
        return poly(pts)
    return rounded_poly(pts, round_)


def rounded_poly(pts, t):
    """Polygon whose corners are replaced by quadratic curves cutting t/2 of each edge."""
    n = len(pts)
    d = ""
    for i in range(n):
        p0, p1, p2 = pts[i - 1], pts[i], pts[(i + 1) % n]
        a = (p1[0] + (p0[0] - p1[0]) * t / 2, p1[1] + (p0[1] - p1[1]) * t / 2)
        b = (p1[0] + (p2[0] - p1[0]) * t / 2, p1[1] + (p2[1] - p1[1]) * t / 2)
        d += ("M" if i == 0 else " L") + f"{f(a[0])},{f(a[1])}"
        d += f" Q{f(p1[0])},{f(p1[1])} {f(b[0])},{f(b[1])}"
    return d + " Z"


def sparkle(cx, cy, r, thin=0.22, rot=0.0):
    """Four-pointed twinkle with concave sides."""
    d = ""
    for i in range(4):
        a = math.radians(rot + i * 90 - 90)
        b = math.radians(rot + i * 90)
        tip = (cx + r * math.cos(a), cy + r * math.sin(a))
        nxt = (cx + r * math.cos(b), cy + r * math.sin(b))
        ctrl = (cx + r * thin * math.cos((a + b) / 2), cy + r * thin * math.sin((a + b) / 2))
        if i == 0:
            d += f"M{f(tip[0])},{f(tip[1])}"
        d += f" Q{f(ctrl[0])},{f(ctrl[1])} {f(nxt[0])},{f(nxt[1])}"
    return d + " Z"


def heart(cx, cy, s, squash=1.0):
    """Rounded heart of width ~s centred at (cx, cy)."""
    w = s / 2
    h = s * 0.9 * squash
    top = cy - h * 0.42
    bot = cy + h * 0.55
    return (f"M{f(cx)},{f(bot)} "
            f"C{f(cx - w * 0.35)},{f(bot - h * 0.22)} {f(cx - w * 1.02)},{f(cy + h * 0.05)} "
            f"{f(cx - w * 1.0)},{f(top + h * 0.12)} "
            f"C{f(cx - w * 0.98)},{f(top - h * 0.22)} {f(cx - w * 0.3)},{f(top - h * 0.3)} "
            f"{f(cx)},{f(top + h * 0.06)} "
            f"C{f(cx + w * 0.3)},{f(top - h * 0.3)} {f(cx + w * 0.98)},{f(top - h * 0.22)} "
            f"{f(cx + w * 1.0)},{f(top + h * 0.12)} "
            f"C{f(cx + w * 1.02)},{f(cy + h * 0.05)} {f(cx + w * 0.35)},{f(bot - h * 0.22)} "
            f"{f(cx)},{f(bot)} Z")


def petal(cx, cy, length, width, angle_deg, base=0.0):
    """A single rounded petal from the flower centre outwards along angle_deg."""
    a = math.radians(angle_deg)
    ux, uy = math.cos(a), math.sin(a)
    px, py = -uy, ux
    b = (cx + ux * base, cy + uy * base)
    t = (cx + ux * (base + length), cy + uy * (base + length))
    w = width / 2
    c1 = (b[0] + ux * length * 0.15 + px * w * 1.1, b[1] + uy * length * 0.15 + py * w * 1.1)
    c2 = (t[0] - ux * length * 0.05 + px * w * 1.3, t[1] - uy * length * 0.05 + py * w * 1.3)
    c3 = (t[0] - ux * length * 0.05 - px * w * 1.3, t[1] - uy * length * 0.05 - py * w * 1.3)
    c4 = (b[0] + ux * length * 0.15 - px * w * 1.1, b[1] + uy * length * 0.15 - py * w * 1.1)
    return (f"M{f(b[0])},{f(b[1])} C{f(c1[0])},{f(c1[1])} {f(c2[0])},{f(c2[1])} "
            f"{f(t[0])},{f(t[1])} C{f(c3[0])},{f(c3[1])} {f(c4[0])},{f(c4[1])} "
            f"{f(b[0])},{f(b[1])} Z")


def flower(cx, cy, n, r, petal_w, rot=-90.0, base=0.0):
    return " ".join(petal(cx, cy, r - base, petal_w, rot + i * 360.0 / n, base)
                    for i in range(n))


def scallop_flower(cx, cy, n, r_out, r_in, rot=-90.0):
    """Cloud-like flower outline: n round lobes between radii r_in and r_out."""
    pts = []
    d = ""
    for i in range(n):
        a0 = math.radians(rot + i * 360.0 / n)
        a1 = math.radians(rot + (i + 1) * 360.0 / n)
        am = (a0 + a1) / 2
        p0 = (cx + r_in * math.cos(a0), cy + r_in * math.sin(a0))
        p1 = (cx + r_in * math.cos(a1), cy + r_in * math.sin(a1))
        k = r_out * 1.28 - r_in * 0.28
        c1 = (cx + k * math.cos(am - (a1 - a0) * 0.42), cy + k * math.sin(am - (a1 - a0) * 0.42))
        c2 = (cx + k * math.cos(am + (a1 - a0) * 0.42), cy + k * math.sin(am + (a1 - a0) * 0.42))
        if i == 0:
            d += f"M{f(p0[0])},{f(p0[1])}"
        d += f" C{f(c1[0])},{f(c1[1])} {f(c2[0])},{f(c2[1])} {f(p1[0])},{f(p1[1])}"
        pts.append(p0)
    return d + " Z"


def capsule(x1, y1, x2, y2, r):
    """Stadium shape between two centre points."""
    a = math.atan2(y2 - y1, x2 - x1)
    px, py = -math.sin(a) * r, math.cos(a) * r
    return (f"M{f(x1 + px)},{f(y1 + py)} L{f(x2 + px)},{f(y2 + py)} "
            f"A{f(r)},{f(r)} 0 0 0 {f(x2 - px)},{f(y2 - py)} L{f(x1 - px)},{f(y1 - py)} "
            f"A{f(r)},{f(r)} 0 0 0 {f(x1 + px)},{f(y1 + py)} Z")


def leaf(cx, cy, length, width, angle_deg):
    """Pointed leaf with its base at (cx, cy)."""
    a = math.radians(angle_deg)
    ux, uy = math.cos(a), math.sin(a)
    px, py = -uy, ux
    t = (cx + ux * length, cy + uy * length)
    w = width / 2
    c1 = (cx + ux * length * 0.3 + px * w * 1.3, cy + uy * length * 0.3 + py * w * 1.3)
    c2 = (cx + ux * length * 0.75 + px * w * 0.9, cy + uy * length * 0.75 + py * w * 0.9)
    c3 = (cx + ux * length * 0.75 - px * w * 0.9, cy + uy * length * 0.75 - py * w * 0.9)
    c4 = (cx + ux * length * 0.3 - px * w * 1.3, cy + uy * length * 0.3 - py * w * 1.3)
    return (f"M{f(cx)},{f(cy)} C{f(c1[0])},{f(c1[1])} {f(c2[0])},{f(c2[1])} {f(t[0])},{f(t[1])} "
            f"C{f(c3[0])},{f(c3[1])} {f(c4[0])},{f(c4[1])} {f(cx)},{f(cy)} Z")


def rot_pt(x, y, cx, cy, deg):
    a = math.radians(deg)
    dx, dy = x - cx, y - cy
    return (cx + dx * math.cos(a) - dy * math.sin(a), cy + dx * math.sin(a) + dy * math.cos(a))


class Rng:
    """Tiny deterministic generator so every build draws the same art (no global random)."""

    def __init__(self, seed):
        self.s = (seed * 2654435761 + 12345) & 0xFFFFFFFF or 1

    def next(self):
        # xorshift32
        s = self.s
        s ^= (s << 13) & 0xFFFFFFFF
        s ^= s >> 17
        s ^= (s << 5) & 0xFFFFFFFF
        self.s = s & 0xFFFFFFFF
        return self.s / 4294967296.0

    def uniform(self, a, b):
        return a + (b - a) * self.next()

    def choice(self, seq):
        return seq[int(self.next() * len(seq)) % len(seq)]


def scatter(rng, w, h, n, min_d, margin=0.0, tries=4000):
    """Blue-noise-ish points: up to n points at least min_d apart inside the box."""
    pts = []
    t = 0
    while len(pts) < n and t < tries:
        t += 1
        p = (rng.uniform(margin, w - margin), rng.uniform(margin, h - margin))
        if all((p[0] - q[0]) ** 2 + (p[1] - q[1]) ** 2 >= min_d * min_d for q in pts):
            pts.append(p)
    return pts
