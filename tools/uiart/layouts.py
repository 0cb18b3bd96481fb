"""The twelve layouts of the game (assets/ui/<Name>.csb), in the engine's layout format
(engine/README.md, "Layouts"). Positions are design units, origin bottom-left, y up;
a child is placed in its parent's content rectangle.
"""

from pictures import ATLASES

DIM = [29, 43, 83, 170]          # the night blue veil of a dialog that takes the touches


def W(kind, name, x=0, y=0, children=(), **keys):
    node = {"kind": kind, "name": name, "x": x, "y": y}
    node.update(keys)
    if children:
        node["children"] = list(children)
    return node


def image(name, x, y, picture, children=(), **keys):
    return W("Image", name, x, y, children, image=picture + ".png", **keys)


def button(name, x, y, picture, pressed=True, children=(), **keys):
    extra = {"pressed": picture + "_p.png"} if pressed else {}
    return W("Button", name, x, y, children, normal=picture + ".png", **extra, **keys)


def atlas(name, x, y, font, txt="0", **keys):
    cw, ch = ATLASES[font]
    return W("AtlasLabel", name, x, y, charMap=font + ".png", itemWidth=cw, itemHeight=ch,
             startChar="0", text=txt, **keys)


def bar(name, x, y, picture, percent=100, **keys):
    return W("LoadingBar", name, x, y, image=picture + ".png", percent=percent, direction="left", **keys)


def panel(name, x=0, y=0, w=540, h=960, children=(), **keys):
    return W("Panel", name, x, y, children, width=w, height=h, **keys)


def veil(name, children=(), alpha=170, **keys):
    """A full-screen panel that dims what is below and takes every touch on the screen."""
    return panel(name, children=children, touchable=True, background=DIM[:3] + [alpha], **keys)


def content_dialog(children, alpha=170):
    """The shape shared by the dialogs that look up the root's direct child "Panel_content":
    a plain root holding a full-screen "Panel_content" at x = 0."""
    return W("Node", "Node_root", 0, 0, [veil("Panel_content", children, alpha=alpha)])


LAYOUTS = {}

# --- loading -----------------------------------------------------------------------
LAYOUTS["LoadingLayer"] = panel("Panel_loading", background=[29, 43, 83, 255], children=[
    image("img_bg", 270, 480, "bg_menu"),
    image("img_logo", 270, 600, "logo"),
    image("img_load_bg", 270, 250, "load_bar_bg"),
    bar("loadingBar_load", 270, 250, "load_bar", percent=0),
    image("img_loading", 270, 196, "text_loading"),
    W("Text", "Text_hint", 270, 136, text="Tap to leap from wall to wall!", font="DejaVuSans-Bold.ttf",
      fontSize=22, textColor=[255, 244, 224], align="center"),
])

# --- main menu ---------------------------------------------------------------------
LAYOUTS["MainLayer"] = panel("Panel_main", children=[
    image("img_bg", 270, 480, "bg_menu"),
    image("img_logo", 270, 560, "logo"),
    image("img_hint", 270, 46, "text_tap_to_leap"),
    button("btn_about", 66, 896, "btn_about"),
    button("btn_music", 474, 896, "xon", pressed=False),
    veil("panel_about", visible=False, children=[
        image("img_about", 270, 480, "card_about", children=[
            button("btn_close", 410, 510, "btn_x"),
        ]),
    ]),
    # PLAY starts the run also while the about panel is open: it lies over the veil,
    # below the card (whose bottom edge is at 210).
    button("btn_start", 270, 138, "btn_play"),
])

# --- the run's HUD and pause panel ----------------------------------------------------
prop_buttons = []
for i in range(1, 5):
    prop_buttons.append(button(f"btn_prop_{i}", 105 + 110 * (i - 1), 64, f"btn_use_{i}", children=[
        image(f"img_badge_{i}", 80, 80, "hud_badge", children=[
            atlas(f"atlasLabel_prop_{i}", 23, 17, "digits_small", "1"),
        ]),
    ]))

