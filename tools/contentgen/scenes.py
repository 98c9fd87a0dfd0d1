"""Larger pictures: backgrounds, the three characters, the logo, the boot emblems and the comic."""
import math
import random

from PIL import Image

from draw import OUTLINE, PALETTE, WHITE, Canvas, darker, lighter, radial, rgba, star_points
from icons import icon

SKIN = (255, 214, 170, 255)
SKIN_DARK = (226, 170, 120, 255)
ZUBO = (120, 210, 90, 255)
ZUBO_DARK = (60, 150, 50, 255)


def finger(c, x, y, k):
    """A pointing hand whose fingertip is at (x, y)."""
    c.rrect(x - 9 * k, y - 4 * k, x + 9 * k, y + 40 * k, 9 * k, SKIN, outline=OUTLINE, width=2)
    c.rrect(x - 16 * k, y + 24 * k, x + 26 * k, y + 70 * k, 16 * k, SKIN, outline=OUTLINE, width=2)
    c.circle(x, y, 14 * k, None, outline=(255, 255, 255, 200), width=3)
    c.circle(x, y, 24 * k, None, outline=(255, 255, 255, 110), width=2)


def _eyes(c, cx, cy, gap, r, look="happy"):
    for dx in (-gap, gap):
        if look == "happy":
            c.arc(cx + dx, cy + r * 0.3, r, 200, 340, OUTLINE, max(2, r * 0.45))
        else:
            c.ellipse(cx + dx - r * 0.8, cy - r, cx + dx + r * 0.8, cy + r, WHITE, outline=OUTLINE, width=2)
            c.circle(cx + dx + r * 0.15, cy + r * 0.1, r * 0.5, OUTLINE)


def _mouth(c, cx, cy, r, mood):
    if mood == "worried":
        c.arc(cx, cy + r, r, 220, 320, OUTLINE, max(2, r * 0.3))
    elif mood == "cheer":
        c.ellipse(cx - r, cy - r * 0.3, cx + r, cy + r * 1.1, (150, 40, 50, 255), outline=OUTLINE, width=2)
        c.ellipse(cx - r * 0.5, cy + r * 0.4, cx + r * 0.5, cy + r * 1.0, (240, 110, 120, 255))
    else:
        c.arc(cx, cy - r * 0.4, r, 20, 160, OUTLINE, max(2, r * 0.3))


def _zubo(c, w, h, pose):
    cx = w / 2
    body_top, body_bot = h * 0.22, h * 0.96
    arms_up = pose in ("cheer",)
    # Antennae.
    for dx in (-0.18, 0.18):
        c.line([(cx + w * dx * 0.6, body_top + 20), (cx + w * dx, h * 0.06)], ZUBO_DARK, 5)
        c.circle(cx + w * dx, h * 0.06, w * 0.045, (255, 210, 60, 255), outline=OUTLINE, width=2)
    # Arms.
    for side in (-1, 1):
        if arms_up:
            pts = [(cx + side * w * 0.3, h * 0.55), (cx + side * w * 0.45, h * 0.3)]
        elif pose == "point" and side == -1:
            pts = [(cx - w * 0.3, h * 0.6), (cx - w * 0.47, h * 0.45)]
        else:
            pts = [(cx + side * w * 0.3, h * 0.58), (cx + side * w * 0.44, h * 0.74)]
        c.line(pts, ZUBO_DARK, w * 0.09)
        c.circle(pts[-1][0], pts[-1][1], w * 0.06, ZUBO)
    # Feet, body and belly.
    for dx in (-0.17, 0.17):
        c.ellipse(cx + w * dx - w * 0.13, body_bot - h * 0.08, cx + w * dx + w * 0.13, body_bot, ZUBO_DARK)
    c.ellipse(cx - w * 0.36, body_top, cx + w * 0.36, body_bot - h * 0.03, ZUBO, outline=OUTLINE, width=3)
    c.ellipse(cx - w * 0.22, h * 0.52, cx + w * 0.22, body_bot - h * 0.08, (200, 245, 170, 255))
    eye_look = "open" if pose in ("worried", "point", "stand") else "happy"
    _eyes(c, cx, h * 0.37, w * 0.11, w * 0.06, eye_look)
    _mouth(c, cx, h * 0.47, w * 0.06, "worried" if pose == "worried" else ("cheer" if pose == "cheer" else "smile"))
    if pose == "worried":
        c.ellipse(cx + w * 0.26, h * 0.28, cx + w * 0.31, h * 0.35, (120, 200, 255, 255))


