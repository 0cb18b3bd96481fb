#!/usr/bin/env python3
"""Draws a layout to a PNG without the engine, to look at the art while it is made:
the layout's pictures are placed as the engine places them (position, anchor, scale,
children in the parent's content rectangle) and rsvg-convert renders the result.

  preview.py ASSETS LAYOUT.csb OUT.png [--under PNG] [--show a,b] [--hide a,b]
             [--text name=123 ...] [--image name=pic.png ...] [--percent name=40 ...]

ASSETS is a packaged tree (build/assets): pictures are looked up in its search
folders in the game's order. --under draws a screenshot below (a dialog over a run).
"""

import argparse
import base64
import json
import os
import struct
import subprocess
import sys
import tempfile

FOLDERS = ["music", "img", "ui", "animation", "map", "fruit"]
W, H = 540, 960


class Pictures:
    def __init__(self, root):
        self.root = root
        self.cache = {}

    def find(self, name):
        if isinstance(name, dict):
            return None
        for d in FOLDERS + [""]:
            p = os.path.join(self.root, d, name)
            if os.path.isfile(p):
                return p
        return None

    def get(self, name):
        """(data uri, width, height) or None."""
        if name in self.cache:
            return self.cache[name]
        p = self.find(name)
        res = None
        if p:
            with open(p, "rb") as f:
                data = f.read()
            w, h = struct.unpack(">II", data[16:24])
            res = ("data:image/png;base64," + base64.b64encode(data).decode(), w, h)
        else:
            print(f"preview: no picture {name}", file=sys.stderr)
        self.cache[name] = res
        return res


def draw(node, pics, opts, out):
    name = node.get("name", "")
    visible = node.get("visible", True)
    if name in opts.show:
        visible = True
    if name in opts.hide:
        visible = False
    if not visible:
        return
    kind = node["kind"]
    picture = opts.image.get(name) or node.get("image") or node.get("normal")
    if kind == "Button" and node.get("enabled", True) is False and node.get("disabled"):
        picture = node["disabled"]
    size = (node.get("width", 0), node.get("height", 0))
    pic = pics.get(picture) if picture and kind in ("Image", "Button", "Sprite", "LoadingBar") else None
    if pic and "width" not in node:
        size = (pic[1], pic[2])
    txt = opts.text.get(name, node.get("text", ""))
    if kind == "AtlasLabel":
        size = (len(txt) * node["itemWidth"], node["itemHeight"])
    default_anchor = 0 if kind in ("Node", "Panel") else 0.5
    ax, ay = node.get("anchorX", default_anchor), node.get("anchorY", default_anchor)
    sx, sy = node.get("scaleX", 1), node.get("scaleY", 1)
    t = (f'translate({node.get("x", 0):g} {node.get("y", 0):g}) rotate({-node.get("rotation", 0):g}) '
         f'scale({sx:g} {sy:g}) translate({-ax * size[0]:g} {-ay * size[1]:g})')
    opacity = node.get("opacity", 255) / 255
    out.append(f'<g transform="{t}" opacity="{opacity:g}">')
    w, h = size
    if kind == "Panel" and node.get("background"):
        r, g_, b, a = (node["background"] + [255])[:4]
        out.append(f'<rect width="{w}" height="{h}" fill="rgb({r},{g_},{b})" fill-opacity="{a / 255:g}"/>')
    if pic:
        uri = pic[0]
        if kind == "LoadingBar":
            pct = float(opts.percent.get(name, node.get("percent", 100)))
            out.append(f'<svg width="{w * pct / 100:g}" height="{h}" viewBox="0 0 {w * pct / 100:g} {h}">'
                       f'<image href="{uri}" width="{w}" height="{h}" transform="translate(0 {h}) scale(1 -1)"/>'
                       f'</svg>')
        else:
            out.append(f'<image href="{uri}" width="{w}" height="{h}" transform="translate(0 {h}) scale(1 -1)"/>')
    if kind == "AtlasLabel":
        apic = pics.get(node["charMap"])
        cw, ch = node["itemWidth"], node["itemHeight"]
        start = ord(node.get("startChar", "0"))
        if apic:
            for i, c in enumerate(txt):
                k = ord(c) - start
                out.append(f'<svg x="{i * cw}" y="0" width="{cw}" height="{ch}" viewBox="{k * cw} 0 {cw} {ch}">'
                           f'<image href="{apic[0]}" width="{apic[1]}" height="{apic[2]}" '
                           f'transform="translate(0 {ch}) scale(1 -1)"/></svg>')
    if kind == "Text":
        fs = node.get("fontSize", 24)
        r, g_, b = node.get("textColor", [255, 255, 255])
        anchor = {"left": "start", "center": "middle", "right": "end"}[node.get("align", "left")]
        weight = "bold" if "Bold" in node.get("font", "") else "normal"
        out.append(f'<text transform="scale(1 -1)" x="0" y="{fs * 0.35:g}" font-family="DejaVu Sans" '
                   f'font-weight="{weight}" font-size="{fs}" text-anchor="{anchor}" '
                   f'fill="rgb({r},{g_},{b})">{txt}</text>')
    for child in node.get("children", []):
        draw(child, pics, opts, out)
    out.append("</g>")


def kv(items):
    return dict(i.split("=", 1) for i in items or [])


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("assets")
    ap.add_argument("layout")
    ap.add_argument("out")
    ap.add_argument("--under")
    ap.add_argument("--show", default="")
    ap.add_argument("--hide", default="")
    ap.add_argument("--text", action="append")
    ap.add_argument("--image", action="append")
    ap.add_argument("--percent", action="append")
    ap.add_argument("--origin", default="0,0", help="where the layout's root is added (x,y)")
    a = ap.parse_args()
    a.show = set(filter(None, a.show.split(",")))
    a.hide = set(filter(None, a.hide.split(",")))
    a.text, a.image, a.percent = kv(a.text), kv(a.image), kv(a.percent)
    with open(a.layout) as f:
        root = json.load(f)["root"]
    pics = Pictures(a.assets)
    out = [f'<svg xmlns="http://www.w3.org/2000/svg" width="{W}" height="{H}">',
           f'<rect width="{W}" height="{H}" fill="#000"/>']
    if a.under:
        with open(a.under, "rb") as f:
            uri = "data:image/png;base64," + base64.b64encode(f.read()).decode()
        out.append(f'<image href="{uri}" width="{W}" height="{H}"/>')
    ox, oy = (float(v) for v in a.origin.split(","))
    out.append(f'<g transform="translate(0 {H}) scale(1 -1) translate({ox:g} {oy:g})">')
    draw(root, pics, a, out)
    out.append("</g></svg>")
    with tempfile.NamedTemporaryFile("w", suffix=".svg", delete=False) as f:
        f.write("\n".join(out))
        tmp = f.name
    try:
        subprocess.run(["rsvg-convert", "-o", a.out, tmp], check=True)
    finally:
        os.unlink(tmp)


if __name__ == "__main__":
    main()
