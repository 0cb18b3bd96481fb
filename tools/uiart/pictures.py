"""Every UI picture of the game: buttons, cards, badges, digit atlases (assets/art/ui)
and the pictures the game loads by name (assets/art/img).

PICTURES maps a picture name (without .png) to (folder, width, height, svg body).
"""

from svg import (CORAL, CREAM, GOLD, LEAF, NIGHT, NINJA, OUT, PROP_DRAW, STONE, TEAL, WHITE, beam, card, cat,
                 chest, circle, coin, coin_pile, disc, g, gift_box, icon, lines, path, pillar, poison, ribbon, rrect,
                 shapes, slab, sparkle, strawberry, text, windmill)

PICTURES = {}


def pic(name, folder, w, h, body):
    assert name not in PICTURES, name
    PICTURES[name] = (folder, w, h, body)
    return name


def ui(name, w, h, body):
    return pic(name, "ui", w, h, body)


def img(name, w, h, body):
    return pic(name, "img", w, h, body)


# --- buttons ----------------------------------------------------------------------

def text_width(label, size):
    """About how wide DejaVu Sans Bold sets a label."""
    wide = sum(0.78 if c.isupper() or c.isdigit() else 0.36 if c in " il.!" else 0.66 for c in label)
    return wide * size


def text_button(name, w, h, col, label, size=None, ic=None):
    """A slab button and its pressed look (name and name_p)."""
    size = size or round(h * 0.4)
    for suffix, pressed in (("", False), ("_p", True)):
        dy = 4 if pressed else 0
        body = slab(2, 2, w - 4, h - 4, min(26, h / 2 - 2), col, pressed=pressed)
        cy = (h - 6) / 2 + dy + 1
        if ic:
            iw, gap = size * 1.1, size * 0.3
            x0 = (w - (iw + gap + text_width(label, size))) / 2
            body += icon(ic, x0 + iw / 2, cy, iw)
            body += text(x0 + iw + gap, cy + size * 0.36, label, size, anchor="start")
        else:
            body += text(w / 2, cy + size * 0.36, label, size)
        ui(name + suffix, w, h, body)
    return name


def round_button(name, d, col, ic, folder="ui", extra=None, pressed_too=True):
    for suffix, pressed in (("", False), ("_p", True)):
        if suffix and not pressed_too:
            break
        dy = 3 if pressed else 0
        body = disc(d / 2, d / 2, d / 2 - 2, col, pressed=pressed)
        body += icon(ic, d / 2, d / 2 - 2 + dy, d * 0.5)
        if extra:
            body += extra(d, dy)
        pic(name + suffix, folder, d, d, body)
    return name


text_button("btn_play", 300, 112, CORAL, "PLAY", size=50, ic="play")
round_button("btn_about", 84, TEAL, "info")
round_button("btn_pause", 76, CORAL, "pause")
round_button("btn_shop", 76, GOLD, "cart")
round_button("btn_home", 84, TEAL, "home")
round_button("btn_x", 68, CORAL, "close")
round_button("btn_next", 64, TEAL, "next")
round_button("btn_rank", 76, TEAL, "trophy")
round_button("btn_globe", 64, TEAL, "globe")

# The music switch: its two states are pictures the game swaps ("xon.png", "xoff.png").
round_button("xon", 84, TEAL, "speaker", folder="img", pressed_too=False,
             extra=lambda d, dy: icon("waves", d / 2, d / 2 - 2 + dy, d * 0.5))
round_button("xoff", 84, STONE, "speaker", folder="img", pressed_too=False,
             extra=lambda d, dy: icon("mute", d / 2, d / 2 - 2 + dy, d * 0.5))

text_button("btn_resume", 300, 96, CORAL, "Resume", size=40, ic="play")
text_button("btn_again", 320, 104, CORAL, "Play again", size=40, ic="play")
text_button("btn_claim", 260, 92, CORAL, "Claim", size=42)
text_button("btn_ok", 240, 88, CORAL, "OK", size=44)
text_button("btn_gotit", 260, 88, TEAL, "Got it!", size=40)
text_button("btn_revive", 320, 88, CORAL, "Revive now", size=36)
text_button("btn_free_revive", 320, 96, TEAL, "Free revive", size=36, ic="video")
text_button("btn_free_coins", 280, 84, TEAL, "Free coins", size=30, ic="video")
text_button("btn_watch", 300, 84, TEAL, "Watch video", size=32, ic="video")
text_button("btn_start", 200, 84, CORAL, "Start", size=38, ic="play")
text_button("btn_free", 200, 84, TEAL, "Free", size=34, ic="video")