def _kid(c, w, h, who):
    cx = w / 2
    shirt = (230, 70, 60, 255) if who == "jono" else (255, 210, 60, 255)
    hair = (70, 44, 30, 255) if who == "jono" else (40, 26, 20, 255)
    head_r = w * 0.24
    hy = h * 0.3
    # Legs and body.
    for dx in (-0.1, 0.1):
        c.rrect(cx + w * dx - w * 0.06, h * 0.72, cx + w * dx + w * 0.06, h * 0.95, 6, (60, 70, 130, 255) if who == "jono" else SKIN)
        c.ellipse(cx + w * dx - w * 0.09, h * 0.92, cx + w * dx + w * 0.09, h * 0.99, (60, 50, 50, 255))
    if who == "jono":
        c.rrect(cx - w * 0.22, h * 0.5, cx + w * 0.22, h * 0.78, 18, shirt, outline=OUTLINE, width=3)
    else:
        c.poly([(cx - w * 0.16, h * 0.5), (cx + w * 0.16, h * 0.5), (cx + w * 0.3, h * 0.8), (cx - w * 0.3, h * 0.8)], shirt, outline=OUTLINE, width=3)
    # Arms: Jono waves, Sarini holds her hands together.
    if who == "jono":
        c.line([(cx + w * 0.2, h * 0.55), (cx + w * 0.38, h * 0.36)], SKIN, w * 0.08)
        c.circle(cx + w * 0.39, h * 0.33, w * 0.065, SKIN, outline=OUTLINE, width=2)
        c.line([(cx - w * 0.2, h * 0.55), (cx - w * 0.3, h * 0.72)], SKIN, w * 0.08)
    else:
        c.line([(cx - w * 0.16, h * 0.55), (cx - w * 0.05, h * 0.66)], SKIN, w * 0.08)
        c.line([(cx + w * 0.16, h * 0.55), (cx + w * 0.05, h * 0.66)], SKIN, w * 0.08)
        c.circle(cx, h * 0.67, w * 0.06, SKIN, outline=OUTLINE, width=2)
    # Head.
    if who == "sarini":
        c.ellipse(cx + head_r * 0.6, hy - head_r * 0.3, cx + head_r * 1.5, hy + head_r * 1.1, hair)
        c.circle(cx + head_r * 0.75, hy - head_r * 0.2, w * 0.05, (240, 80, 140, 255))
    c.circle(cx, hy, head_r, SKIN, outline=OUTLINE, width=3)
    if who == "jono":
        c.poly([(cx - head_r * 1.05, hy - head_r * 0.2), (cx - head_r * 0.8, hy - head_r * 0.95), (cx + head_r * 0.9, hy - head_r * 0.95),
                (cx + head_r * 1.05, hy - head_r * 0.2)], shirt, outline=OUTLINE, width=3)
        c.rrect(cx - head_r * 0.2, hy - head_r * 0.45, cx + head_r * 1.6, hy - head_r * 0.2, 6, darker(shirt, 0.8), outline=OUTLINE, width=2)
    else:
        c.poly([(cx - head_r * 1.02, hy), (cx - head_r * 0.7, hy - head_r * 0.9), (cx + head_r * 0.7, hy - head_r * 0.9),
                (cx + head_r * 1.02, hy), (cx + head_r * 0.5, hy - head_r * 0.45), (cx - head_r * 0.5, hy - head_r * 0.45)], hair)
    _eyes(c, cx, hy + head_r * 0.05, head_r * 0.38, head_r * 0.14, "open")
    c.circle(cx - head_r * 0.6, hy + head_r * 0.4, head_r * 0.13, (255, 150, 150, 160))
    c.circle(cx + head_r * 0.6, hy + head_r * 0.4, head_r * 0.13, (255, 150, 150, 160))
    _mouth(c, cx, hy + head_r * 0.5, head_r * 0.22, "smile")


def character(c, who, pose):
    if who == "zubo":
        _zubo(c, c.w, c.h, pose)
    else:
        _kid(c, c.w, c.h, who)


def _cloud(c, x, y, k, alpha=235):
    col = (255, 255, 255, alpha)
    for dx, dy, r in ((0, 0, 30), (34, -14, 36), (72, 0, 30), (36, 8, 30)):
        c.circle(x + dx * k, y + dy * k, r * k, col)


