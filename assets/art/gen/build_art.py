#!/usr/bin/env python3
# The art build: collects every image (generated SVG and hand-written SVG under assets/art/svg),
# rasterises the ones whose SVG changed with rsvg-convert, many at once, and writes the sprite
# metadata, the C++ layout header and the contact sheet. Called by assets/art/CMakeLists.txt.
#
#   build_art.py list                        resource paths, one a line (for CMake)
#   build_art.py header OUT.h                only the layout header (cheap, no rasterising)
#   build_art.py build --resources DIR --work DIR --sheet PNG [--jobs N] [--rsvg PATH]
#
# Generators may also give data_files(): text resources (the skeleton files) written beside the
# images.
import argparse
import concurrent.futures
import hashlib
import json
import os
import re
import subprocess
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)

from palette import Item  # noqa: E402

SVG_DIR = os.path.join(os.path.dirname(HERE), "svg")


# ---------------------------------------------------------------------------------------------
# Collecting the images


def generator_modules():
    import nails, hand, ornaments, decor, backgrounds, menu, buttons, panels, paint_tools, adornments  # noqa: E401
    import characters, gallery  # noqa: E401
    return [nails, hand, ornaments, decor, backgrounds, menu, buttons, panels, paint_tools, adornments, characters,
            gallery]


def data_files():
    """Text resources some generators write beside the images: (path with extension, text)."""
    out = []
    for mod in generator_modules():
        if hasattr(mod, "data_files"):
            out.extend(mod.data_files())
    return out


def handwritten_items():
    """Every SVG under assets/art/svg is a resource at its relative path. Its root element
    carries the size (width/height in px) and optional data-ppu, data-pivot, data-border."""
    out = []
    for root, _, files in os.walk(SVG_DIR):
        for fn in sorted(files):
            if not fn.endswith(".svg"):
                continue
            full = os.path.join(root, fn)
            name = os.path.relpath(full, SVG_DIR)[:-4].replace(os.sep, "/")
            with open(full, encoding="utf-8") as fh:
                text = fh.read()
            head = re.search(r"<svg\b[^>]*>", text, re.S).group(0)

            def attr(a, default=None):
                m = re.search(r'\s%s="([^"]*)"' % re.escape(a), head)
                return m.group(1) if m else default
            w = int(float(attr("width").replace("px", "")))
            h = int(float(attr("height").replace("px", "")))
            ppu = float(attr("data-ppu", "640"))
            pivot = tuple(float(v) for v in attr("data-pivot", "0.5 0.5").split())
            border = attr("data-border")
            border = tuple(int(v) for v in border.split()) if border else None
            out.append(Item(name, text, w, h, ppu, pivot, border,
                            family=attr("data-family", "misc")))
    return out


def collect():
    items = []
    for mod in generator_modules():
        items.extend(mod.items())
    items.extend(handwritten_items())
    seen = set()
    for it in items:
        if it.name in seen:
            raise SystemExit(f"art: two images claim the path {it.name}")
        seen.add(it.name)
    return items


# ---------------------------------------------------------------------------------------------
# Outputs that are plain text


def write_if_changed(path, data):
    """Writes only when the content differs, so the build sees unchanged files as up to date."""
    mode = "wb" if isinstance(data, bytes) else "w"
    try:
        with open(path, "rb") as fh:
            old = fh.read()
        if old == (data if isinstance(data, bytes) else data.encode("utf-8")):
            return False
    except FileNotFoundError:
        pass
    os.makedirs(os.path.dirname(path) or ".", exist_ok=True)
    tmp = path + ".tmp"
    with open(tmp, mode, **({} if mode == "wb" else {"encoding": "utf-8"})) as fh:
        fh.write(data)
    os.replace(tmp, path)
    return True


def meta_json(items):
    meta = {}
    for it in sorted(items, key=lambda i: i.name):
        e = {"ppu": it.ppu, "pivot": [round(it.pivot[0], 6), round(it.pivot[1], 6)]}
        if it.border:
            e["border"] = list(it.border)
        meta[it.name] = e
    return json.dumps(meta, indent=1, sort_keys=True) + "\n"


def header_text():
    import layout
    return layout.header()


# ---------------------------------------------------------------------------------------------
# Rasterising


