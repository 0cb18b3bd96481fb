"""Helpers for the generated art: shaded shapes in the house style, parts whose
canvas is centred on their pivot, armature files, and a tiny PNG reader.

The house style (assets/README.md): flat fill, a soft highlight towards the
top-left, a darker rim towards the bottom-right, a #2B1B2E outline."""

import json
import math
import os
import struct
import subprocess
import tempfile
import zlib

OUTLINE = "#2B1B2E"
REPO = os.path.abspath(os.path.join(os.path.dirname(__file__), "..", ".."))
ASSETS = os.path.join(REPO, "assets")

_ids = [0]


def uid(prefix="s"):
    _ids[0] += 1
    return f"{prefix}{_ids[0]}"


def fmt(v):
    return f"{v:.2f}".rstrip("0").rstrip(".")


def shaded(geom, base, hi=None, shade=None, bbox=None, k=3.0, stroke=3.0, hi_opacity=0.85,
           extra=""):
    """One shape in the house style. geom: an SVG element without paint, e.g.
    'path d="..."' or 'ellipse cx="1" cy="2" rx="3" ry="4"'. bbox (x0, y0, x1, y1)
    places the highlight; k is the width of the shade rim in px."""
    cid = uid("c")
    out = [f'<clipPath id="{cid}"><{geom}/></clipPath>', f'<{geom} fill="{base}"/>']
    inner = []
    if shade:
        # the shade shows as a rim where the shape moved up-left no longer covers it
        inner.append(f'<{geom} fill="{shade}"/>')
        inner.append(f'<{geom} fill="{base}" transform="translate({fmt(-k)},{fmt(-k)})"/>')
    if hi and bbox:
        x0, y0, x1, y1 = bbox
        w, h = x1 - x0, y1 - y0
        fid = uid("f")
        blur = max(0.8, min(w, h) * 0.07)
        cx, cy = x0 + 0.34 * w, y0 + 0.27 * h
        inner.append(
            f'<filter id="{fid}" x="-50%" y="-50%" width="200%" height="200%">'
            f'<feGaussianBlur stdDeviation="{fmt(blur)}"/></filter>'
            f'<ellipse cx="{fmt(cx)}" cy="{fmt(cy)}" rx="{fmt(0.27 * w)}" ry="{fmt(0.17 * h)}" '
            f'transform="rotate(-28 {fmt(cx)} {fmt(cy)})" fill="{hi}" opacity="{hi_opacity}" '
            f'filter="url(#{fid})"/>')
    if extra:
        inner.append(extra)
    if inner:
        out.append(f'<g clip-path="url(#{cid})">' + "".join(inner) + "</g>")
    if stroke:
        out.append(f'<{geom} fill="none" stroke="{OUTLINE}" stroke-width="{fmt(stroke)}" '
                   f'stroke-linejoin="round" stroke-linecap="round"/>')
    return "".join(out)


def line(d, width=2.0, color=OUTLINE, extra=""):
    return (f'<path d="{d}" fill="none" stroke="{color}" stroke-width="{fmt(width)}" '
            f'stroke-linecap="round" stroke-linejoin="round" {extra}/>')


def svg_doc(width, height, body, comment):
    return (f'<svg xmlns="http://www.w3.org/2000/svg" width="{width}" height="{height}" '
            f'viewBox="0 0 {width} {height}">\n<!-- {comment} -->\n{body}\n</svg>\n')


def write(path, text):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "w") as f:
        f.write(text)


# --- PNG reading (8-bit RGBA/RGB, non-interlaced: what rsvg-convert writes) ---------

def read_png(path):
    with open(path, "rb") as f:
        data = f.read()
    assert data[:8] == b"\x89PNG\r\n\x1a\n", path
    pos, idat, width = 8, b"", 0
    while pos < len(data):
        n, kind = struct.unpack(">I4s", data[pos:pos + 8])
        chunk = data[pos + 8:pos + 8 + n]
        if kind == b"IHDR":
            width, height, depth, ctype = struct.unpack(">IIBB", chunk[:10])
            assert depth == 8 and ctype in (2, 6), (path, depth, ctype)
            bpp = 4 if ctype == 6 else 3
        elif kind == b"IDAT":
            idat += chunk
        pos += 12 + n
    raw = zlib.decompress(idat)
    stride = width * bpp
    rows, prev = [], bytearray(stride)
    for y in range(height):
        ft = raw[y * (stride + 1)]
        line_ = bytearray(raw[y * (stride + 1) + 1:(y + 1) * (stride + 1)])
        for x in range(stride):
            a = line_[x - bpp] if x >= bpp else 0
            b = prev[x]
            c = prev[x - bpp] if x >= bpp else 0
            if ft == 1:
                line_[x] = (line_[x] + a) & 255
            elif ft == 2:
                line_[x] = (line_[x] + b) & 255
            elif ft == 3:
                line_[x] = (line_[x] + ((a + b) >> 1)) & 255
            elif ft == 4:
                p = a + b - c
                pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
                pr = a if pa <= pb and pa <= pc else (b if pb <= pc else c)
                line_[x] = (line_[x] + pr) & 255
        rows.append(bytes(line_))
        prev = line_
    return width, height, bpp, rows


