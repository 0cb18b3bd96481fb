"""Renders previews of the art as the game will show it, for looking at while drawing.

  python3 preview.py anim NAME INDEX [COUNT]   poses of an armature's animation in a row
  python3 preview.py scene                     a mock of the run screen (background,
                                               walls, the cat on both walls, objects)
Writes PNGs to /tmp/purr-preview/. Bone poses follow the engine's rules (keyframes
added to the rest pose, rotation clockwise, y up, frames centred on their bone)."""

import base64
import glob
import json
import math
import os
import subprocess
import sys

from artkit import ASSETS, render, write

OUT = "/tmp/purr-preview"


def mul(p, q):  # p * q: apply q first
    a, b, c, d, tx, ty = p
    e, f, g, h, ux, uy = q
    return (a * e + c * f, b * e + d * f, a * g + c * h, b * g + d * h, a * ux + c * uy + tx,
            b * ux + d * uy + ty)


def bone_local(x, y, deg, sx, sy):
    r = math.radians(deg)
    cs, sn = math.cos(r), math.sin(r)
    return (cs * sx, -sn * sx, sn * sy, cs * sy, x, y)


def frames_index():
    index = {}
    for txt in glob.glob(os.path.join(ASSETS, "sheets", "*.txt")):
        for ln in open(txt):
            ln = ln.strip()
            if not ln or ln.startswith("#") or ln.startswith("folder"):
                continue
            name, svg = ln.split()
            index[name] = os.path.join(ASSETS, "sheets", svg)
    return index


_png_cache = {}


def png_of(svg):
    if svg not in _png_cache:
        os.makedirs(os.path.join(OUT, "parts"), exist_ok=True)
        png = os.path.join(OUT, "parts", os.path.basename(svg)[:-4] + ".png")
        render(svg, png)
        w, h = png_size(png)
        _png_cache[svg] = (base64.b64encode(open(png, "rb").read()).decode(), w, h)
    return _png_cache[svg]


def png_size(path):
    data = open(path, "rb").read(24)
    return int.from_bytes(data[16:20], "big"), int.from_bytes(data[20:24], "big")


def image(svg_or_png, world, screen_h):
    """An <image> for a picture drawn centred at the origin of `world` (y up)."""
    if svg_or_png.endswith(".svg"):
        b64, w, h = png_of(svg_or_png)
    else:
        b64 = base64.b64encode(open(svg_or_png, "rb").read()).decode()
        w, h = png_size(svg_or_png)
    m = mul(world, (1, 0, 0, -1, -w / 2, h / 2))
    m = mul((1, 0, 0, -1, 0, screen_h), m)
    return (f'<image width="{w}" height="{h}" transform="matrix({" ".join(f"{v:.4f}" for v in m)})" '
            f'href="data:image/png;base64,{b64}"/>')


def pose(arm, index, t):
    bones = arm["bones"]
    anim = arm["animations"][index] if index >= 0 else None
    names = [b["name"] for b in bones]
    out = {}
    for b in bones:
        key = {"x": 0, "y": 0, "rotation": 0, "scaleX": 1, "scaleY": 1, "display": 0, "visible": True}
        if anim and anim["tracks"].get(b["name"]):
            tr = anim["tracks"][b["name"]]
            nxt = next((i for i, k in enumerate(tr) if t < k["t"]), len(tr))
            if nxt == 0:
                key.update(tr[0])
            else:
                a = tr[nxt - 1]
                key.update(a)
                if nxt < len(tr) and tr[nxt]["t"] > a["t"]:
                    f = (t - a["t"]) / (tr[nxt]["t"] - a["t"])
                    for k in ("x", "y", "rotation", "scaleX", "scaleY"):
                        key[k] = a.get(k, key[k] if k not in a else a[k]) + (tr[nxt].get(k, 1 if "scale" in k else 0) - a.get(k, 1 if "scale" in k else 0)) * f
        local = bone_local(b["x"] + key["x"], b["y"] + key["y"], b["rotation"] + key["rotation"],
                           b["scaleX"] * key["scaleX"], b["scaleY"] * key["scaleY"])
        parent = b["parent"]
        world = mul(out[parent][0], local) if parent else local
        out[b["name"]] = (world, key["display"], key["visible"])
    return out, names


