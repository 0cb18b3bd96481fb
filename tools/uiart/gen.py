#!/usr/bin/env python3
"""Writes the UI art and the layouts from the definitions beside this script:

  assets/art/ui/<name>.svg    buttons, cards, badges, digit atlases (ui/<name>.png)
  assets/art/img/<name>.svg   the pictures the game loads by name (img/<name>.png)
  assets/ui/<Name>.csb        the twelve layouts

Run it after editing pictures.py or layouts.py and commit its output with the change:
  python3 tools/uiart/gen.py
Every picture a layout names must be one of ours (checked here).
"""

import json
import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.dont_write_bytecode = True
sys.path.insert(0, HERE)

from svg import doc  # noqa: E402
from pictures import PICTURES  # noqa: E402
from layouts import LAYOUTS  # noqa: E402

ROOT = os.path.normpath(os.path.join(HERE, "..", ".."))
PICTURE_KEYS = ("image", "normal", "pressed", "disabled", "charMap")


def pictures_of(node):
    for k in PICTURE_KEYS:
        if k in node:
            yield node[k]
    for child in node.get("children", []):
        yield from pictures_of(child)


def main():
    for name, (folder, w, h, body) in sorted(PICTURES.items()):
        out = os.path.join(ROOT, "assets", "art", folder, name + ".svg")
        os.makedirs(os.path.dirname(out), exist_ok=True)
        with open(out, "w") as f:
            f.write(doc(w, h, body, "gen.py"))
    known = {n + ".png" for n in PICTURES}
    bad = False
    for name, root in LAYOUTS.items():
        for p in pictures_of(root):
            if p not in known:
                print(f"gen.py: {name}.csb names the picture {p}, which is not drawn here", file=sys.stderr)
                bad = True
        out = os.path.join(ROOT, "assets", "ui", name + ".csb")
        os.makedirs(os.path.dirname(out), exist_ok=True)
        with open(out, "w") as f:
            json.dump({"root": root}, f, indent=1)
            f.write("\n")
    print(f"gen.py: {len(PICTURES)} pictures, {len(LAYOUTS)} layouts")
    return 1 if bad else 0


if __name__ == "__main__":
    sys.exit(main())