def _mini_tile(c, x, y, k, letter, fonts, face=(255, 244, 214, 255), edge=(236, 132, 40, 255)):
    c.rrect(x, y + 3 * k, x + 40 * k, y + 50 * k, 8 * k, darker(edge, 0.7))
    c.rrect(x, y, x + 40 * k, y + 46 * k, 8 * k, edge)
    c.rrect(x + 3 * k, y + 3 * k, x + 37 * k, y + 42 * k, 6 * k, face)
    if letter:
        c.text(x + 20 * k, y + 22 * k, letter, fonts["font_cartoon.ttf"], 30 * k, (96, 52, 28, 255))


def background(c, scene, sibling):
    w, h = c.w, c.h
    rnd = random.Random(7 if scene == "home" else 11)
    if scene == "home":
        c.gradient_shape(lambda m: m.rrect(0, 0, w, h, 0), (90, 200, 250), (200, 240, 255), 0, 0, w, h * 0.7)
        c.paste(radial(300, 300, (255, 250, 200), 200, 1.5), w - 250, 60)
        for i in range(6):
            _cloud(c, rnd.uniform(-40, w - 60), rnd.uniform(40, h * 0.45), rnd.uniform(0.8, 1.5))
        c.ellipse(-200, h * 0.62, w * 0.7, h * 1.3, (120, 200, 90, 255))
        c.ellipse(w * 0.3, h * 0.58, w + 240, h * 1.3, (90, 180, 70, 255))
        c.ellipse(-100, h * 0.75, w + 100, h * 1.5, (70, 160, 60, 255))
        for i in range(12):
            x, y = rnd.uniform(0, w), rnd.uniform(h * 0.78, h)
            c.circle(x, y, rnd.uniform(4, 8), (255, 240, 120, 255) if i % 2 else (255, 160, 200, 255))
    else:
        c.gradient_shape(lambda m: m.rrect(0, 0, w, h, 0), (46, 52, 112), (120, 90, 160), 0, 0, w, h)
        for i in range(60):
            x, y = rnd.uniform(0, w), rnd.uniform(0, h * 0.8)
            c.circle(x, y, rnd.uniform(1, 2.6), (255, 255, 255, rnd.randint(80, 200)))
        # Four lanes, one per column of 160 px.
        for col in range(4):
            x0 = col * 160
            c.rrect(x0 + 8, -20, x0 + 152, h + 20, 30, (255, 255, 255, 16 if col % 2 == 0 else 26))
        c.ellipse(-160, h * 0.88, w + 160, h * 1.2, (40, 40, 90, 255))


def emblem(c, style):
    w, h = c.w, c.h
    if style == "studio":
        c.rrect(20, 20, w - 20, h - 20, 70, (255, 255, 255, 255))
        c.rrect(34, 34, w - 34, h - 34, 58, None, outline=(51, 222, 231, 255), width=8)
        # A tile falling into a cupped hand of three arcs.
        c.rrect(w / 2 - 50, 70, w / 2 + 50, 190, 22, (255, 170, 60, 255), outline=OUTLINE, width=5)
        c.poly(star_points(w / 2, 130, 32, 14), (255, 255, 255, 255))
        for i, col in enumerate(((51, 170, 231, 255), (51, 200, 231, 255), (51, 222, 231, 255))):
            c.arc(w / 2, 200, 70 + i * 22, 20, 160, col, 12)
    else:
        c.rrect(10, 10, w - 10, h - 10, 40, (34, 34, 44, 255))
        cols = ((240, 90, 80, 255), (255, 200, 60, 255), (80, 190, 240, 255))
        for i, col in enumerate(cols):
            x = 70 + i * 100
            y = 70 + (i % 2) * 40
            c.rrect(x, y, x + 80, y + 100, 18, col, outline=(255, 255, 255, 255), width=4)
            c.circle(x + 40, y + 50, 16, (255, 255, 255, 200))
        c.rrect(60, h - 70, w - 60, h - 50, 10, (255, 255, 255, 200))


def logo(c, fonts, sibling):
    # The game's name on tumbling tiles over a soft plate.
    w, h = c.w, c.h
    c.shadow(lambda m: m.rrect(10, 40, w - 10, h - 10, 50), dy=4, blur=6, alpha=120)
    c.gradient_shape(lambda m: m.rrect(10, 36, w - 10, h - 14, 50), (255, 150, 60), (230, 70, 60), 0, 36, w, h)
    c.rrect(22, 48, w - 22, h - 26, 40, None, outline=(255, 230, 160, 255), width=4)
    word = "HURUFALL"
    tw, th = 46, 58
    x0 = (w - len(word) * (tw + 2)) / 2
    for i, ch in enumerate(word):
        y = 70 + (12 if i % 2 else 0) + (18 if i >= 5 else 0) * (i - 4) / 3
        _mini_tile(c, x0 + i * (tw + 2), y, tw / 40, ch, fonts)
    for x, y in ((40, 30), (w - 50, 26), (w / 2, 12)):
        c.poly(star_points(x, y + 10, 18, 8), (255, 230, 80, 255), outline=OUTLINE, width=2)


