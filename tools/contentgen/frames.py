"""Sprite frames of the UI: tiles, buttons, bars, panels and badges, drawn from their manifest look."""
import math

from PIL import Image

import scenes
from draw import OUTLINE, PALETTE, WHITE, Canvas, darker, lighter, radial, rgba, star_points
from icons import icon

TILE_FACE = (255, 244, 214)
TILE_EDGE = (236, 132, 40)
LETTER_INK = (96, 52, 28, 255)
EMPTY_FACE = (214, 226, 242)
EMPTY_EDGE = (96, 128, 182)


def _tile_body(c, w, h, face, edge, depth=12, r=26):
    """A rounded tile with a darker lower lip, a lit face and a thin outline."""
    c.rrect(3, 4, w - 3, h - 2, r, rgba(darker(edge, 0.7)))
    c.rrect(3, 2, w - 3, h - 2 - depth, r, rgba(edge))
    c.gradient_shape(lambda m: m.rrect(10, 8, w - 10, h - 8 - depth, r - 7), lighter(face, 0.5), face, 0, 8, w, h - depth)
    c.rrect(18, 14, w - 18, 24, 5, (255, 255, 255, 110))


def tile_letter(c, look, fonts):
    w, h = c.w, c.h
    _tile_body(c, w, h, TILE_FACE, TILE_EDGE)
    c.text(w / 2 + 1, h / 2 + 2, look["letter"], fonts["font_cartoon.ttf"], 120, (0, 0, 0, 40))
    c.text(w / 2, h / 2 - 4, look["letter"], fonts["font_cartoon.ttf"], 120, LETTER_INK)


def tile_empty(c, look, fonts):
    _tile_body(c, c.w, c.h, EMPTY_FACE, EMPTY_EDGE)
    # Dots in the corners mark the tile as a trap without covering where the letter goes.
    for x, y in ((26, 30), (c.w - 26, 30), (26, c.h - 38), (c.w - 26, c.h - 38)):
        c.circle(x, y, 5, rgba(EMPTY_EDGE, 160))


def tile_special(c, look, fonts):
    top, bottom = PALETTE[look["color"]]
    _tile_body(c, c.w, c.h, lighter(top, 0.35)[:3], bottom)
    r = 58 if look["icon"] not in ("coins", "stars") else 64
    icon(c, look["icon"], c.w / 2, c.h / 2 - 6, r)


def tile_start(c, look, fonts):
    w, h = c.w, c.h
    top, bottom = PALETTE["green"]
    _tile_body(c, w, h, lighter(top, 0.2)[:3], bottom, depth=14, r=34)
    c.circle(w / 2, h / 2 - 7, 52, rgba(darker(bottom, 0.85)))
    icon(c, "play", w / 2 + 6, h / 2 - 7, 40, WHITE)


def tile_balloon(c, look, fonts):
    w, h = c.w, c.h
    c.rrect(4, 3, w - 4, h - 14, 26, None, outline=(255, 255, 255, 170), width=5)
    bx, by = w - 34, 38
    c.line([(bx, by + 26), (bx - 6, by + 44), (bx + 2, by + 58)], (90, 90, 90, 255), 2)
    c.ellipse(bx - 22, by - 26, bx + 22, by + 26, (235, 50, 60, 255), outline=(150, 20, 30, 255), width=2)
    c.poly([(bx - 5, by + 30), (bx + 5, by + 30), (bx, by + 24)], (150, 20, 30, 255))
    c.ellipse(bx - 13, by - 18, bx - 3, by - 4, (255, 190, 190, 255))


def tile_copy(c, look, fonts, sibling):
    """A tutorial picture that is exactly a tile the player will meet, with an optional letter."""
    c.paste(sibling(look["of"]), 0, 0)
    if look.get("letter"):
        c.text(c.w / 2 + 3, c.h / 2 + 6, look["letter"], fonts["font_cartoon.ttf"], 116, (116, 0, 0, 255))