# shop tabs: the selected tab is the disabled one (it can't be pressed again)
for tab, label in (("tab_props", "Props"), ("tab_packs", "Packs")):
    ui(tab, 196, 72, slab(2, 2, 192, 68, 22, CREAM) + text(98, 47, label, 32, fill=CORAL[0], line=4))
    ui(tab + "_p", 196, 72, slab(2, 2, 192, 68, 22, CREAM, pressed=True) + text(98, 51, label, 32,
                                                                               fill=CORAL[0], line=4))
    ui(tab + "_on", 196, 72, slab(2, 2, 192, 68, 22, CORAL) + text(98, 47, label, 34))

# --- digit atlases ("0123456789" in a row, each glyph item-width x item-height) ------

ATLASES = {}


def atlas(name, cw, ch, fill, size, line=None):
    body = "".join(text(i * cw + cw / 2, ch / 2 + size * 0.36, str(i), size, fill=fill, line=line)
                   for i in range(10))
    ui(name, cw * 10, ch, body)
    ATLASES[name] = (cw, ch)
    return name


atlas("digits_score", 34, 50, WHITE, 44, line=6)      # the run's distance
atlas("digits_big", 38, 56, GOLD[1], 50, line=6)      # result scores, combo, level
atlas("digits_gold", 22, 32, GOLD[1], 28, line=4)     # coin counts
atlas("digits_small", 18, 26, WHITE, 22, line=4)      # best score, prop counts

# --- the HUD of a run --------------------------------------------------------------

ui("hud_top", 540, 136,
   path("M0,0 L540,0 L540,112 Q540,134 516,134 L24,134 Q0,134 0,112 Z", NIGHT[0],
        extra='opacity="0.55"')
   + rrect(0, 130, 540, 4, 2, NIGHT[2], extra='opacity="0.35"'))
ui("hud_pill", 170, 40, rrect(2, 2, 166, 36, 18, NIGHT[2], extra='opacity="0.6"'))
ui("hud_coin", 44, 44, coin(22, 22, 19))    # as the shop's, which covers it (shop_coin)
ui("hud_best", 64, 26, text(32, 21, "BEST", 20, fill=GOLD[1], line=4))
ui("hud_badge", 46, 34, rrect(2, 2, 42, 30, 15, CORAL[0], 3))

for i in range(1, 5):
    for suffix, pressed in (("", False), ("_p", True)):
        dy = 3 if pressed else 0
        body = disc(46, 46, 44, CREAM, pressed=pressed) + PROP_DRAW[i](46, 44 + dy, 56)
        ui(f"btn_use_{i}{suffix}", 92, 92, body)

ui("badge_combo", 290, 90,
   slab(4, 6, 282, 80, 36, CORAL) + text(82, 58, "COMBO", 30) + text(160, 57, "x", 28, fill=GOLD[1])
   + sparkle(22, 14, 10, GOLD[1]) + sparkle(272, 78, 8, GOLD[1]))
ui("badge_level", 270, 84, ribbon(135, 42, 220, 64, "", col=TEAL) + text(96, 62, "LEVEL", 36))
ui("badge_newbest", 380, 110,
   ribbon(190, 56, 300, 78, "", col=GOLD) + icon("star", 78, 54, 58, fill=WHITE)
   + text(214, 70, "NEW BEST!", 40) + sparkle(30, 16, 10) + sparkle(356, 96, 9))

ui("card_pause", 460, 680,
   g(card(460, 660), ty=20) + ribbon(230, 34, 260, 62, "PAUSED", col=TEAL))

# --- the two teach pages ("tom058.png" how to play, "img_bigGift.png" the props) ----

def teach_frame(w, h, title):
    return (rrect(2, 2, w - 4, h - 4, 22, "#DDF1E6", 3)
            + rrect(10, 8, w - 20, 14, 7, "#F4FBF6")
            + text(w / 2, 40, title, 26, fill=CORAL[0], line=4))