# ---- the opening comic: eight wordless pages -----------------------------------------------

def _panel(c, x0, y0, x1, y1, sky):
    c.rrect(x0, y0, x1, y1, 16, (30, 26, 40, 255))
    c.gradient_shape(lambda m: m.rrect(x0 + 6, y0 + 6, x1 - 6, y1 - 6, 12), sky[0], sky[1], x0, y0, x1, y1)


def _place(c, sibling, name, x, y, scale):
    im = sibling(name)
    im = im.resize((int(im.width * scale), int(im.height * scale)), Image.LANCZOS)
    c.paste(im, x - im.width / 2, y - im.height)


def comic_page(n, fonts, sibling):
    """Page n of the wordless opening story: the friends find falling letters and learn to catch them."""
    w, h = 640, 960
    c = Canvas(w, h, ss=2)
    c.rrect(0, 0, w, h, 0, (250, 244, 228, 255))
    day = ((110, 200, 250), (210, 240, 255))
    dusk = ((60, 60, 130), (240, 150, 120))
    night = ((30, 34, 80), (80, 70, 140))
    skies = {1: day, 2: day, 3: dusk, 4: dusk, 5: night, 6: night, 7: day, 8: day}
    sky = skies[n]
    rnd = random.Random(100 + n)
    # Two panels a page: a wide one on top and a tall one below.
    _panel(c, 20, 20, w - 20, 430, sky)
    _panel(c, 20, 450, w - 20, h - 20, sky)
    for (y0, y1) in ((20, 430), (450, h - 20)):
        c.rrect(26, y1 - 90, w - 26, y1 - 6, 12, (110, 190, 90, 255))
        for i in range(3):
            _cloud(c, rnd.uniform(40, w - 160), rnd.uniform(y0 + 30, y0 + 120), rnd.uniform(0.6, 1.0), 200)
    ground_top, ground_bot = 430 - 90, h - 20 - 90
    cast = {
        1: [("ui_home_char_jono.png", 200, 0.9), ("ui_home_char_sarini.png", 440, 0.9)],
        2: [("ui_home_char_jono.png", 160, 0.8), ("ui_home_char_sarini.png", 300, 0.8)],
        3: [("ui_play_extend_char_zubo.png", 320, 0.9)],
        4: [("ui_home_char_jono.png", 150, 0.8), ("ui_home_char_zubo.png", 330, 0.9), ("ui_home_char_sarini.png", 500, 0.8)],
        5: [("ui_tutorial_zubo.png", 320, 1.3)],
        6: [("ui_home_char_jono.png", 200, 0.85), ("ui_home_char_sarini.png", 440, 0.85)],
        7: [("ui_play_complete_char_zubo.png", 320, 0.9)],
        8: [("ui_home_char_jono.png", 150, 0.8), ("ui_play_levelup_zubo.png", 330, 0.85), ("ui_home_char_sarini.png", 500, 0.8)],
    }
    for name, x, k in cast[n]:
        _place(c, sibling, name, x, ground_top + 40, k)
    # The lower panel shows what the page is about with tiles.
    letters = "ABCDEFGHIJKLMNOPQRSTUVWXYZ"
    if n in (1, 2, 5, 6):
        for i in range(6 + n):
            x = rnd.uniform(60, w - 110)
            y = rnd.uniform(480, ground_bot - 80)
            _mini_tile(c, x, y, 1.3, letters[rnd.randrange(26)], fonts)
            c.line([(x + 26, y - 8), (x + 26, y - 40)], (255, 255, 255, 120), 3)
    elif n in (3, 4):
        c.paste(radial(360, 360, (255, 240, 150), 230, 1.3), w / 2 - 180, 520)
        _mini_tile(c, w / 2 - 45, 620, 2.2, "A", fonts)
    else:
        for i, ch in enumerate("KATA"):
            _mini_tile(c, 90 + i * 120, 520 + (i % 2) * 30, 2.0, ch, fonts)
    for name, x, k in cast[n][:2]:
        _place(c, sibling, name, x + 40, ground_bot + 60, k * 0.9)
    # Page dots at the foot: where the reader is in the story.
    for i in range(8):
        c.circle(w / 2 - 70 + i * 20, h - 9, 4, (60, 60, 80, 255) if i + 1 == n else (180, 180, 190, 255))
    return c.finish().convert("RGB")