def coin_spin(c, look, fonts):
    # A coin turning about its vertical axis: the face narrows to its edge and back.
    phase = look["phase"] / look["frames"]
    sx = abs(math.cos(phase * math.pi))
    cx, cy, r = c.w / 2, c.h / 2, c.w / 2 - 3
    rw = max(3, r * sx)
    c.ellipse(cx - rw, cy - r, cx + rw, cy + r, (206, 130, 10, 255))
    c.ellipse(cx - rw * 0.9, cy - r * 0.92, cx + rw * 0.9, cy + r * 0.86, (255, 206, 50, 255))
    if sx > 0.3:
        c.ellipse(cx - rw * 0.62, cy - r * 0.62, cx + rw * 0.62, cy + r * 0.56, (255, 226, 110, 255),
                  outline=(206, 130, 10, 255), width=2)
        c.poly([(cx + (x - cx) * sx, y) for x, y in star_points(cx, cy - 2, r * 0.4, r * 0.17)], (206, 130, 10, 255))
    else:
        c.rrect(cx - 2, cy - r * 0.8, cx + 2, cy + r * 0.8, 1, (255, 240, 170, 255))


def icon_frame(c, look, fonts):
    icon(c, look["icon"], c.w / 2, c.h / 2, min(c.w, c.h) / 2 - 2)


def nine_slice(c, look, fonts):
    top, bottom = PALETTE[look["color"]]
    c.rrect(0, 0, c.w, c.h, 16, rgba(darker(bottom, 0.7)))
    c.gradient_shape(lambda m: m.rrect(3, 3, c.w - 3, c.h - 3, 13), top, bottom, 0, 3, c.w, c.h - 3)


def transparent(c, look, fonts):
    pass


def spinner(c, look, fonts):
    cx, cy = c.w / 2, c.h / 2
    for i in range(8):
        a = math.radians(i * 45)
        alpha = 255 - i * 26
        c.circle(cx + 34 * math.cos(a), cy + 34 * math.sin(a), 9 - i * 0.6, (255, 255, 255, alpha))


def button_round(c, look, fonts):
    top, bottom = PALETTE[look["color"]]
    w, h = c.w, c.h
    lip = max(3, h * 0.07)
    c.circle(w / 2, h / 2 + 1, w / 2 - 1, rgba(OUTLINE[:3], 230))
    c.circle(w / 2, h / 2 + lip / 2, w / 2 - 3, rgba(darker(bottom, 0.75)))
    c.gradient_shape(lambda m: m.circle(w / 2, h / 2 - lip / 2, w / 2 - 4), lighter(top, 0.25), bottom, 0, 0, w, h)
    c.ellipse(w * 0.25, h * 0.12, w * 0.75, h * 0.34, (255, 255, 255, 70))
    icon(c, look["icon"], w / 2, h / 2 - lip / 2, w * 0.3)


def button_pill(c, look, fonts):
    top, bottom = PALETTE[look["color"]]
    w, h = c.w, c.h
    r = h / 2 - 2
    lip = max(3, h * 0.08)
    c.rrect(1, 1, w - 1, h - 1, r, rgba(OUTLINE[:3], 230))
    c.rrect(3, 3 + lip, w - 3, h - 3, r - 2, rgba(darker(bottom, 0.75)))
    c.gradient_shape(lambda m: m.rrect(4, 4, w - 4, h - 4 - lip, r - 3), lighter(top, 0.25), bottom, 0, 4, w, h - lip)
    c.rrect(r, 9, w - r, 9 + h * 0.16, h * 0.08, (255, 255, 255, 70))
    name = look.get("icon")
    if name:
        ir = h * 0.3
        side = look.get("icon_side", "centre")
        x = (r + 6) if side == "left" else w / 2
        if side == "left":
            c.circle(x, h / 2 - lip / 2, ir + 6, rgba(darker(bottom, 0.8), 160))
        icon(c, name, x, h / 2 - lip / 2, ir)


def bar_frame(c, look, fonts):
    c.rrect(0, 2, c.w, c.h - 2, (c.h - 4) / 2, (36, 34, 62, 230))
    c.rrect(40, 10, c.w - 4, c.h - 10, (c.h - 20) / 2, (16, 14, 32, 255))