def armature_images(arm, index, t, node, screen_h, frames, hide=()):
    poses, names = pose(arm, index, t)
    order = sorted(range(len(arm["bones"])), key=lambda i: arm["bones"][i]["z"])
    parts = []
    for i in order:
        b = arm["bones"][i]
        world, disp, vis = poses[b["name"]]
        if not vis or b["name"] in hide or disp < 0 or disp >= len(b["displays"]):
            continue
        parts.append(image(frames[b["displays"][disp]["frame"]], mul(node, world), screen_h))
    return "".join(parts)


def load_armature(name):
    return json.load(open(os.path.join(ASSETS, "animation", name + ".ExportJson")))


CAT_HIDE = ("Layer5", "Layer6", "Layer7")


def anim_strip(name, index, count=8, cell=170, scale=1.0, hide=()):
    arm = load_armature(name)
    frames = frames_index()
    dur = arm["animations"][index]["duration"]
    w, h = cell * count, cell
    body = [f'<rect width="{w}" height="{h}" fill="#CFE6DA"/>']
    for i in range(count):
        t = dur * i / count
        node = (scale, 0, 0, scale, cell * i + cell * 0.6, cell * 0.3)
        body.append(f'<line x1="{cell * i + cell * 0.6}" y1="0" x2="{cell * i + cell * 0.6}" y2="{h}" '
                    f'stroke="#888" stroke-width="1"/>')
        body.append(armature_images(arm, index, t, node, h, frames, hide))
    path = os.path.join(OUT, f"{name}_{index}.svg")
    write(path, f'<svg xmlns="http://www.w3.org/2000/svg" width="{w}" height="{h}">{"".join(body)}</svg>')
    render(path, path[:-4] + ".png")
    print(path[:-4] + ".png")


def scene(helmet=False, t=0.0, index=0):
    frames = frames_index()
    built = os.environ.get("PURR_ASSETS", "/tmp/b-art/assets")
    body = []
    for y0 in (-200, 760):
        body.append(image(os.path.join(built, "img", "m1_bk.png"), (1, 0, 0, 1, 270, y0 + 480), 960))
    for y0 in (-200, 760):
        body.append(image(os.path.join(built, "img", "m1_bk2.png"), (1, 0, 0, 1, 270, y0 + 480), 960))
    objs = [("dj0.png", 200, 520), ("dj1a.png", 300, 600), ("dj2a.png", 400, 520), ("dj4.png", 150, 680),
            ("dj5.png", 250, 700), ("dj6.png", 380, 690), ("zd1.png", 110, 860), ("zd4.png", 420, 860),
            ("zd5.png", 183, 130), ("zd2.png", 430, 220)]
    for f, x, y in objs:
        body.append(image(frames[f], (1, 0, 0, 1, x, y), 960))
    arm3 = load_armature("dj3")
    body.append(armature_images(arm3, 0, t, (1, 0, 0, 1, 280, 420), 960, frames))
    for r in (-1, 0):
        body.append(image(os.path.join(built, "img", "m1.png"), (1, 0, 0, 1, 24, r * 960 + 480 + 480), 960))
        body.append(image(os.path.join(built, "img", "m1.png"), (1, 0, 0, 1, 540 - 24, r * 960 + 480 + 480), 960))
    cat = load_armature("renzhe")
    hide = ("head", "Layer6") if helmet else CAT_HIDE
    body.append(armature_images(cat, index, t, (0.9 * -1, 0, 0, 0.9, 50, 300), 960, frames, hide))
    body.append(armature_images(cat, index, t, (0.9, 0, 0, 0.9, 490, 300), 960, frames, hide))
    # the collision boxes at the walls
    for x in (50, 380):
        body.append(f'<rect x="{x}" y="{960 - 400}" width="110" height="120" fill="none" stroke="#f0f" '
                    f'stroke-width="1" stroke-dasharray="4 3"/>')
    path = os.path.join(OUT, "scene.svg")
    write(path, f'<svg xmlns="http://www.w3.org/2000/svg" width="540" height="960">{"".join(body)}</svg>')
    render(path, path[:-4] + ".png")
    print(path[:-4] + ".png")


if __name__ == "__main__":
    os.makedirs(OUT, exist_ok=True)
    if sys.argv[1] == "anim":
        name, index = sys.argv[2], int(sys.argv[3])
        count = int(sys.argv[4]) if len(sys.argv) > 4 else 8
        anim_strip(name, index, count, hide=CAT_HIDE if name == "renzhe" else ())
    elif sys.argv[1] == "scene":
        scene(helmet=len(sys.argv) > 2 and sys.argv[2] == "helmet")
