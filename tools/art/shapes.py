"""The shapes the whole game is drawn from: the pick-ups and the harmful bomb, the
spiked beams, the ninja cat (head, faces, headband, suit, helmet), the pinwheel, the
lacquered pillar and the bamboo grove. The run's generators (items.py, cat.py,
effects.py, scenery.py) package them as frames and tiles; the UI generator
(tools/uiart) places the same shapes in its icons, cards and backdrops, so the menus
show the world, the cat and the props of the run.

Every function returns SVG markup in the house style (artkit.shaded), drawn in its
own coordinates; the functions that draw a whole object also return its canvas size
or say its box in their comment."""

import math
import random

from artkit import OUTLINE, fmt, line, shaded, uid

WHITE = "#FFFDF5"
FUR, FUR_HI, FUR_SH = "#34304A", "#514C6E", "#221F33"
MUZZLE = "#66608A"
PINK, PINK_HI = "#F28BA8", "#FFB3C7"
EYE, EYE_HI = "#F7D84A", "#FFF3B0"
RED, RED_HI, RED_SH = "#E0383E", "#FF6B61", "#A8203A"
SUIT, SUIT_HI, SUIT_SH = "#3E4C86", "#5A6BB0", "#2C3566"
GOLD, GOLD_HI, GOLD_SH = "#F5B82E", "#FFE27A", "#C7841C"
STEEL, STEEL_HI, STEEL_SH = "#A9B6C8", "#E1E9F2", "#6E7B8F"
LEAF, LEAF_HI, LEAF_SH = "#7CC35A", "#B5E48C", "#4E8C3A"
FROST, FROST_HI, FROST_SH = "#9FE3FF", "#E6F8FF", "#5BB6E0"
BLUE, BLUE_HI, BLUE_SH = "#4E8DF0", "#8DB8FF", "#2E5FB8"
WALL, WALL_HI, WALL_SH, WALL_GRAIN = "#8E3B27", "#B8573A", "#5E2418", "#43180F"


# --- small shared pieces -------------------------------------------------------------

def shine(x, y, r=3.2):
    """The white shine dot (and its little companion) of a friendly thing."""
    return (f"<circle cx='{x}' cy='{y}' r='{r}' fill='{WHITE}'/>"
            f"<circle cx='{x + r * 1.6}' cy='{y + r * 1.3}' r='{r * 0.45}' fill='{WHITE}'/>")


def leaf(cx, cy, length, width, angle):
    d = (f"M{-length / 2},0 Q0,{-width} {length / 2},0 Q0,{width} {-length / 2},0 Z")
    return (f"<g transform='translate({cx},{cy}) rotate({angle})'>" +
            shaded(f"path d='{d}'", LEAF, LEAF_HI, LEAF_SH, (-length / 2, -width / 2, length / 2, width / 2),
                   k=1.5, stroke=2.5) +
            line(f"M{-length / 2 + 3},0 Q0,{-width * 0.12} {length / 2 - 4},0", 1.3, LEAF_SH) + "</g>")


def star_points(cx, cy, r_out, r_in, n, rot=0):
    pts = []
    for i in range(2 * n):
        r = r_out if i % 2 == 0 else r_in
        a = math.radians(rot + i * 180 / n)
        pts.append(f"{cx + r * math.sin(a):.2f},{cy - r * math.cos(a):.2f}")
    return "M" + " L".join(pts) + " Z"


# --- the harmful item: a spiked poison bomb with a skull (75 x 75) -----------------------