img("tom058", 400, 290,
    teach_frame(400, 290, "How to play")
    # the track with a leap
    + pillar(20, 56, 22, 220) + pillar(158, 56, 22, 220)
    + path("M52,230 Q100,120 148,150", "none",
           extra=f'stroke="{WHITE}" stroke-width="5" stroke-dasharray="3 10" stroke-linecap="round"')
    + path("M140,140 L152,152 L136,158 Z", WHITE, 2)
    + cat(62, 236, 48) + cat(134, 118, 50, flip=True)
    + circle(100, 200, 20, CORAL[0], 3) + icon("play", 100, 200, 22) + text(100, 250, "TAP", 16, fill=CORAL[0], line=3)
    # what to do
    + strawberry(222, 80, 40) + text(250, 80, "=", 22, fill=OUT, line=0) + coin(282, 74, 13)
    + text(300, 82, "coins", 20, fill=NIGHT[0], line=0, anchor="start")
    + beam(222, 151, 50) + poison(272, 150, 38)
    + path("M198,126 L296,176 M296,126 L198,176", "none",
           extra=f'stroke="{CORAL[0]}" stroke-width="6" stroke-linecap="round" opacity="0.9"')
    + text(300, 158, "avoid!", 20, fill=CORAL[2], line=0, anchor="start")
    + lines(290, 214, ["Tap to leap", "wall to wall"], 20, fill=NIGHT[0], line=0)
    + lines(290, 262, ["Grab fruit, dodge", "blocks & poison"], 16, fill=NIGHT[1], line=0, bold=False))

PROP_TEXT = {1: ("Banana", "double coins"), 2: ("Pear", "half speed"),
             3: ("Helmet", "takes one hit"), 4: ("Windmill", "dash & smash")}

body = teach_frame(400, 290, "Props, 5 s each")
for i in range(1, 5):
    col, row = (i - 1) % 2, (i - 1) // 2
    x, y = 20 + col * 186, 62 + row * 108
    body += rrect(x, y, 176, 98, 16, WHITE, 2.5, extra='opacity="0.85"')
    body += PROP_DRAW[i](x + 37, y + 48, 54)
    body += text(x + 70, y + 42, PROP_TEXT[i][0], 19, fill=CORAL[0], line=0, anchor="start")
    body += text(x + 70, y + 68, PROP_TEXT[i][1], 14, fill=NIGHT[0], line=0, anchor="start", bold=False)
img("img_bigGift", 400, 290, body)

# --- prop pictures ("img_prop_%d.png") and the prop slot of the HUD ---------------

for i in range(1, 5):
    img(f"img_prop_{i}", 72, 72, PROP_DRAW[i](36, 36, 62))

ui("slot_frame", 176, 86,
   rrect(3, 3, 170, 80, 40, NIGHT[0], 3, extra='fill-opacity="0.75"')
   + circle(43, 43, 34, CREAM[0], 3))
ui("slot_bar_bg", 84, 24, rrect(2, 2, 80, 20, 10, NIGHT[2], 3))
ui("slot_bar", 74, 12, rrect(0, 0, 74, 12, 6, GOLD[0]) + rrect(4, 2, 52, 4, 2, GOLD[1]))

# --- the loading screen, the main menu -------------------------------------------

def dusk_bg(w=540, h=960):
    """The run's grove at dusk behind the run's own pillars: the sun going down
    behind the bamboo, the first stars over it."""
    out = ['<defs><linearGradient id="dusk" x1="0" y1="0" x2="0" y2="1">'
           '<stop offset="0" stop-color="#1D2B53"/><stop offset="0.42" stop-color="#3F3F74"/>'
           '<stop offset="0.7" stop-color="#8A4C78"/><stop offset="0.84" stop-color="#5E3866"/>'
           '<stop offset="1" stop-color="#26244A"/></linearGradient>'
           '<radialGradient id="sun" cx="0.5" cy="0.5" r="0.5">'
           '<stop offset="0" stop-color="#FFE9C4"/><stop offset="0.35" stop-color="#FFB38A" stop-opacity="0.8"/>'
           '<stop offset="1" stop-color="#FF7A59" stop-opacity="0"/></radialGradient></defs>']
    back = shapes.grove_back(shapes.GROVE_DUSK, sky="url(#dusk)")
    # the sun sits between the sky and the stalks: split the back grove after its glows
    cut = back.index("<rect x=")
    out.append(back[:cut])
    for x, y, r in ((80, 60, 3), (150, 130, 2), (420, 80, 3), (360, 170, 2), (470, 240, 2), (60, 230, 2),
                    (250, 40, 2), (300, 110, 3), (120, 330, 2), (430, 360, 2)):
        out.append(sparkle(x, y, r * 2.5, "#FFF4E0"))
    out.append(circle(270, 660, 230, "url(#sun)") + circle(270, 660, 64, "#FFE9C4", extra='opacity="0.85"'))
    out.append(back[cut:])
    out.append(shapes.grove_front(shapes.GROVE_DUSK))
    # the walls of the run, 48 wide at both edges
    out.append(g(pillar(0, 0, 48, h)) + g(pillar(0, 0, 48, h), tx=w - 48))
    return "".join(out)