def bar_content(c, look, fonts):
    top, bottom = PALETTE["green"]
    c.gradient_shape(lambda m: m.rrect(0, 0, c.w, c.h, c.h / 2), lighter(top, 0.3), bottom, 0, 0, c.w, c.h)
    c.rrect(6, 3, c.w - 6, 8, 2, (255, 255, 255, 90))


def bar_info(c, look, fonts):
    cx, cy = 24, 24
    c.poly(star_points(cx, cy + 2, 24, 15, n=8, rot=-90), (150, 80, 10, 255))
    c.poly(star_points(cx, cy, 23, 14, n=8, rot=-90), (255, 196, 40, 255))
    c.circle(cx, cy, 15, (255, 170, 20, 255))


def bar_counter(c, look, fonts):
    h = c.h
    c.rrect(h / 2 - 6, 4, c.w, h - 4, (h - 8) / 2, (36, 34, 62, 230))
    c.rrect(h / 2, 9, c.w - 5, h - 9, (h - 18) / 2, (16, 14, 32, 255))
    icon(c, look["icon"], h / 2, h / 2, h / 2 - 2)


def stamp_overlay(c, look, fonts):
    x, y = look["at"]
    icon(c, look["icon"], x, y, c.h * 0.32)


def panel(c, look, fonts):
    top, bottom = PALETTE[look["color"]]
    w, h = c.w, c.h
    c.shadow(lambda m: m.rrect(6, 8, w - 6, h - 4, 30), dy=2, blur=3, alpha=110)
    c.rrect(6, 4, w - 6, h - 8, 30, (246, 236, 210, 255))
    c.gradient_shape(lambda m: m.rrect(14, 12, w - 14, h - 16, 24), top, bottom, 0, 12, w, h - 16)
    c.rrect(30, 22, w - 30, 30, 4, (255, 255, 255, 40))


def dialog_frame(c, look, fonts):
    top, bottom = PALETTE[look["color"]]
    w, h = c.w, c.h
    m_top = 46  # room for the medallion that overlaps the top edge
    c.shadow(lambda m: m.rrect(8, m_top + 6, w - 8, h - 4, 36), dy=3, blur=4, alpha=120)
    c.rrect(8, m_top, w - 8, h - 8, 36, (246, 236, 210, 255))
    c.gradient_shape(lambda m: m.rrect(18, m_top + 10, w - 18, h - 18, 28), top, bottom, 0, m_top, w, h)
    # Positions in the manifest are the dialogs' own: from the frame's lower-left corner, y up.
    for i in range(look.get("rows", 0)):
        # Row slots line up with the buttons the dialogs place at y = 568 - 112 i.
        y = h - (568 - 112 * i)
        c.rrect(40, y - 44, w - 40, y + 44, 20, (255, 255, 255, 28))
        if look.get("row_icon"):
            icon(c, look["row_icon"], 150, y - 2, 26)
    for x, y, name in look.get("counters", []):
        y = h - y
        c.rrect(x - 90, y - 24, x + 70, y + 24, 24, (16, 14, 32, 255))
        icon(c, name, x - 80, y, 22)
    for x, y, name, r in look.get("icons", []):
        icon(c, name, x, h - y, r)
    name = look.get("icon")
    if look.get("ring"):
        x, y = look["medallion_at"]
        y = h - y
        c.circle(x, y, 54, (246, 236, 210, 255))
        c.circle(x, y, 46, (20, 24, 54, 255))
        for i in range(12):
            a = math.radians(i * 30)
            c.circle(x + 50 * math.cos(a), y + 50 * math.sin(a), 3, rgba(bottom))
    elif name:
        c.circle(w / 2, m_top, 44, (246, 236, 210, 255))
        c.circle(w / 2, m_top, 36, rgba(lighter(top, 0.15)))
        icon(c, name, w / 2, m_top, 26, WHITE)