def poison_bomb():
    P, P_HI, P_SH, GLOW = "#6B2F8E", "#9B59C4", "#3D1A55", "#9BE34A"
    cx, cy, r = 37.5, 41, 24
    spikes = ""
    for i in range(8):
        a = math.radians(22.5 + i * 45)
        bx, by = math.sin(a), -math.cos(a)
        tip = (cx + bx * 35, cy + by * 34)
        l = (cx + bx * (r - 3) - by * 7, cy + by * (r - 3) + bx * 7)
        rr = (cx + bx * (r - 3) + by * 7, cy + by * (r - 3) - bx * 7)
        spikes += shaded(f"path d='M{l[0]:.2f},{l[1]:.2f} L{tip[0]:.2f},{tip[1]:.2f} L{rr[0]:.2f},{rr[1]:.2f} Z'",
                         P_SH, P, None, None, k=0, stroke=2.5)
    skull = (f"<path d='M29,37 C29,30 33,27 37.5,27 C42,27 46,30 46,37 C46,41 44,43 43,44 L43,48 "
             f"L32,48 L32,44 C31,43 29,41 29,37 Z' fill='{WHITE}' stroke='{OUTLINE}' stroke-width='2' "
             f"stroke-linejoin='round'/>"
             f"<ellipse cx='33.8' cy='37.5' rx='3' ry='3.4' fill='{OUTLINE}'/>"
             f"<ellipse cx='41.2' cy='37.5' rx='3' ry='3.4' fill='{OUTLINE}'/>"
             f"<path d='M37.5,40.5 L36,43 L39,43 Z' fill='{OUTLINE}'/>" +
             line("M34.5,45 L34.5,48 M37.5,45 L37.5,48 M40.5,45 L40.5,48", 1.2))
    fuse = (line("M37.5,18 Q38,9 46,7", 5, OUTLINE) + line("M37.5,18 Q38,9 46,7", 2.2, "#C9A46B") +
            f"<rect x='32.5' y='14' width='10' height='6' rx='1.5' fill='{STEEL_SH}' stroke='{OUTLINE}' "
            f"stroke-width='2'/>"
            f"<path d='{star_points(48, 6, 6.5, 2.6, 5, 10)}' fill='#FFC83D' stroke='#E0383E' stroke-width='1.2' "
            f"stroke-linejoin='round'/>")
    body = (spikes + fuse +
            shaded(f"circle cx='{cx}' cy='{cy}' r='{r}'", P, P_HI, P_SH, (cx - r, cy - r, cx + r, cy + r), k=4,
                   extra=f"<circle cx='{cx}' cy='{cy}' r='{r - 1}' fill='none' stroke='{GLOW}' stroke-width='2' "
                         f"opacity='0.55' stroke-dasharray='3 5'/>") +
            skull +
            f"<circle cx='27' cy='27' r='2.6' fill='{WHITE}' opacity='0.9'/>")
    return 75, 75, body


# --- the pick-ups of props 1 and 2 and a coin fruit ------------------------------------

def banana_bunch():
    """Prop 1, double coins: a banana bunch with a gold twinkle (64 x 64)."""
    Y, Y_HI, Y_SH, TIP = "#FFD93B", "#FFF08A", "#D9A520", "#7A4A24"
    back = "path d='M17,11 C15,31 27,46 48,48 C55,48 59,46 61,42 C52,40 41,34 34,25 C29,19 27,14 27,9 Z'"
    front = "path d='M6,19 C2,41 16,59 39,60.5 C49,61 56,58 58.5,53 C50,51 37,45 29,35 C23,27 20,20 20,14 Z'"
    stem = ("<path d='M10,10 L22,5 L24,13 L14,19 Z' fill='#A98A3A' stroke='" + OUTLINE +
            "' stroke-width='2.5' stroke-linejoin='round'/>")
    return 64, 64, (shaded(back, Y_SH, Y, None, None, k=0) + stem +
                    shaded(front, Y, Y_HI, Y_SH, (2, 14, 58, 61), k=3) +
                    line("M13,24 C16,40 28,52 46,56", 1.6, Y_SH) +
                    f"<path d='M55,52.5 L61,50 L59,57 Z' fill='{TIP}' stroke='{OUTLINE}' stroke-width='2' "
                    f"stroke-linejoin='round'/>" +
                    shine(10, 32, 2.8) +
                    f"<path d='{star_points(53, 17, 8, 3, 4)}' fill='#FFE27A' stroke='#C7841C' "
                    f"stroke-width='1.5' stroke-linejoin='round'/>")


def frosty_pear():
    """Prop 2, half speed: a sugar-frosted pear with a snowflake badge (91 x 78)."""
    G, G_HI, G_SH = "#B7DA52", "#DDF08A", "#86A832"
    pear = ("path d='M40,12 C48,12 51,20 50,28 C50,34 62,40 64,54 C66,68 54,76 40,76 "
            "C26,76 14,68 16,54 C18,40 30,34 30,28 C29,20 32,12 40,12 Z'")
    flake = ""
    for i in range(3):
        flake += line(f"M0,-11 L0,11 M-3.5,-7.5 L0,-4 L3.5,-7.5 M-3.5,7.5 L0,4 L3.5,7.5", 2.2, FROST_SH,
                      f"transform='translate(78,60) rotate({i * 60})'")
    return 91, 78, ("<g transform='translate(-10,0)'>" + leaf(62, 14, 30, 13, -25) +
                    line("M40,13 Q41,6 46,3", 4.5, OUTLINE) + line("M40,13 Q41,6 46,3", 2, "#8A5A2B") +
                    shaded(pear, G, G_HI, G_SH, (16, 12, 64, 76), k=3.5) +
                    # sugar frost on its shoulder
                    f"<path d='M31,30 C34,25 46,25 49,30 C46,33 43,31 40,34 C37,31 34,33 31,30 Z' fill='{FROST_HI}' "
                    f"stroke='{FROST_SH}' stroke-width='1.5' stroke-linejoin='round'/>" +
                    shine(26, 48, 3) +
                    "".join(f"<circle cx='{x}' cy='{y}' r='1.1' fill='{G_SH}'/>"
                            for x, y in [(48, 52), (54, 62), (44, 66), (34, 60)]) + "</g>" +
                    f"<circle cx='78' cy='60' r='12.5' fill='{FROST_HI}' opacity='0.6'/>" + flake)