ui("bg_menu", 540, 960, dusk_bg())


def logo(w, h):
    out = [cat(w / 2, 84, 168)]
    out.append(text(w / 2 + 3, 227, "PURRDASH", 66, fill=GOLD[2], line=10))
    out.append(text(w / 2, 224, "PURRDASH", 66, fill=GOLD[0], line=0))
    out.append(ribbon(w / 2, 268, 270, 40, "ninja cat run", col=CORAL, size=22))
    out.append(sparkle(40, 200, 12, GOLD[1]) + sparkle(w - 34, 150, 10, GOLD[1]) + sparkle(w - 70, 40, 8))
    return "".join(out)


ui("logo", 480, 300, logo(480, 300))
ui("load_bar_bg", 404, 44, rrect(2, 2, 400, 40, 20, NIGHT[2], 4) + rrect(12, 8, 200, 6, 3, NIGHT[1]))
ui("load_bar", 388, 28, rrect(0, 0, 388, 28, 14, GOLD[0]) + rrect(8, 4, 300, 7, 3, GOLD[1])
   + rrect(0, 20, 388, 8, 4, GOLD[2], extra='opacity="0.6"'))
ui("text_loading", 240, 44, text(120, 32, "Loading…", 30, fill=WHITE, line=5))
ui("text_tap_to_leap", 360, 48, text(180, 34, "Tap to leap!", 32, fill=WHITE, line=5))

ui("card_about", 440, 540,
   card(440, 540) + ribbon(220, 34, 240, 58, "ABOUT", col=TEAL)
   + cat(220, 136, 140)
   + lines(220, 236, ["Purrdash", ""], 34, fill=CORAL[0], line=0)
   + lines(220, 282, ["A ninja cat climbs a", "never-ending bamboo track.",
                      "Tap to leap from wall to wall,", "grab fruit for coins and dodge",
                      "the blocks and the poison."], 21, fill=NIGHT[0], line=0, bold=False)
   + text(220, 450, "Version 1.0", 18, fill=NIGHT[1], line=0, bold=False)
   + text(220, 480, "Made with love for cats", 18, fill=CORAL[2], line=0))

# --- death, revive offer, results -------------------------------------------------

ui("card_dead", 440, 560,
   card(440, 560) + ribbon(220, 34, 250, 60, "OUCH!", col=CORAL)
   + cat(112, 150, 130, ko=True) + sparkle(56, 96, 9, GOLD[0]) + sparkle(170, 100, 8, GOLD[0])
   + text(220, 258, "Keep running?", 28, fill=NIGHT[0], line=0))
ui("num_3", 120, 120, circle(60, 60, 56, CORAL[0], 4) + circle(60, 60, 46, "none",
   extra=f'stroke="{CORAL[1]}" stroke-width="4"') + text(60, 86, "3", 74, line=7))
img("num_2", 120, 120, circle(60, 60, 56, GOLD[0], 4) + circle(60, 60, 46, "none",
    extra=f'stroke="{GOLD[1]}" stroke-width="4"') + text(60, 86, "2", 74, line=7))
img("num_1", 120, 120, circle(60, 60, 56, NINJA[0], 4) + circle(60, 60, 46, "none",
    extra=f'stroke="{NINJA[1]}" stroke-width="4"') + text(60, 86, "1", 74, line=7))
ui("count_bar_bg", 344, 30, rrect(2, 2, 340, 26, 13, NIGHT[2], 3))
ui("count_bar", 332, 18, rrect(0, 0, 332, 18, 9, CORAL[0]) + rrect(6, 3, 240, 5, 2, CORAL[1]))

ui("card_offer", 440, 540,
   card(440, 540) + ribbon(220, 34, 300, 60, "2ND CHANCE", col=TEAL, size=30)
   + windmill(140, 180, 96) + windmill(220, 160, 110) + windmill(300, 180, 96)
   + text(220, 270, "x3", 40, fill=GOLD[0], line=6)
   + lines(220, 320, ["Revive and dash on with", "three windmills!"], 24, fill=NIGHT[0], line=0))

