"""Shows a packed sheet (or any picture) at 2x on the background colour, for looking at."""
import base64, os, sys
from artkit import render, write
src = sys.argv[1]
zoom = float(sys.argv[2]) if len(sys.argv) > 2 else 2
data = open(src, "rb").read()
w, h = int.from_bytes(data[16:20], "big"), int.from_bytes(data[20:24], "big")
b64 = base64.b64encode(data).decode()
W, H = int(w * zoom), int(h * zoom)
out = "/tmp/purr-preview/view_" + os.path.basename(src)[:-4]
write(out + ".svg", f'<svg xmlns="http://www.w3.org/2000/svg" width="{W}" height="{H}"><rect width="{W}" height="{H}" fill="#CFE6DA"/>'
      f'<image width="{w}" height="{h}" transform="scale({zoom})" href="data:image/png;base64,{b64}"/></svg>')
render(out + ".svg", out + ".png")
print(out + ".png")