def mistake_board(c, look, fonts, sibling):
    dialog_frame(c, {"color": "red"}, fonts)
    w, h = c.w, c.h
    # The board's button sits left of centre (178 across), so the picture keeps to the upper half
    # and Zubo takes the lower right.
    tile = sibling("tile_empty.png").resize((120, 150), Image.LANCZOS)
    c.paste(tile, w / 2 - 60, 80)
    icon(c, "cross", w / 2, 80 + 70, 70, (235, 40, 40, 255))
    zubo = sibling("ui_play_extend_char_zubo.png").resize((130, 152), Image.LANCZOS)
    c.paste(zubo, w - 170, h - 176)


def row_frame(c, look, fonts):
    top, bottom = PALETTE[look["color"]]
    w, h = c.w, c.h
    c.rrect(2, 4, w - 2, h - 2, 24, rgba(darker(bottom, 0.75)))
    c.gradient_shape(lambda m: m.rrect(2, 2, w - 2, h - 8, 24), lighter(top, 0.3), top, 0, 2, w, h - 8)
    c.rrect(10, 10, w - 10, h - 16, 18, None, outline=rgba(bottom), width=3)
    if "star_slots_y" in look:
        # Earned stars are drawn over these at x 73, 111 and 149; unearned ones stay faint.
        y = h - look["star_slots_y"]
        for x in (73, 111, 149):
            c.poly(star_points(x, y, 17, 8), rgba(darker(bottom, 0.9), 90))


def switch(c, look, fonts):
    w, h = c.w, c.h
    top, bottom = PALETTE["green" if look["on"] else "grey"]
    c.rrect(0, 0, w, h, h / 2, rgba(OUTLINE[:3], 220))
    c.gradient_shape(lambda m: m.rrect(3, 3, w - 3, h - 3, h / 2 - 3), bottom, top, 0, 3, w, h - 3)
    kx = w - h / 2 if look["on"] else h / 2
    c.circle(kx, h / 2, h / 2 - 6, (250, 250, 250, 255), outline=(180, 180, 190, 255), width=2)
    # A tick or a dash on the track: the state reads without colour as well.
    mx = h / 2 + 4 if look["on"] else w - h / 2 - 4
    if look["on"]:
        icon(c, "check", mx, h / 2, h * 0.22)
    else:
        c.line([(mx - h * 0.18, h / 2), (mx + h * 0.18, h / 2)], WHITE, h * 0.09)


def ribbon(c, look, fonts):
    top, bottom = PALETTE[look["color"]]
    w, h = c.w, c.h
    tail = w * 0.12
    dk = rgba(darker(bottom, 0.7))
    c.poly([(0, h * 0.3), (tail * 1.6, h * 0.3), (tail * 1.6, h * 0.9), (0, h * 0.9), (tail * 0.6, h * 0.6)], dk)
    c.poly([(w, h * 0.3), (w - tail * 1.6, h * 0.3), (w - tail * 1.6, h * 0.9), (w, h * 0.9), (w - tail * 0.6, h * 0.6)], dk)
    c.gradient_shape(lambda m: m.rrect(tail, h * 0.12, w - tail, h * 0.78, 16), lighter(top, 0.2), bottom, 0, h * 0.12, w, h * 0.78)
    icon(c, look["icon"], w / 2, h * 0.45, h * 0.32, WHITE)


def glow(c, look, fonts):
    top, _ = PALETTE[look["color"]]
    w, h = c.w, c.h
    cx, cy = w / 2, h / 2
    for i in range(16):
        a0 = math.radians(i * 22.5)
        a1 = a0 + math.radians(9)
        c.poly([(cx, cy), (cx + w * 0.5 * math.cos(a0), cy + h * 0.5 * math.sin(a0)),
                (cx + w * 0.5 * math.cos(a1), cy + h * 0.5 * math.sin(a1))], rgba(top, 70))
    c.paste(radial(w, h, lighter(top, 0.4), 220, 1.6), 0, 0)