ui("title_result", 400, 110, ribbon(200, 56, 300, 80, "GAME OVER", col=CORAL, size=42)
   + sparkle(26, 18, 9, GOLD[1]) + sparkle(376, 96, 8, GOLD[1]))
img("text_new", 400, 110, ribbon(200, 56, 310, 80, "NEW RECORD!", col=GOLD, size=33)
    + sparkle(20, 16, 12) + sparkle(380, 94, 11) + sparkle(350, 14, 7) + icon("star", 36, 80, 34))
ui("card_result", 440, 380,
   card(440, 380)
   + text(220, 64, "SCORE", 30, fill=CORAL[0], line=0)
   + rrect(60, 200, 320, 4, 2, CREAM[2])
   + icon("trophy", 160, 254, 52, fill=GOLD[0]) + text(196, 266, "BEST", 30, fill=CORAL[0], line=0,
                                                      anchor="start"))

# --- the shop -----------------------------------------------------------------------

ui("card_shop", 480, 760, g(card(480, 730), ty=30) + ribbon(240, 30, 240, 60, "SHOP", col=GOLD))
ui("shop_best", 200, 50, rrect(2, 2, 196, 46, 23, NIGHT[2], 3, extra='fill-opacity="0.7"')
   + icon("trophy", 28, 25, 36, fill=GOLD[0]) + text(50, 33, "BEST", 20, fill=GOLD[1], line=4, anchor="start"))
ui("shop_coin", 44, 44, coin(22, 22, 19))

for i in range(1, 5):
    name, what = PROP_TEXT[i]
    for suffix, pressed in (("", False), ("_p", True)):
        dy = 4 if pressed else 0
        body = slab(2, 2, 196, 226, 24, CREAM, pressed=pressed)
        body += circle(98, 70 + dy, 46, WHITE, 3) + PROP_DRAW[i](98, 68 + dy, 70)
        body += text(98, 142 + dy, name, 26, fill=CORAL[0], line=0)
        body += text(98, 166 + dy, what, 17, fill=NIGHT[0], line=0, bold=False)
        body += rrect(40, 180 + dy, 116, 34, 17, GOLD[0], 3) + coin(60, 197 + dy, 11, 2)
        body += text(110, 206 + dy, "200", 22, line=4)
        ui(f"shop_prop_{i}{suffix}", 200, 232, body)

PACKS = {1: (200, 3), 2: (666, 5), 3: (1200, 7), 4: (3800, 10)}
for i in range(1, 5):
    amount, heap = PACKS[i]
    for suffix, pressed in (("", False), ("_p", True)):
        dy = 4 if pressed else 0
        body = slab(2, 2, 196, 226, 24, CREAM, pressed=pressed)
        # The chest's coins heap above its lid: it sits lower and smaller than a pile, so
        # that they stay clear of the card's top edge.
        body += (chest(98, 80 + dy, 88) if i == 4 else coin_pile(98, 110 + dy, heap, 15))
        body += text(98, 156 + dy, f"{amount}", 34, fill=GOLD[0], line=5)
        body += text(98, 178 + dy, "coins", 17, fill=NIGHT[0], line=0, bold=False)
        body += rrect(48, 184 + dy, 100, 32, 16, LEAF[0], 3) + text(98, 208 + dy, "GET", 22, line=4)
        ui(f"shop_pack_{i}{suffix}", 200, 232, body)

# --- the gift dialog: frame, default tip, nine titles and contents ----------------

ui("card_gift", 460, 600, card(460, 600))
ui("gift_tip", 400, 44, text(200, 32, "Tap Claim to take your gift!", 22, fill=NIGHT[0], line=0))
img("tip_2", 400, 44, text(200, 32, "Claim it and run on: you revive!", 22, fill=CORAL[2], line=0))