arm = dict(armature="gameAnimation", animation=-1, loop=True, visible=False)
LAYOUTS["GameLayer"] = panel("Panel_root", children=[
    W("Armature", "armatureNode_1", 270, 480, **arm),
    W("Armature", "armatureNode_2", 270, 480, **arm),
    panel("panel_game"),
    image("img_combo", 220, 528, "badge_combo", visible=False, children=[
        atlas("atlasLabel_combo", 172, 46, "digits_big", "20", anchorX=0),
    ]),
    image("img_level", -200, 672, "badge_level", children=[
        atlas("atlasLabel_level", 168, 44, "digits_big", "1", anchorX=0),
    ]),
    image("img_new", -200, 480, "badge_newbest"),
    W("Node", "panel_top", 0, 960, children=[
        image("img_top", 270, -68, "hud_top"),
        button("btn_pause", 48, -50, "btn_pause"),
        atlas("atlasLabel_juli", 270, -46, "digits_score", "0"),
        image("img_best", 270, -104, "hud_pill", children=[
            image("img_best_text", 40, 20, "hud_best"),
            atlas("atlasLabel_juli_max", 78, 20, "digits_small", "0", anchorX=0),
        ]),
        # The coins sit where the shop shows its own (its "img_coin" goes to 0.98 of the
        # screen, the top right corner): the in-run shop's counter covers this one
        # exactly, so one counter shows, and the shop button beside the pause button
        # stays clear of it.
        button("btn_shop", 132, -50, "btn_shop"),
        image("img_coin", 529.2, -19.2, "hud_coin", anchorX=1, anchorY=1),
        atlas("atlasLabel_coin", 480, -41, "digits_gold", "0", anchorX=1),
    ]),
    veil("panel_pause", visible=False, children=[
        image("img_pause", 270, 528, "card_pause", children=[
            image("img_teach", 230, 420, "tom058"),
            button("btn_next", 412, 250, "btn_next"),
            button("btn_continue", 230, 190, "btn_resume"),
            button("btn_main", 150, 80, "btn_home"),
            button("btn_music", 310, 80, "xon", pressed=False),
        ]),
    ]),
    # Over the pause panel's veil: a prop button works whether or not the run is paused.
    *prop_buttons,
])

# --- a prop slot (placed by the game; its content sits below and left of the slot's point)
LAYOUTS["PropNode"] = W("Node", "Node_prop", 0, 0, [
    image("img_prop", -40, -110, "slot_frame", children=[
        image("img_prop_name", 43, 43, "img_prop_1"),
        image("img_prop_bar", 124, 43, "slot_bar_bg"),
        bar("loadingBar_prop", 124, 43, "slot_bar"),
    ]),
])

# --- death dialog, revive offer, results -------------------------------------------------
LAYOUTS["DeadLayer"] = content_dialog([
    image("img_card", 270, 500, "card_dead"),
    image("Image_count", 370, 630, "num_3"),
    image("img_count_bg", 270, 478, "count_bar_bg"),
    bar("LoadingBar_count", 270, 478, "count_bar"),
    button("Button_free", 270, 390, "btn_free_revive"),
    button("Button_revive", 270, 284, "btn_revive"),
])

LAYOUTS["NewRecordLayer"] = content_dialog([
    image("img_card", 270, 520, "card_offer"),
    button("Button_ok", 270, 340, "btn_revive"),
    button("Button_close", 464, 764, "btn_x"),
])

LAYOUTS["NewRecordLayer2"] = content_dialog(alpha=205, children=[
    image("Image_title", 270, 790, "title_result"),
    image("img_card", 270, 540, "card_result"),
    atlas("AtlasLabel_now", 270, 612, "digits_big", "0"),
    atlas("AtlasLabel_record", 270, 410, "digits_big", "0"),
    button("Button_continue", 270, 270, "btn_again"),
    button("Button_lottery", 232, 150, "btn_free_coins"),
    button("Button_online", 436, 150, "btn_rank"),
])