def strawberry():
    """A coin fruit (59 x 84)."""
    R, R_HI, R_SH = "#EE3F4F", "#FF7A80", "#B52A3C"
    berry = "path d='M29.5,20 C44,18 55,26 54,40 C53,56 40,76 29.5,81 C19,76 6,56 5,40 C4,26 15,18 29.5,20 Z'"
    seeds = "".join(f"<ellipse cx='{x}' cy='{y}' rx='1.3' ry='2' fill='#FFE27A' stroke='{R_SH}' stroke-width='0.8'/>"
                    for x, y in [(18, 34), (29, 31), (40, 34), (13, 47), (24, 44), (35, 44), (46, 47),
                                 (19, 57), (30, 55), (40, 58), (25, 67), (34, 67)])
    calyx = (f"<path d='M29.5,24 L14,18 L22,14 L18,6 L28,11 L30.5,3 L34,11 L43,6 L39,14 L47,18 Z' "
             f"fill='{LEAF}' stroke='{OUTLINE}' stroke-width='2.5' stroke-linejoin='round'/>" +
             line("M27,12 L24,16 M33,12 L36,16", 1.3, LEAF_SH))
    return 59, 84, (shaded(berry, R, R_HI, R_SH, (5, 20, 54, 81), k=3.5) + seeds + calyx + shine(14, 36, 3))


# --- obstacles: spiked beams (w x h) ------------------------------------------------------