GIFTS = {
    1: ("Coin Pouch", "coins", 200),
    2: ("Coin Sack", "coins", 666),
    3: ("Lucky Chest", "coins", 1200),
    4: ("Treasure Hoard", "coins", 3800),
    5: ("Second Chance", "revive", 3),
    6: ("Daily Gift", "props", 2),
    7: ("Super Pack", "super", 0),
    8: ("Mega Chest", "coins", 3800),
    9: ("Revive", "revive", 0),
}
for i, (title, kind, n) in GIFTS.items():
    cols = [CORAL, TEAL, GOLD, CORAL, TEAL, CORAL, GOLD, GOLD, TEAL]
    img(f"img_gift_title_{i}", 380, 84, ribbon(190, 44, 290, 66, title, col=cols[i - 1],
                                               size=34 if len(title) < 12 else 28))
    body = rrect(2, 2, 376, 236, 24, "#DDF1E6", 3) + rrect(12, 10, 200, 12, 6, "#F4FBF6")
    if kind == "coins":
        body += (chest(190, 100, 150) if n >= 1200 else coin_pile(190, 150, 6 if n < 500 else 9, 20))
        body += text(190, 212, f"{n} coins", 34, fill=GOLD[0], line=5)
    elif kind == "props":
        for j in range(1, 5):
            x = 58 + (j - 1) * 88
            body += circle(x, 100, 38, WHITE, 3) + PROP_DRAW[j](x, 98, 56)
            body += text(x + 22, 146, "x2", 24, fill=CORAL[0], line=4)
        body += text(190, 212, "Two of every prop", 28, fill=NIGHT[0], line=0)
    elif kind == "revive":
        body += cat(110, 108, 140) + sparkle(50, 50, 10, GOLD[0]) + sparkle(170, 56, 8, GOLD[0])
        if n:
            body += windmill(260, 100, 100) + text(300, 160, "x3", 34, fill=CORAL[0], line=5)
            body += text(190, 212, "Revive + 3 windmills", 26, fill=NIGHT[0], line=0)
        else:
            body += icon("play", 270, 110, 90, fill=LEAF[0])
            body += text(190, 212, "Back into the run!", 28, fill=NIGHT[0], line=0)
    elif kind == "super":
        body += chest(120, 100, 130) + windmill(270, 96, 96) + text(308, 154, "x2", 30, fill=CORAL[0], line=5)
        body += text(190, 212, "1200 coins + 2 windmills", 24, fill=NIGHT[0], line=0)
    img(f"img_gift_content_{i}", 380, 240, body)

# --- tip, notice and tian dialogs ---------------------------------------------------

ui("card_tip", 440, 440, card(440, 440) + ribbon(220, 34, 200, 58, "", col=TEAL)
   + icon("star", 220, 32, 44, fill=GOLD[1]))
ui("tip_text_1", 380, 170,
   coin_pile(190, 80, 5, 18) + lines(190, 118, ["Watch a short video", "to win free coins!"], 26,
                                     fill=NIGHT[0], line=0))
ui("tip_text_2", 380, 170,
   text(190, 40, "You got", 30, fill=NIGHT[0], line=0) + coin(300, 96, 22)
   + text(190, 158, "coins! Spend them in the shop.", 19, fill=NIGHT[1], line=0, bold=False))
ui("tip_text_3", 380, 170,
   cat(190, 48, 96) + lines(190, 118, ["Watch a short video", "to revive and run on!"], 26,
                                 fill=NIGHT[0], line=0))

ui("card_notice", 460, 600, card(460, 600) + ribbon(230, 34, 300, 60, "HELLO NINJA!", col=CORAL, size=30))
ui("notice_text", 400, 280,
   cat(200, 66, 128)
   + lines(200, 156, ["A new day, a new climb!", "Leap higher than yesterday",
                      "and beat your best score."], 22, fill=NIGHT[0], line=0)
   + text(200, 262, "A gift is waiting for you…", 20, fill=CORAL[2], line=0))
ui("notice_gift", 400, 280,
   gift_box(200, 110, 170, col=TEAL, band=GOLD) + sparkle(90, 60, 14, GOLD[0]) + sparkle(316, 80, 11, GOLD[0])
   + sparkle(300, 26, 8, GOLD[0])
   + "".join(circle(70 + (j - 1) * 86, 238, 30, WHITE, 3) + PROP_DRAW[j](70 + (j - 1) * 86, 236, 44)
             for j in range(1, 5)))

ui("card_tian", 440, 540,
   card(440, 540) + ribbon(220, 34, 260, 60, "LUCKY BAG", col=GOLD)
   + chest(220, 190, 190) + sparkle(100, 110, 12, GOLD[0]) + sparkle(340, 130, 10, GOLD[0])
   + text(220, 306, "1200 coins", 40, fill=GOLD[0], line=6)
   + lines(220, 350, ["A lucky bag for you.", "Claim it and run on!"], 22, fill=NIGHT[0], line=0))
