# The contact sheet: one PNG that tiles every image of the game with its resource path, on a
# checkerboard so white stencils and near-white skin art both show, followed by composed previews
# (the hand wearing each nail shape, the close-ups, a dark and a light skin tint) that place the
# images with the very numbers of the layout header. For review only; the game never loads it.
import base64
import os
import subprocess

import svgkit as K

FAMILY_ORDER = ["nail", "star", "ornament", "abstract", "decor", "hand", "closeup",
                "background", "menu", "logo", "button", "marker", "overlay", "gallery", "misc"]
CELL = {"nail": (132, 176), "star": (132, 176), "ornament": (120, 170), "abstract": (110, 110),
        "decor": (120, 120), "hand": (330, 430), "closeup": (200, 430),
        "background": (225, 400), "menu": (200, 200), "logo": (330, 200), "button": (120, 120),
        "marker": (120, 120), "overlay": (120, 120), "gallery": (180, 200),
        "misc": (150, 150)}
LABEL_H = 26
PAD = 10
SHEET_W = 2200


def _data_uri(path):
    with open(path, "rb") as fh:
        return "data:image/png;base64," + base64.b64encode(fh.read()).decode("ascii")


def _label(x, y, w, text):
    size = 11 if len(text) < 30 else 9.5
    parts = text.split("/")
    line1 = "/".join(parts[:-1]) + "/" if len(parts) > 1 else ""
    line2 = parts[-1]
    return (f'<text x="{K.f(x + w / 2)}" y="{K.f(y + 11)}" font-family="DejaVu Sans, sans-serif" '
            f'font-size="{size}" fill="#4a3550" text-anchor="middle">{line1}</text>'
            f'<text x="{K.f(x + w / 2)}" y="{K.f(y + 23)}" font-family="DejaVu Sans, sans-serif" '
            f'font-size="11" font-weight="bold" fill="#4a3550" text-anchor="middle">{line2}</text>')


def _checker(doc):
    pid = doc.uid("ck")
    doc.define(f'<pattern id="{pid}" width="16" height="16" patternUnits="userSpaceOnUse">'
               f'<rect width="16" height="16" fill="#a99fae"/><rect width="8" height="8" '
               f'fill="#9a90a0"/><rect x="8" y="8" width="8" height="8" fill="#9a90a0"/>'
               f'</pattern>')
    return f"url(#{pid})"


def _image(href, x, y, w, h, extra=""):
    return (f'<image href="{href}" x="{K.f(x)}" y="{K.f(y)}" width="{K.f(w)}" '
            f'height="{K.f(h)}" preserveAspectRatio="none" {extra}/>')


def write(items, resources, work, out_png, rsvg):
    by_family = {}
    for it in items:
        fam = it.family if it.family in CELL else "misc"
        by_family.setdefault(fam, []).append(it)
    uris = {it.name: _data_uri(os.path.join(resources, it.name + ".png")) for it in items}

    cells = []   # (x, y, w, h, item)
    headings = []
    y = PAD
    for fam in FAMILY_ORDER:
        group = by_family.get(fam)
        if not group:
            continue
        headings.append((y, f"{fam} ({len(group)})"))
        y += 24
        cw, ch = CELL[fam]
        x = PAD
        for it in group:
            if x + cw > SHEET_W - PAD:
                x = PAD
                y += ch + LABEL_H + PAD
            cells.append((x, y, cw, ch, it))
            x += cw + PAD
        y += ch + LABEL_H + PAD * 2

    import layout
    previews, ph = layout.previews(uris, SHEET_W - 2 * PAD)
    height = y + 30 + ph + PAD
    doc = K.Doc(SHEET_W, int(height))
    checker = _checker(doc)
    doc.add(K.rect(0, 0, SHEET_W, height, fill="#f3eef5"))
    for hy, text in headings:
        doc.add(f'<text x="{PAD}" y="{hy + 17}" font-family="DejaVu Sans, sans-serif" '
                f'font-size="17" font-weight="bold" fill="#7b3f6e">{text}</text>')
    for x, cy, cw, ch, it in cells:
        doc.add(K.rect(x, cy, cw, ch, fill=checker))
        s = min(cw / it.w, ch / it.h, 1.0 if it.w * it.h > 4000 else 4.0)
        iw, ih = it.w * s, it.h * s
        doc.add(_image(uris[it.name], x + (cw - iw) / 2, cy + (ch - ih) / 2, iw, ih))
        doc.add(_label(x, cy + ch + 1, cw, it.name))
    doc.add(f'<text x="{PAD}" y="{y + 17}" font-family="DejaVu Sans, sans-serif" '
            f'font-size="17" font-weight="bold" fill="#7b3f6e">previews: images placed with '
            f'the layout header (not game resources)</text>')
    doc.add(f'<g transform="translate({PAD},{y + 30})">{previews}</g>')
    svg_path = os.path.join(work, "contact_sheet.svg")
    with open(svg_path, "w", encoding="utf-8") as fh:
        fh.write(doc.svg())
    tmp = out_png + ".tmp.png"
    r = subprocess.run([rsvg, "-f", "png", "-o", tmp, svg_path], capture_output=True, text=True)
    if r.returncode != 0:
        raise SystemExit(f"art: contact sheet failed: {r.stderr.strip()}")
    os.replace(tmp, out_png)