def result_frame(c, look, fonts):
    w, h = c.w, c.h
    top, bottom = PALETTE["navy"]
    c.shadow(lambda m: m.rrect(8, 60, w - 8, h - 4, 34), dy=3, blur=4, alpha=120)
    c.rrect(8, 56, w - 8, h - 8, 34, (246, 236, 210, 255))
    c.gradient_shape(lambda m: m.rrect(18, 66, w - 18, h - 18, 26), top, bottom, 0, 66, w, h)
    # Star slots at the stars' places (146, 265, 385 across; 360 and 371 up from the bottom).
    for x, y in ((146, 360), (265, 371), (385, 360)):
        c.circle(x, h - y, 44, (20, 24, 54, 255), outline=(246, 236, 210, 255), width=4)
        c.poly(star_points(x, h - y + 2, 30, 14), (60, 70, 120, 255))
    # Caption rows behind "words", "score" and "best score".
    for y in (260, 204, 147):
        c.rrect(100, h - y - 24, w - 40, h - y + 24, 14, (255, 255, 255, 26))


def number_plate(c, look, fonts):
    w, h = c.w, c.h
    c.poly(star_points(w / 2, h / 2 + 3, w / 2 - 2, w / 2 - 22, n=12), (170, 90, 10, 255))
    c.poly(star_points(w / 2, h / 2, w / 2 - 4, w / 2 - 24, n=12), (255, 196, 40, 255))
    c.gradient_shape(lambda m: m.circle(w / 2, h / 2, w / 2 - 30), (255, 120, 60), (210, 60, 40), 0, 30, w, h - 30)
    c.circle(w / 2, h / 2, w / 2 - 30, None, outline=(255, 236, 170, 255), width=5)


def reward(c, look, fonts):
    w, h = c.w, c.h
    c.paste(radial(w, h, (255, 240, 150), 200, 1.4, cy=h * 0.45), 0, 0)
    # An open chest with a glowing card of letters rising from it.
    c.rrect(w * 0.36, h * 0.08, w * 0.64, h * 0.5, 8, (255, 250, 235, 255), outline=OUTLINE, width=3)
    for i in range(3):
        c.rrect(w * 0.41, h * (0.16 + i * 0.1), w * 0.59, h * (0.2 + i * 0.1), 2, (200, 170, 120, 255))
    c.rrect(w * 0.14, h * 0.5, w * 0.86, h * 0.95, 10, (170, 96, 40, 255), outline=OUTLINE, width=3)
    c.poly([(w * 0.14, h * 0.5), (w * 0.22, h * 0.32), (w * 0.78, h * 0.32), (w * 0.86, h * 0.5)], (120, 64, 24, 255), outline=OUTLINE, width=3)
    c.rrect(w * 0.14, h * 0.6, w * 0.86, h * 0.67, 1, (255, 200, 60, 255))
    c.rrect(w * 0.45, h * 0.56, w * 0.55, h * 0.74, 3, (255, 210, 70, 255), outline=OUTLINE, width=2)


def tutorial_picture(c, look, fonts, sibling):
    w, h = c.w, c.h
    c.rrect(0, 0, w, h, 20, (20, 26, 60, 200))
    if look["scene"] == "start":
        start = sibling("tile_zpecial_start.png").resize((200, 120), Image.LANCZOS)
        c.paste(start, (w - 200) / 2, (h - 120) / 2 - 10)
        scenes.finger(c, w / 2 + 30, h / 2 + 30, 1.0)
    elif look["scene"] == "question":
        word = "BUAH"
        c.rrect(20, h / 2 - 50, w - 20, h / 2 + 50, 24, (255, 236, 150, 255), outline=(241, 90, 41, 255), width=5)
        x0 = w / 2 - (len(word) - 1) * 70 / 2
        for i, ch in enumerate(word):
            c.text(x0 + i * 70, h / 2 - 4, ch, fonts["font_cartoon.ttf"], 70, (115, 30, 45, 255), (241, 90, 41, 255), 3)
    else:
        small = [sibling("tile_%s.png" % ch).resize((72, 90), Image.LANCZOS) for ch in "bxu"]
        for i, im in enumerate(small):
            c.paste(im, 50 + i * 100, 30 + (i % 2) * 40)
        scenes.finger(c, 50 + 36 + 12, 30 + 90 + 20, 0.9)