def rsvg_version(rsvg):
    try:
        return subprocess.run([rsvg, "--version"], capture_output=True, text=True,
                              check=True).stdout.strip()
    except (OSError, subprocess.CalledProcessError) as e:
        raise SystemExit(f"art: cannot run {rsvg}: {e}")


def rasterise(rsvg, svg_path, png_path, w, h):
    os.makedirs(os.path.dirname(png_path), exist_ok=True)
    tmp = png_path + ".tmp.png"
    r = subprocess.run([rsvg, "-w", str(w), "-h", str(h), "-f", "png", "-o", tmp, svg_path],
                       capture_output=True, text=True)
    if r.returncode != 0:
        raise RuntimeError(f"rsvg-convert failed on {svg_path}: {r.stderr.strip()}")
    os.replace(tmp, png_path)


def build(args):
    items = collect()
    rsvg = args.rsvg
    version = rsvg_version(rsvg)
    svg_root = os.path.join(args.work, "svg")
    cache_path = os.path.join(args.work, "hashes.json")
    try:
        with open(cache_path, encoding="utf-8") as fh:
            cache = json.load(fh)
    except (FileNotFoundError, json.JSONDecodeError):
        cache = {}

    jobs = []
    new_cache = {}
    for it in items:
        svg_path = os.path.join(svg_root, it.name + ".svg")
        png_path = os.path.join(args.resources, it.name + ".png")
        write_if_changed(svg_path, it.svg)
        key = hashlib.sha256(f"{version}|{it.w}x{it.h}|".encode() + it.svg.encode()).hexdigest()
        new_cache[it.name] = key
        if cache.get(it.name) != key or not os.path.exists(png_path):
            jobs.append((it, svg_path, png_path))

    # images dropped from the game since the last build are removed, so nothing stale ships
    for name in set(cache) - set(new_cache):
        for p in (os.path.join(args.resources, name + ".png"),
                  os.path.join(svg_root, name + ".svg")):
            if os.path.exists(p):
                os.remove(p)

    failed = []
    if jobs:
        n = args.jobs or os.cpu_count() or 4
        print(f"art: rasterising {len(jobs)} of {len(items)} images with {n} jobs", flush=True)
        with concurrent.futures.ThreadPoolExecutor(max_workers=n) as pool:
            futs = {pool.submit(rasterise, rsvg, s, p, it.w, it.h): it for it, s, p in jobs}
            for fut in concurrent.futures.as_completed(futs):
                try:
                    fut.result()
                except RuntimeError as e:
                    failed.append(str(e))
                    new_cache.pop(futs[fut].name, None)
    write_if_changed(cache_path, json.dumps(new_cache, indent=0, sort_keys=True))
    if failed:
        raise SystemExit("art: " + "\n".join(failed))

    write_if_changed(os.path.join(args.resources, "sprite_meta.json"), meta_json(items))
    for path, text in data_files():
        write_if_changed(os.path.join(args.resources, path), text)
    if args.header:
        write_if_changed(args.header, header_text())
    if args.sheet and (jobs or not os.path.exists(args.sheet)):
        import sheet
        sheet.write(items, args.resources, args.work, args.sheet, rsvg)
    total = sum(it.w * it.h * 4 for it in items if it.name.startswith("Sprite/"))
    print(f"art: {len(items)} images, decoded size {total / 1e6:.1f} MB "
          f"({total / 1048576:.1f} MiB)", flush=True)


def main():
    ap = argparse.ArgumentParser(description="Builds the game's images from SVG.")
    sub = ap.add_subparsers(dest="cmd", required=True)
    sub.add_parser("list")
    h = sub.add_parser("header")
    h.add_argument("out")
    b = sub.add_parser("build")
    b.add_argument("--resources", required=True)
    b.add_argument("--work", required=True)
    b.add_argument("--sheet")
    b.add_argument("--header")
    b.add_argument("--jobs", type=int, default=0)
    b.add_argument("--rsvg", default="rsvg-convert")
    args = ap.parse_args()
    if args.cmd == "list":
        for it in collect():
            print(it.name)
    elif args.cmd == "header":
        write_if_changed(args.out, header_text())
    else:
        build(args)


if __name__ == "__main__":
    main()