# --- shop ------------------------------------------------------------------------
def shop_grid(prefix, picture):
    cells = [(110, 342), (330, 342), (110, 108), (330, 108)]
    return [button(f"{prefix}_{i}", x, y, f"{picture}_{i}") for i, (x, y) in enumerate(cells, 1)]


LAYOUTS["ShopLayer"] = W("Node", "Node_root", 0, 0, [
    image("Image_bg", 270, 480, "bg_menu"),
    veil("panel_shop", alpha=190, children=[
        image("img_shop", 270, 470, "card_shop"),
        image("Image_record", 116, 919, "shop_best", children=[
            atlas("AtlasLabel_record", 112, 25, "digits_small", "0", anchorX=0),
        ]),
        image("img_coin", 529, 941, "shop_coin", anchorX=1, anchorY=1),
        atlas("atlasLabel_coin", 480, 919, "digits_gold", "0", anchorX=1),
        button("Button_online", 74, 800, "btn_globe"),
        button("btn_close", 468, 806, "btn_x"),
        # the props tab is selected at start: its button is disabled and shows the selected look
        W("Button", "btn_prop", 170, 742, normal="tab_props.png", pressed="tab_props_p.png",
          disabled="tab_props_on.png", enabled=False),
        W("Button", "btn_item", 370, 742, normal="tab_packs.png", pressed="tab_packs_p.png",
          disabled="tab_packs_on.png"),
        panel("panel_prop", 50, 244, 440, 460, children=shop_grid("btn_prop", "shop_prop")),
        panel("panel_item", 50, 244, 440, 460, visible=False, children=shop_grid("btn_item", "shop_pack")),
        button("btn_start", 160, 150, "btn_start"),
        button("Button_lottery", 380, 150, "btn_free"),
    ]),
])

# --- gift dialog ---------------------------------------------------------------------
LAYOUTS["GiftLayer"] = W("Node", "Node_root", 0, 0, [
    veil("panel_gift", visible=False, children=[
        image("img_gift", 270, 480, "card_gift", children=[
            image("img_gift_title", 230, 540, "img_gift_title_6"),
            image("img_content", 230, 360, "img_gift_content_6"),
            image("img_tip", 230, 205, "gift_tip"),
            button("btn_lingqu", 230, 110, "btn_claim"),
            button("Button_play", 230, -54, "btn_watch", visible=False, touchable=False),
            button("btn_close", 432, 572, "btn_x"),
        ]),
    ]),
])

# --- tip, notice, tian ---------------------------------------------------------------------
LAYOUTS["TipLayer"] = content_dialog([
    image("img_card", 270, 500, "card_tip"),
    image("Image_text_1", 270, 540, "tip_text_1", visible=False),
    image("Image_text_2", 270, 540, "tip_text_2", visible=False, children=[
        atlas("AtlasLabel_gold", 180, 74, "digits_big", "0"),
    ]),
    image("Image_text_3", 270, 540, "tip_text_3", visible=False),
    button("Button_ok", 270, 360, "btn_ok"),
    button("Button_close", 456, 694, "btn_x"),
])

LAYOUTS["NoticeLayer"] = content_dialog([
    image("img_card", 270, 500, "card_notice"),
    image("Image_notice", 270, 560, "notice_text"),
    button("Button_know", 270, 300, "btn_gotit"),
    image("Image_gift", 270, 560, "notice_gift", visible=False),
    W("Text", "Text_tip", 270, 392, text="Two of every prop, free today!", font="DejaVuSans-Bold.ttf",
      fontSize=24, textColor=[29, 43, 83], align="center", visible=False),
    button("Button_ok", 270, 300, "btn_claim", visible=False, touchable=False),
    button("Button_close", 466, 774, "btn_x", visible=False, touchable=False),
])

LAYOUTS["TianLayer"] = content_dialog([
    image("img_card", 270, 520, "card_tian"),
    button("Button_ok", 270, 330, "btn_claim"),
    button("Button_close", 464, 764, "btn_x"),
])