def tutorial_row(c, look, fonts, sibling):
    w, h = c.w, c.h
    n = look["count"]
    letters = "KAMU"[:n]
    tw, th = 72, 90
    gap = (w - n * tw) / (n + 1)
    for i in range(n):
        name = "tile_%s.png" % letters[i].lower() if i == 0 else "tile_empty.png"
        im = sibling(name).resize((tw, th), Image.LANCZOS)
        x = gap + i * (tw + gap)
        c.paste(im, x, 22)
        if i > 0:
            c.text(x + tw / 2 + 1, 22 + th / 2 + 3, letters[i], fonts["font_cartoon.ttf"], 52, (116, 0, 0, 255))
    # The right one carries a tick under it.
    c.circle(gap + tw / 2, 22 + th + 20, 16, (80, 200, 80, 255))
    icon(c, "check", gap + tw / 2, 22 + th + 20, 10)


def emblem(c, look, fonts, sibling):
    scenes.emblem(c, look["style"])


def hud_top(c, look, fonts, sibling):
    w, h = c.w, c.h
    # Bar of the counters: the score label sits at x 107 and the coin label at x 292, 27 px down.
    c.shadow(lambda m: m.rrect(-30, -30, w + 30, 60, 28), dy=3, blur=3, alpha=100)
    c.gradient_shape(lambda m: m.rrect(-30, -30, w + 30, 58, 28), (70, 86, 150), (40, 50, 100), 0, 0, w, 58)
    for x0, x1 in ((40, 180), (196, 360)):
        c.rrect(x0, 10, x1, 46, 18, (18, 20, 44, 255))
    icon(c, "star", 58, 27, 15)
    icon(c, "coin", 218, 26, 15)
    # Band of the question letters, 128 px down, 70 px per letter.
    c.rrect(10, 90, w - 10, 166, 36, (246, 236, 210, 255))
    c.rrect(16, 96, w - 16, 160, 30, (255, 248, 226, 255))


def logo(c, look, fonts, sibling):
    scenes.logo(c, fonts, sibling)


def character(c, look, fonts, sibling):
    scenes.character(c, look["who"], look.get("pose", "stand"))


def background(c, look, fonts, sibling):
    scenes.background(c, look["scene"], sibling)


KINDS = {
    "tile_letter": tile_letter, "tile_empty": tile_empty, "tile_special": tile_special, "tile_start": tile_start,
    "tile_balloon": tile_balloon, "coin_spin": coin_spin, "icon": icon_frame, "nine_slice": nine_slice,
    "transparent": transparent, "spinner": spinner, "button_round": button_round, "button_pill": button_pill,
    "bar_frame": bar_frame, "bar_content": bar_content, "bar_info": bar_info, "bar_counter": bar_counter,
    "stamp_overlay": stamp_overlay, "panel": panel, "dialog_frame": dialog_frame, "row_frame": row_frame,
    "switch": switch, "ribbon": ribbon, "glow": glow, "result_frame": result_frame, "number_plate": number_plate,
    "reward": reward,
}
# Kinds that reuse other frames (the tiles, mostly) get a lookup for them.
KINDS_WITH_SIBLINGS = {
    "tile_copy": tile_copy, "tutorial_picture": tutorial_picture, "tutorial_row": tutorial_row, "emblem": emblem,
    "hud_top": hud_top, "mistake_board": mistake_board, "logo": logo, "character": character, "background": background,
}


def render(look, size, fonts, sibling):
    w, h = size
    kind = look["kind"]
    c = Canvas(w, h, ss=2 if w * h > 400000 else 3)
    if kind in KINDS:
        KINDS[kind](c, look, fonts)
    elif kind in KINDS_WITH_SIBLINGS:
        KINDS_WITH_SIBLINGS[kind](c, look, fonts, sibling)
    else:
        raise ValueError("no drawing for look kind %r" % kind)
    return c.finish()