def alpha_bbox(path):
    """(x0, y0, x1, y1) of the pixels with any alpha, or None."""
    w, h, bpp, rows = read_png(path)
    x0, y0, x1, y1 = w, h, -1, -1
    for y, row in enumerate(rows):
        alphas = row[3::4] if bpp == 4 else b"\xff" * w
        if any(alphas):
            xs = [i for i, a in enumerate(alphas) if a]
            x0, x1 = min(x0, xs[0]), max(x1, xs[-1])
            y0, y1 = min(y0, y), max(y1, y)
    return None if x1 < 0 else (x0, y0, x1 + 1, y1 + 1)


def render(svg_path, png_path):
    subprocess.run(["rsvg-convert", "--format=png", f"--output={png_path}", svg_path], check=True)


# --- parts centred on their pivot -------------------------------------------------------

def write_part(path, body, pivot, comment, margin=2, probe=400):
    """Writes body (drawn in master coordinates, y down) into an SVG whose canvas
    centre is `pivot`, sized to hold everything drawn. Returns (width, height)."""
    px, py = pivot
    with tempfile.TemporaryDirectory() as tmp:
        probe_svg = os.path.join(tmp, "p.svg")
        probe_png = os.path.join(tmp, "p.png")
        write(probe_svg, svg_doc(probe, probe,
                                 f'<g transform="translate({fmt(probe / 2 - px)},{fmt(probe / 2 - py)})">'
                                 f'{body}</g>', "probe"))
        render(probe_svg, probe_png)
        bb = alpha_bbox(probe_png)
    assert bb, f"{path}: nothing drawn"
    assert bb[0] > 0 and bb[1] > 0 and bb[2] < probe and bb[3] < probe, f"{path}: probe too small"
    c = probe / 2
    half_w = max(c - bb[0], bb[2] - c) + margin
    half_h = max(c - bb[1], bb[3] - c) + margin
    w, h = 2 * math.ceil(half_w), 2 * math.ceil(half_h)
    write(path, svg_doc(w, h, f'<g transform="translate({fmt(w / 2 - px)},{fmt(h / 2 - py)})">'
                              f'{body}</g>', comment))
    return w, h


# --- armature files -------------------------------------------------------------------------

class Armature:
    """Bones given by absolute pivots in master coordinates (y down); the file gets
    positions relative to the parent with y up. A bone with `rotation` at rest
    turns its children's frame: their pivots are given in that turned frame."""

    def __init__(self, name):
        self.name = name
        self.bones = []          # dicts in file order
        self.pivots = {}
        self.animations = []

    def bone(self, name, parent, pivot, z, frames, rotation=0.0, x=None, y=None):
        if parent:
            ppx, ppy = self.pivots[parent]
            bx, by = pivot[0] - ppx, -(pivot[1] - ppy)
        else:
            bx, by = pivot[0], -pivot[1]
        if x is not None:
            bx = x
        if y is not None:
            by = y
        self.pivots[name] = pivot
        self.bones.append({"name": name, "parent": parent or "", "x": round(bx, 2),
                           "y": round(by, 2), "rotation": rotation, "scaleX": 1, "scaleY": 1,
                           "z": z, "displays": [{"frame": f} for f in frames]})

    def animation(self, name, duration, tracks):
        """tracks: bone -> list of keyframe dicts (t plus any of x, y, rotation,
        scaleX, scaleY, display, visible). Every bone gets a track; a bone not named
        holds its rest pose with its first display shown."""
        full = {}
        for b in self.bones:
            keys = tracks.get(b["name"]) or [{"t": 0}]
            out = []
            for k in keys:
                kk = {"t": round(k["t"], 4), "x": round(k.get("x", 0), 2), "y": round(k.get("y", 0), 2),
                      "rotation": round(k.get("rotation", 0), 2),
                      "scaleX": round(k.get("scaleX", 1), 4), "scaleY": round(k.get("scaleY", 1), 4),
                      "display": k.get("display", 0), "visible": k.get("visible", True)}
                out.append(kk)
            full[b["name"]] = out
        self.animations.append({"name": name, "duration": duration, "tracks": full})

    def save(self, path):
        doc = {"name": self.name, "bones": self.bones, "animations": self.animations}
        with open(path, "w") as f:
            json.dump(doc, f, indent=1)
            f.write("\n")


def cycle(t0, duration, values, key="rotation", closed=True):
    """Evenly spaced keyframes over one loop; closed repeats the first at the end."""
    vals = list(values) + ([values[0]] if closed else [])
    n = len(vals) - 1
    return [{"t": t0 + duration * i / n, key: v} for i, v in enumerate(vals)]


def merge(*tracks):
    """Merges keyframe lists that share their times: [{t, rotation}], [{t, y}]."""
    by_t = {}
    for tr in tracks:
        for k in tr:
            by_t.setdefault(round(k["t"], 4), {}).update(k)
    return [by_t[t] for t in sorted(by_t)]