def spikes_row(x0, x1, y, up, height, width=12):
    out = ""
    n = max(2, int((x1 - x0) // (width + 4)))
    step = (x1 - x0) / n
    for i in range(n):
        cx = x0 + step * (i + 0.5)
        tip = y - height if up else y + height
        geom = f"path d='M{cx - width / 2:.2f},{y} L{cx:.2f},{tip} L{cx + width / 2:.2f},{y} Z'"
        out += shaded(geom, STEEL, STEEL_HI, STEEL_SH, (cx - width / 2, min(y, tip), cx + width / 2, max(y, tip)),
                      k=1.5, stroke=2.2)
    return out


def wood_beam(w, h):
    W, W_HI, W_SH = "#A0522D", "#C8743F", "#6E3520"
    spike = 11
    top, bot = spike + 2, h - spike - 2
    beam = f"rect x='3' y='{top}' width='{w - 6}' height='{bot - top}' rx='6'"
    grain = "".join(line(f"M{x},{top + 7 + (i % 3) * 6} Q{x + 20},{top + 4 + (i % 3) * 6} {x + 40},{top + 8 + (i % 3) * 6}",
                         1.5, W_SH, "opacity='0.7'") for i, x in enumerate(range(14, w - 50, 37)))
    bands = ""
    for bx in ([w * 0.22, w * 0.78] if w < 200 else [w * 0.15, w * 0.5, w * 0.85]):
        bands += shaded(f"rect x='{bx - 6:.2f}' y='{top - 1}' width='12' height='{bot - top + 2}' rx='2'", STEEL,
                        STEEL_HI, STEEL_SH, (bx - 6, top, bx + 6, bot), k=1.5, stroke=2.2)
        bands += f"<circle cx='{bx:.2f}' cy='{(top + bot) / 2}' r='2' fill='{STEEL_SH}'/>"
    return (spikes_row(8, w - 8, top + 1, True, spike) + spikes_row(8, w - 8, bot - 1, False, spike) +
            shaded(beam, W, W_HI, W_SH, (3, top, w - 3, bot), k=4, hi_opacity=0.6, extra=grain) + bands)


def stone_block(w, h):
    S, S_HI, S_SH = "#8C8FA3", "#B5B8C9", "#5F6277"
    MOSS = "#7CC35A"
    spike = 11
    top, bot = spike + 2, h - spike - 2
    block = f"rect x='3' y='{top}' width='{w - 6}' height='{bot - top}' rx='8'"
    bricks = ""
    mid = (top + bot) / 2
    bricks += line(f"M4,{mid} L{w - 4},{mid}", 2, S_SH)
    for i, x in enumerate(range(30, w - 10, 44)):
        bricks += line(f"M{x + (22 if i % 2 else 0)},{top} L{x + (22 if i % 2 else 0)},{mid}", 2, S_SH)
        bricks += line(f"M{x + (0 if i % 2 else 22)},{mid} L{x + (0 if i % 2 else 22)},{bot}", 2, S_SH)
    moss = (f"<path d='M8,{top + 1} Q20,{top + 9} 30,{top + 2} Q38,{top + 7} 46,{top + 1} Z' fill='{MOSS}' "
            f"stroke='{OUTLINE}' stroke-width='1.5' stroke-linejoin='round'/>")
    crack = line(f"M{w * 0.62},{top} L{w * 0.6 + 4},{top + 8} L{w * 0.64},{top + 13}", 1.5, OUTLINE)
    return (spikes_row(10, w - 10, top + 1, True, spike, 11) + spikes_row(10, w - 10, bot - 1, False, spike, 11) +
            shaded(block, S, S_HI, S_SH, (3, top, w - 3, bot), k=4, hi_opacity=0.7, extra=bricks + moss + crack))


# --- the ninja cat ----------------------------------------------------------------------------
# Drawn upright, facing right, feet on the ground line y = 0 (y down): the head's
# centre is HEAD_C, the body's (40, -36).

HEAD_C = (58, -74)
HEAD = "path d='M27,-73 C27,-91 41,-99 58,-99 C75,-99 89,-91 89,-73 C89,-62 84,-55 76,-51 " \
       "C70,-48.5 46,-48.5 40,-51 C32,-55 27,-62 27,-73 Z'"
HEAD_BB = (27, -99, 89, -49)


def ear(points, inner):
    (ax, ay), (bx, by), (cx, cy) = points
    geom = f"path d='M{ax},{ay} L{bx},{by} L{cx},{cy} Z'"
    (ix, iy), (jx, jy), (kx, ky) = inner
    return (shaded(geom, FUR, FUR_HI, FUR_SH, (min(ax, bx, cx), by, max(ax, bx, cx), max(ay, cy)), k=2) +
            f"<path d='M{ix},{iy} L{jx},{jy} L{kx},{ky} Z' fill='{PINK}' stroke='{OUTLINE}' "
            f"stroke-width='1.5' stroke-linejoin='round'/>")


def ears():
    return (ear([(30, -84), (33, -112), (52, -96)], [(35, -90), (36, -105), (46, -96)]) +
            ear([(63, -97), (81, -112), (87, -83)], [(68, -96), (79, -106), (82, -88)]))


def eye(cx, cy, rx, ry):
    return (f"<ellipse cx='{cx}' cy='{cy}' rx='{rx}' ry='{ry}' fill='{EYE}' stroke='{OUTLINE}' stroke-width='2'/>"
            f"<ellipse cx='{cx + 0.4 * rx}' cy='{cy + 0.1 * ry}' rx='{0.42 * rx}' ry='{0.78 * ry}' fill='{OUTLINE}'/>"
            f"<circle cx='{cx - 0.05 * rx}' cy='{cy - 0.4 * ry}' r='{0.3 * rx}' fill='{WHITE}'/>"
            f"<circle cx='{cx + 0.55 * rx}' cy='{cy + 0.45 * ry}' r='{0.14 * rx}' fill='{WHITE}'/>")


def ko_eye(cx, cy, r):
    return line(f"M{cx - r},{cy - r} L{cx + r},{cy + r} M{cx + r},{cy - r} L{cx - r},{cy + r}",
                3, EYE)


FACE_OPEN = eye(72, -71, 6.5, 8) + eye(51, -71, 5.2, 7.5)
FACE_KO = ko_eye(72, -71, 5) + ko_eye(51, -71, 4.2)

MUZZLE_SHAPES = (
    f"<ellipse cx='81' cy='-58.5' rx='11' ry='7' fill='{MUZZLE}'/>"
    f"<path d='M80.5,-64 L87.5,-64 L84,-60 Z' fill='{PINK}' stroke='{OUTLINE}' stroke-width='1.5' "
    f"stroke-linejoin='round'/>"
    f"<ellipse cx='63' cy='-59.5' rx='4' ry='2.4' fill='{PINK}' opacity='0.55'/>")
MOUTH_OPEN = line("M84,-60 L84,-57.5 M79.5,-56 Q82,-53.5 84,-57.5 Q86,-53.5 88.5,-56", 1.6)
MOUTH_KO = line("M78,-55 Q80.5,-57.5 83,-55 Q85.5,-52.5 88,-55", 1.6)
WHISKERS = (line("M90,-62 L101,-65 M90,-58.5 L101,-57.5", 1.4, "#C9C3E0") +
            line("M30,-62 L21,-64 M30,-58.5 L21,-58", 1.4, "#C9C3E0"))


def headband():
    """The red band across the forehead with its steel plate, clipped to the head."""
    band = "path d='M20,-87 Q58,-98 96,-87 L96,-78.5 Q58,-89.5 20,-78.5 Z'"
    clip = uid("hc")
    return (f"<clipPath id='{clip}'><{HEAD}/></clipPath>"
            f"<g clip-path='url(#{clip})'>"
            f"<{band} fill='{RED}'/>"
            f"<path d='M20,-85 Q58,-96 96,-85' fill='none' stroke='{RED_HI}' stroke-width='2'/>"
            f"<{band} fill='none' stroke='{OUTLINE}' stroke-width='2' stroke-linejoin='round'/>"
            f"</g>" +
            shaded("path d='M65,-92 Q73,-94.5 82,-92 L82.5,-82 Q73,-85 64.5,-82 Z'", STEEL, STEEL_HI,
                   STEEL_SH, (64, -95, 83, -82), k=1.5, stroke=2) +
            line("M69.5,-88.5 Q73,-91.5 76.5,-88.5 Q73,-85.5 70.5,-87.5", 1.4, STEEL_SH) +
            # the knot at the back of the head
            shaded("ellipse cx='28' cy='-83' rx='5' ry='6'", RED, RED_HI, RED_SH, (23, -89, 33, -77),
                   k=1.5, stroke=2))


def head(ko=False, with_band=True, with_ears=True):
    """The cat's head: open eyes, or the dizzy crosses of a knock-out."""
    return ((ears() if with_ears else "") +
            shaded(HEAD, FUR, FUR_HI, FUR_SH, HEAD_BB, k=3) +
            MUZZLE_SHAPES + (FACE_KO if ko else FACE_OPEN) + (MOUTH_KO if ko else MOUTH_OPEN) + WHISKERS +
            (headband() if with_band else ""))


def helmet_cap():
    """Prop 3: the gold helmet with ear guards and a red gem, as worn over the head."""
    dome = "path d='M24,-79 C23,-97 38,-106 58,-106 C78,-106 93,-97 92,-79 Q58,-91 24,-79 Z'"
    guards = (shaded("path d='M31,-93 L33,-116 L50,-101 Z'", GOLD, GOLD_HI, GOLD_SH, (31, -116, 50, -93), k=2) +
              shaded("path d='M66,-101 L82,-116 L86,-92 Z'", GOLD, GOLD_HI, GOLD_SH, (66, -116, 86, -92), k=2))
    rim = "path d='M23.5,-79 Q58,-92 92.5,-79 L92,-73.5 Q58,-86 24,-73.5 Z'"
    return (guards +
            shaded(dome, GOLD, GOLD_HI, GOLD_SH, (24, -106, 92, -79), k=3) +
            shaded(rim, GOLD_SH, GOLD, None, (24, -92, 92, -73), k=0, stroke=2.5) +
            line("M30,-80 Q58,-90 86,-80", 1.2, GOLD_HI, "opacity='0.8'") +
            # riveted rim and the red gem at the front
            "".join(f"<circle cx='{x}' cy='{y}' r='1.5' fill='{GOLD_HI}' stroke='{OUTLINE}' stroke-width='1'/>"
                    for x, y in [(32, -79.5), (45, -83), (71, -83), (84, -79.5)]) +
            shaded("path d='M74,-96 L79,-101 L84,-96 L79,-90 Z'", RED, RED_HI, RED_SH, (74, -101, 84, -90), k=1.2,
                   stroke=2))


HELMET_BOX = (22, -118, 94, -72)   # what helmet_cap() and glint() cover


def glint():
    """The helmet's twinkle."""
    return (f"<path d='M0,-9 Q1.5,-1.5 9,0 Q1.5,1.5 0,9 Q-1.5,1.5 -9,0 Q-1.5,-1.5 0,-9 Z' "
            f"fill='{WHITE}' stroke='{GOLD_SH}' stroke-width='1' transform='translate(44,-100)'/>")


def band_tails():
    """The headband's two tails flying behind the knot."""
    t1 = "path d='M28,-86 C16,-92 8,-84 -6,-93 L-3,-84 C8,-77 17,-83 28,-80 Z'"
    t2 = "path d='M27,-81 C18,-78 10,-70 -1,-73 L3,-66 C13,-63 19,-72 28,-77 Z'"
    return (shaded(t2, RED_SH, RED, None, (-1, -81, 28, -63), k=0, stroke=2.5) +
            shaded(t1, RED, RED_HI, RED_SH, (-6, -93, 28, -77), k=1.5, stroke=2.5))


def torso():
    """The indigo ninja suit with its red belt."""
    t = "path d='M36,-55 C49,-57 57,-50 57,-38 C57,-26 52,-17.5 40,-17.5 C28,-17.5 23,-26 23,-36 " \
        "C23,-48 28,-54 36,-55 Z'"
    clip = uid("tc")
    belt = (f"<clipPath id='{clip}'><" + t + f"/></clipPath><g clip-path='url(#{clip})'>"
            f"<path d='M18,-31 Q40,-27 62,-31 L62,-24 Q40,-20 18,-24 Z' fill='{RED}' stroke='{OUTLINE}' "
            f"stroke-width='2'/></g>")
    return (shaded(t, SUIT, SUIT_HI, SUIT_SH, (23, -55, 57, -17), k=3) +
            line("M36,-54 Q44,-46 55,-44", 2.2, SUIT_HI) +
            line("M41,-54.5 Q47,-48 56,-48", 1.6, SUIT_SH) +
            belt +
            shaded("path d='M49,-28 L57,-32 L56,-22 Z'", RED, RED_HI, RED_SH, (49, -32, 57, -22), k=1, stroke=2))


def limb(top, bottom, width, colour, hi, sh, paw, paw_r, paw_colour=FUR, paw_hi=FUR_HI, paw_sh=FUR_SH, foot=False):
    (x0, y0), (x1, y1) = top, bottom
    sleeve = (line(f"M{x0},{y0} L{x1},{y1}", width + 3, OUTLINE) +
              line(f"M{x0},{y0} L{x1},{y1}", width, colour) +
              line(f"M{x0 - width * 0.18},{y0 + 1} L{x1 - width * 0.18},{y1 - 1}", width * 0.3, hi,
                   "opacity='0.8'"))
    px, py = paw
    if foot:
        g = f"ellipse cx='{px}' cy='{py}' rx='{paw_r * 1.55}' ry='{paw_r}'"
        bb = (px - paw_r * 1.55, py - paw_r, px + paw_r * 1.55, py + paw_r)
    else:
        g = f"circle cx='{px}' cy='{py}' r='{paw_r}'"
        bb = (px - paw_r, py - paw_r, px + paw_r, py + paw_r)
    return sleeve + shaded(g, paw_colour, paw_hi, paw_sh, bb, k=1.5, stroke=2.5)


def arm_front():
    return limb((47, -46), (54, -34), 8, SUIT, SUIT_HI, SUIT_SH, (55.5, -31), 5.5)


def arm_back():
    return limb((35, -46), (30, -33), 8, SUIT_SH, SUIT, SUIT_SH, (29, -30.5), 5.2, FUR_SH, FUR, FUR_SH)


def leg_front():
    return limb((44, -24), (46, -7), 10, SUIT, SUIT_HI, SUIT_SH, (50, -3.5), 5, foot=True)


def leg_back():
    return limb((33, -24), (29, -7), 10, SUIT_SH, SUIT, SUIT_SH, (32, -3.5), 5, FUR_SH, FUR, FUR_SH, foot=True)


def tail():
    d = "M26,-27 C14,-24 4,-30 3,-42 C2,-53 -8,-60 -13,-55"
    return (line(d, 13, OUTLINE) + line(d, 8, FUR) +
            line("M23,-29 C14,-27 7,-32 6,-42", 2, FUR_HI, "opacity='0.9'"))


CAT_BUST_BOX = (-7, -117, 102, -16)   # what cat_bust() covers


def cat_bust(ko=False):
    """The cat from the belt up, as it stands in its rest pose: the way the menus show it."""
    return (arm_back() + band_tails() + torso() + arm_front() + head(ko))


# --- the pinwheel of prop 4 ---------------------------------------------------------------

def pinwheel_wheel():
    """Four shaded blades and a hub, centred on (0, 0), radius 33."""
    blades = ""
    for i, (c, hi, sh) in enumerate([(RED, RED_HI, RED_SH), (GOLD, GOLD_HI, GOLD_SH), (LEAF, LEAF_HI, LEAF_SH),
                                     (BLUE, BLUE_HI, BLUE_SH)]):
        blades += (f"<g transform='rotate({i * 90})'>" +
                   shaded("path d='M0,0 L0,-33 Q17,-30 22,-12 Z'", c, hi, sh, (0, -33, 22, 0), k=2, stroke=2.5) +
                   line("M0,0 L14,-20", 1.4, sh) + "</g>")
    return blades + shaded("circle cx='0' cy='0' r='5'", WHITE, None, "#C9C3E0", None, k=1, stroke=2.5)


def pinwheel_stick():
    """The wooden stick, from y -4 down to 44."""
    return line("M0,-4 L0,44", 7, OUTLINE) + line("M0,-4 L0,44", 3.5, "#C8743F") + line("M-1,0 L-1,42", 1.2, "#F0A070")


PINWHEEL_WHEEL_Y = -6               # the wheel's centre above the bubble's
PINWHEEL_BOX = (-35, -41, 35, 48)   # what pinwheel() covers


def pinwheel():
    """The pinwheel on its stick as it floats in the pick-up's bubble, whose centre is (0, 0)."""
    return pinwheel_stick() + f"<g transform='translate(0,{PINWHEEL_WHEEL_Y})'>{pinwheel_wheel()}</g>"


def bubble_back():
    return ("<circle cx='0' cy='0' r='49' fill='#E6F8FF' opacity='0.55'/>"
            "<circle cx='6' cy='8' r='40' fill='#9FE3FF' opacity='0.35'/>")


def bubble_front():
    return (f"<circle cx='0' cy='0' r='49' fill='none' stroke='{OUTLINE}' stroke-width='3'/>"
            f"<circle cx='0' cy='0' r='46' fill='none' stroke='{WHITE}' stroke-width='2.5' opacity='0.8'/>"
            f"<path d='M-36,-18 A40,40 0 0 1 -12,-40' fill='none' stroke='{WHITE}' stroke-width='6' "
            f"stroke-linecap='round'/>"
            f"<circle cx='-38' cy='-6' r='3' fill='{WHITE}'/>"
            f"<path d='M30,28 A40,40 0 0 1 14,39' fill='none' stroke='{FROST_SH}' stroke-width='3' "
            f"stroke-linecap='round' opacity='0.7'/>")


# --- the walls and the grove -------------------------------------------------------------
# Tiles are 960 high and seamless from top to bottom: a shape that crosses an edge
# is drawn again one tile up or down.

H = 960
W = 540


def wrapped(y, height, draw, tile=H):
    """Draws a shape at y and again one tile up or down where it crosses an edge."""
    out = draw(y)
    if y - height < 0:
        out += draw(y + tile)
    if y + height > tile:
        out += draw(y - tile)
    return out


def pillar(h=H, w=48, band_every=240, first_band=120):
    """A lacquered wooden pillar, w wide and h high, with gold bands; seamless when
    h is a multiple of band_every."""
    body = [f"<rect x='0' y='0' width='{w}' height='{h}' fill='{WALL}'/>",
            f"<rect x='6' y='0' width='9' height='{h}' fill='{WALL_HI}' opacity='0.85'/>",
            f"<rect x='34' y='0' width='12' height='{h}' fill='{WALL_SH}'/>"]
    rng = random.Random(3)
    for _ in range(round(18 * h / H)):   # wood grain: long thin strokes that wrap
        x, y, ln = rng.uniform(8, 40), rng.uniform(0, h), rng.uniform(60, 160)
        body.append(wrapped(y, ln, lambda yy, x=x, ln=ln:
                            line(f"M{fmt(x)},{fmt(yy - ln / 2)} Q{fmt(x + 2.5)},{fmt(yy)} {fmt(x)},{fmt(yy + ln / 2)}",
                                 1.4, WALL_GRAIN, "opacity='0.45'"), h))
    for y in range(first_band, h, band_every):
        body.append(f"<rect x='-2' y='{y - 8}' width='{w + 4}' height='16' fill='{GOLD}' stroke='{OUTLINE}' "
                    f"stroke-width='2.5'/>"
                    f"<rect x='0' y='{y - 6}' width='{w}' height='4' fill='{GOLD_HI}' opacity='0.9'/>"
                    f"<rect x='0' y='{y + 3}' width='{w}' height='3' fill='{GOLD_SH}'/>"
                    f"<circle cx='12' cy='{y}' r='2' fill='{GOLD_HI}' stroke='{OUTLINE}' stroke-width='1'/>"
                    f"<circle cx='36' cy='{y}' r='2' fill='{GOLD_SH}' stroke='{OUTLINE}' stroke-width='1'/>")
    body.append(f"<rect x='1.5' y='-3' width='{w - 3}' height='{h + 6}' fill='none' stroke='{OUTLINE}' stroke-width='3'/>")
    return "".join(body)


# The grove's colours by the light: the run's misty day, and the menus' dusk.
GROVE_DAY = {
    "mist": "#DDF1E6", "glow": "#F4FBF6", "glow_opacity": 0.9,
    "far": ("#C4E4D2", "#B2D9C4"), "far_leaf": "#BBDFCB",
    "near": ("#A8D4BE", "#95C8AF", "#BFE1CF"), "near_leaf": "#9CCFB5",
    "front": ("#86C29F", "#6FAF8A", "#A6D8BA"), "front_leaf": "#7DBB97", "front_opacity": 0.85,
    "wisp": "#FFFFFF", "wisp_opacity": 0.35, "falling": "#8CC7A6",
}
GROVE_DUSK = {
    "mist": "#3B3F6E", "glow": "#FFB38A", "glow_opacity": 0.45,
    "far": ("#44658A", "#3C5A7E"), "far_leaf": "#42628A",
    "near": ("#2F5270", "#284764", "#46708F"), "near_leaf": "#2D4E6C",
    "front": ("#213A50", "#1A3044", "#365A74"), "front_leaf": "#1F374C", "front_opacity": 0.92,
    "wisp": "#FFC7A8", "wisp_opacity": 0.12, "falling": "#E8897A",
}


def stalk(x, width, spacing, phase, fill, node, hi=None):
    out = f"<rect x='{fmt(x)}' y='0' width='{fmt(width)}' height='{H}' fill='{fill}'/>"
    if hi:
        out += f"<rect x='{fmt(x + width * 0.18)}' y='0' width='{fmt(width * 0.16)}' height='{H}' fill='{hi}' opacity='0.7'/>"
    y = phase
    while y < H + spacing:
        for yy in (y, y - H):
            if -6 < yy < H + 6:
                out += (f"<rect x='{fmt(x - 1.5)}' y='{fmt(yy - 2.5)}' width='{fmt(width + 3)}' height='5' rx='2.5' "
                        f"fill='{node}'/>")
        y += spacing
    return out


def leaf_spray(x, y, direction, size, fill, rng, count=4):
    out = ""
    for i in range(count):
        ang = direction * (25 + i * 18 + rng.uniform(-6, 6))
        ln = size * rng.uniform(0.75, 1.1)
        wd = ln * 0.16
        out += (f"<path d='M0,0 Q{fmt(ln * 0.5)},{fmt(-wd)} {fmt(ln)},0 Q{fmt(ln * 0.5)},{fmt(wd)} 0,0 Z' "
                f"fill='{fill}' transform='translate({fmt(x)},{fmt(y)}) rotate({fmt(ang if direction > 0 else 180 + ang)})'/>")
    return out


def grove_back(p=GROVE_DAY, sky=None):
    """The far grove, 540 x 960 and opaque: mist, glows, far and nearer stalks.
    sky: a fill that replaces the flat mist colour (a gradient defined by the caller)."""
    rng = random.Random(7)
    glow = uid("mist")
    body = [f"<rect width='{W}' height='{H}' fill='{sky or p['mist']}'/>"]
    # soft light from the top-left: a broad pale glow that wraps top to bottom
    body.append(f"<defs><radialGradient id='{glow}'><stop offset='0' stop-color='{p['glow']}' "
                f"stop-opacity='{p['glow_opacity']}'/>"
                f"<stop offset='1' stop-color='{p['glow']}' stop-opacity='0'/></radialGradient></defs>")
    for (x, y, rx, ry) in [(150, 160, 260, 120), (420, 520, 240, 110), (200, 800, 280, 120)]:
        body.append(wrapped(y, ry, lambda yy, x=x, rx=rx, ry=ry:
                            f"<ellipse cx='{x}' cy='{yy}' rx='{rx}' ry='{ry}' fill='url(#{glow})'/>"))
    # far stalks, then nearer ones; node spacings divide the tile height
    far = [(70, 14, 240, 40), (118, 10, 192, 100), (176, 16, 320, 210), (236, 11, 240, 150), (300, 15, 192, 20),
           (352, 12, 320, 280), (404, 16, 240, 90), (452, 11, 192, 170), (505, 14, 320, 60)]
    for x, w, sp, ph in far:
        body.append(stalk(x, w, sp, ph, *p["far"]))
    for x, w, sp, ph in far[::2]:
        for y in range(ph, H, sp):
            body.append(wrapped(y, 60, lambda yy, x=x, w=w: leaf_spray(x + w, yy, 1, 46, p["far_leaf"],
                                                                       random.Random(x + yy))))
    near = [(92, 20, 240, 130), (262, 24, 320, 240), (430, 20, 240, 10)]
    for x, w, sp, ph in near:
        body.append(stalk(x, w, sp, ph, *p["near"]))
        for y in range(ph, H, sp):
            side = 1 if rng.random() < 0.5 else -1
            body.append(wrapped(y, 70, lambda yy, x=x, w=w, side=side:
                                leaf_spray(x + (w if side > 0 else 0), yy, side, 58, p["near_leaf"],
                                           random.Random(x * 3 + yy))))
    return "".join(body)


def grove_front(p=GROVE_DAY):
    """The near grove, 540 x 960 and mostly clear: a close stalk inside each wall,
    wisps of mist, falling leaves."""
    rng = random.Random(11)
    body = []
    op = p["front_opacity"]
    for x, w, sp, ph, side in [(54, 26, 240, 70, 1), (460, 26, 320, 190, -1)]:
        body.append(f"<g opacity='{op}'>{stalk(x, w, sp, ph, *p['front'])}</g>")
        for y in range(ph, H, sp):
            body.append(wrapped(y, 80, lambda yy, x=x, w=w, side=side:
                                f"<g opacity='{op}'>{leaf_spray(x + (w if side > 0 else 0), yy + 6, side, 70, p['front_leaf'], random.Random(x + yy), 5)}</g>"))
    # drifting wisps of mist over the track
    wisp, wo = p["wisp"], p["wisp_opacity"]
    for (x, y, rx, ry) in [(200, 120, 90, 14), (360, 430, 110, 16), (170, 700, 80, 12), (330, 900, 70, 11)]:
        body.append(wrapped(y, ry, lambda yy, x=x, rx=rx, ry=ry:
                            f"<ellipse cx='{x}' cy='{yy}' rx='{rx}' ry='{ry}' fill='{wisp}' opacity='{fmt(wo)}'/>"
                            f"<ellipse cx='{x + rx * 0.4}' cy='{yy - ry * 0.6}' rx='{rx * 0.5}' ry='{ry * 0.8}' "
                            f"fill='{wisp}' opacity='{fmt(wo * 6 / 7)}'/>"))
    # a few falling leaves
    for _ in range(7):
        x, y, a = rng.uniform(90, 450), rng.uniform(0, H), rng.uniform(0, 360)
        body.append(wrapped(y, 12, lambda yy, x=x, a=a:
                            f"<path d='M-11,0 Q0,-4 11,0 Q0,4 -11,0 Z' fill='{p['falling']}' opacity='0.7' "
                            f"transform='translate({fmt(x)},{fmt(yy)}) rotate({fmt(a)})'/>"))
    return "".join(body)
