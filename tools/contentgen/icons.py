"""Pictograms for buttons, tiles and badges. Each draws into a box of radius r around (cx, cy)."""
import math

from draw import OUTLINE, WHITE, PALETTE, darker, heart_points, lighter, rgba, star_points

GOLD = (255, 206, 50, 255)
GOLD_DARK = (206, 130, 10, 255)


def _coin(c, cx, cy, r):
    c.circle(cx, cy, r, GOLD_DARK)
    c.circle(cx, cy - r * 0.06, r * 0.92, GOLD)
    c.circle(cx, cy - r * 0.06, r * 0.66, (255, 226, 110, 255), outline=GOLD_DARK, width=max(1, r * 0.08))
    c.poly(star_points(cx, cy - r * 0.06, r * 0.42, r * 0.18), GOLD_DARK)


def _star(c, cx, cy, r, fill=GOLD):
    c.poly(star_points(cx, cy + r * 0.08, r, r * 0.48), darker(fill, 0.75), outline=darker(fill, 0.6), width=max(1, r * 0.1))
    c.poly(star_points(cx, cy, r * 0.92, r * 0.44), fill)
    c.poly(star_points(cx - r * 0.12, cy - r * 0.14, r * 0.35, r * 0.16), lighter(fill, 0.6))


def _heart(c, cx, cy, r, fill=(235, 50, 70, 255)):
    c.poly(heart_points(cx, cy + r * 0.06, r), darker(fill, 0.7))
    c.poly(heart_points(cx, cy, r * 0.94), fill)
    c.ellipse(cx - r * 0.55, cy - r * 0.5, cx - r * 0.18, cy - r * 0.2, lighter(fill, 0.6))


def icon(c, name, cx, cy, r, color=WHITE):
    """Draws pictogram `name`; `color` is the ink of single-colour glyphs."""
    w = max(1.0, r * 0.22)
    if name == "pause":
        c.rrect(cx - r * 0.55, cy - r * 0.7, cx - r * 0.15, cy + r * 0.7, r * 0.12, color)
        c.rrect(cx + r * 0.15, cy - r * 0.7, cx + r * 0.55, cy + r * 0.7, r * 0.12, color)
    elif name in ("close", "cross"):
        k = r * 0.6
        c.line([(cx - k, cy - k), (cx + k, cy + k)], color, w * 1.3)
        c.line([(cx - k, cy + k), (cx + k, cy - k)], color, w * 1.3)
    elif name == "play":
        c.poly([(cx - r * 0.5, cy - r * 0.75), (cx + r * 0.75, cy), (cx - r * 0.5, cy + r * 0.75)], color)
    elif name == "check":
        c.line([(cx - r * 0.7, cy), (cx - r * 0.2, cy + r * 0.5), (cx + r * 0.75, cy - r * 0.55)], color, w * 1.3)
    elif name == "arrow_right":
        c.line([(cx - r * 0.7, cy), (cx + r * 0.5, cy)], color, w * 1.2)
        c.poly([(cx + r * 0.15, cy - r * 0.55), (cx + r * 0.85, cy), (cx + r * 0.15, cy + r * 0.55)], color)
    elif name == "arrow_up":
        c.line([(cx, cy + r * 0.7), (cx, cy - r * 0.4)], color, w * 1.3)
        c.poly([(cx - r * 0.6, cy - r * 0.1), (cx, cy - r * 0.85), (cx + r * 0.6, cy - r * 0.1)], color)
    elif name == "plus":
        c.line([(cx - r * 0.6, cy), (cx + r * 0.6, cy)], color, w * 1.4)
        c.line([(cx, cy - r * 0.6), (cx, cy + r * 0.6)], color, w * 1.4)
    elif name == "door":
        c.rrect(cx - r * 0.7, cy - r * 0.8, cx + r * 0.1, cy + r * 0.8, r * 0.08, None, outline=color, width=w)
        c.poly([(cx - r * 0.7, cy - r * 0.8), (cx - r * 0.15, cy - r * 0.6), (cx - r * 0.15, cy + r * 0.95), (cx - r * 0.7, cy + r * 0.8)], color)
        c.line([(cx + r * 0.05, cy), (cx + r * 0.6, cy)], color, w)
        c.poly([(cx + r * 0.45, cy - r * 0.35), (cx + r * 0.9, cy), (cx + r * 0.45, cy + r * 0.35)], color)
    elif name == "home":
        c.poly([(cx - r * 0.85, cy - r * 0.05), (cx, cy - r * 0.8), (cx + r * 0.85, cy - r * 0.05)], color)
        c.rrect(cx - r * 0.6, cy - r * 0.15, cx + r * 0.6, cy + r * 0.75, r * 0.08, color)
        c.rrect(cx - r * 0.18, cy + r * 0.2, cx + r * 0.18, cy + r * 0.75, r * 0.06, (0, 0, 0, 70))
    elif name == "replay":
        c.arc(cx, cy, r * 0.62, 210, 510 - 40, color, w * 1.3)
        a = math.radians(210)
        px, py = cx + r * 0.62 * math.cos(a), cy + r * 0.62 * math.sin(a)
        c.poly([(px - r * 0.4, py - r * 0.05), (px + r * 0.25, py - r * 0.35), (px + r * 0.15, py + r * 0.35)], color)
    elif name == "share":
        pts = [(cx + r * 0.5, cy - r * 0.55), (cx - r * 0.5, cy), (cx + r * 0.5, cy + r * 0.55)]
        c.line(pts, color, w * 0.8, round_caps=False)
        for x, y in pts:
            c.circle(x, y, r * 0.27, color)
    elif name == "video":
        c.rrect(cx - r * 0.85, cy - r * 0.5, cx + r * 0.3, cy + r * 0.5, r * 0.15, color)
        c.poly([(cx + r * 0.3, cy - r * 0.1), (cx + r * 0.85, cy - r * 0.45), (cx + r * 0.85, cy + r * 0.45), (cx + r * 0.3, cy + r * 0.1)], color)
        c.poly([(cx - r * 0.45, cy - r * 0.25), (cx - r * 0.05, cy), (cx - r * 0.45, cy + r * 0.25)], (255, 120, 60, 255) if color == WHITE else WHITE)
    elif name == "trophy":
        c.poly([(cx - r * 0.6, cy - r * 0.75), (cx + r * 0.6, cy - r * 0.75), (cx + r * 0.4, cy + r * 0.05), (cx - r * 0.4, cy + r * 0.05)], color)
        c.arc(cx - r * 0.6, cy - r * 0.4, r * 0.28, 90, 270, color, w * 0.7)
        c.arc(cx + r * 0.6, cy - r * 0.4, r * 0.28, 270, 450, color, w * 0.7)
        c.rrect(cx - r * 0.12, cy, cx + r * 0.12, cy + r * 0.5, 1, color)
        c.rrect(cx - r * 0.45, cy + r * 0.5, cx + r * 0.45, cy + r * 0.8, r * 0.08, color)
    elif name == "podium":
        c.rrect(cx - r * 0.85, cy - r * 0.05, cx - r * 0.3, cy + r * 0.75, r * 0.06, color)
        c.rrect(cx - r * 0.27, cy - r * 0.55, cx + r * 0.27, cy + r * 0.75, r * 0.06, color)
        c.rrect(cx + r * 0.3, cy + r * 0.2, cx + r * 0.85, cy + r * 0.75, r * 0.06, color)
        c.poly(star_points(cx, cy - r * 0.78, r * 0.2, r * 0.09), color)
    elif name == "gear":
        teeth = []
        for i in range(16):
            a = math.radians(i * 22.5)
            rr = r * (0.85 if i % 2 == 0 else 0.62)
            teeth.append((cx + rr * math.cos(a - 0.15), cy + rr * math.sin(a - 0.15)))
            teeth.append((cx + rr * math.cos(a + 0.15), cy + rr * math.sin(a + 0.15)))
        c.poly(teeth, color)
        c.circle(cx, cy, r * 0.28, (0, 0, 0, 90))
    elif name == "gamepad":
        c.rrect(cx - r * 0.9, cy - r * 0.45, cx + r * 0.9, cy + r * 0.5, r * 0.42, color)
        ink = (0, 0, 0, 110)
        c.rrect(cx - r * 0.62, cy - r * 0.06, cx - r * 0.22, cy + r * 0.1, 1, ink)
        c.rrect(cx - r * 0.5, cy - r * 0.2, cx - r * 0.34, cy + r * 0.24, 1, ink)
        c.circle(cx + r * 0.38, cy - r * 0.08, r * 0.1, ink)
        c.circle(cx + r * 0.58, cy + r * 0.12, r * 0.1, ink)
    elif name == "person":
        c.circle(cx, cy - r * 0.35, r * 0.32, color)
        c.ellipse(cx - r * 0.65, cy + r * 0.05, cx + r * 0.65, cy + r * 1.0, color)
    elif name in ("login", "logout"):
        c.circle(cx - r * 0.3, cy - r * 0.35, r * 0.3, color)
        c.ellipse(cx - r * 0.85, cy + r * 0.05, cx + r * 0.25, cy + r * 0.95, color)
        y = cy + r * 0.05
        if name == "login":
            c.line([(cx + r * 0.95, y), (cx + r * 0.45, y)], color, w)
            c.poly([(cx + r * 0.55, y - r * 0.3), (cx + r * 0.2, y), (cx + r * 0.55, y + r * 0.3)], color)
        else:
            c.line([(cx + r * 0.3, y), (cx + r * 0.75, y)], color, w)
            c.poly([(cx + r * 0.65, y - r * 0.3), (cx + r * 1.0, y), (cx + r * 0.65, y + r * 0.3)], color)
    elif name == "camera":
        c.rrect(cx - r * 0.75, cy - r * 0.75, cx + r * 0.75, cy + r * 0.75, r * 0.28, None, outline=color, width=w)
        c.circle(cx, cy, r * 0.32, None, outline=color, width=w)
        c.circle(cx + r * 0.42, cy - r * 0.42, r * 0.08, color)
    elif name == "chat":
        c.ellipse(cx - r * 0.85, cy - r * 0.7, cx + r * 0.85, cy + r * 0.5, color)
        c.poly([(cx - r * 0.45, cy + r * 0.3), (cx - r * 0.6, cy + r * 0.85), (cx - r * 0.05, cy + r * 0.4)], color)
        for dx in (-0.4, 0, 0.4):
            c.circle(cx + r * dx, cy - r * 0.1, r * 0.09, (0, 0, 0, 100))
    elif name == "thumb":
        c.rrect(cx - r * 0.8, cy - r * 0.1, cx - r * 0.45, cy + r * 0.75, r * 0.08, color)
        c.poly([(cx - r * 0.35, cy - r * 0.1), (cx - r * 0.05, cy - r * 0.8), (cx + r * 0.15, cy - r * 0.75),
                (cx + r * 0.05, cy - r * 0.2), (cx + r * 0.7, cy - r * 0.2), (cx + r * 0.8, cy - r * 0.05),
                (cx + r * 0.6, cy + r * 0.75), (cx - r * 0.35, cy + r * 0.75)], color)
    elif name == "lock":
        c.arc(cx, cy - r * 0.2, r * 0.42, 180, 360, color, w)
        c.line([(cx - r * 0.42, cy - r * 0.2), (cx - r * 0.42, cy)], color, w, round_caps=False)
        c.line([(cx + r * 0.42, cy - r * 0.2), (cx + r * 0.42, cy)], color, w, round_caps=False)
        c.rrect(cx - r * 0.65, cy - r * 0.05, cx + r * 0.65, cy + r * 0.8, r * 0.15, color)
        c.circle(cx, cy + r * 0.3, r * 0.12, (0, 0, 0, 110))
    elif name == "clock":
        c.circle(cx, cy, r * 0.85, WHITE, outline=OUTLINE, width=w * 0.6)
        c.line([(cx, cy), (cx, cy - r * 0.55)], OUTLINE, w * 0.7)
        c.line([(cx, cy), (cx + r * 0.4, cy + r * 0.1)], OUTLINE, w * 0.7)
        c.circle(cx, cy, r * 0.1, (235, 60, 60, 255))
    elif name == "bulb":
        c.circle(cx, cy - r * 0.2, r * 0.6, (255, 232, 90, 255), outline=(220, 160, 20, 255), width=w * 0.4)
        c.rrect(cx - r * 0.28, cy + r * 0.35, cx + r * 0.28, cy + r * 0.8, r * 0.08, (170, 176, 190, 255))
        c.ellipse(cx - r * 0.35, cy - r * 0.55, cx - r * 0.05, cy - r * 0.2, (255, 250, 210, 255))
    elif name == "badge":
        c.circle(cx, cy, r * 0.95, darker(PALETTE["blue"][1], 0.8))
        c.circle(cx, cy - r * 0.05, r * 0.85, PALETTE["blue"][0] + (255,))
        c.poly(star_points(cx, cy - r * 0.05, r * 0.5, r * 0.22), WHITE)
    elif name == "diamond":
        top, mid, bot = cy - r * 0.6, cy - r * 0.15, cy + r * 0.85
        c.poly([(cx - r * 0.9, mid), (cx - r * 0.5, top), (cx + r * 0.5, top), (cx + r * 0.9, mid), (cx, bot)], (60, 200, 240, 255))
        c.poly([(cx - r * 0.5, top), (cx + r * 0.5, top), (cx + r * 0.3, mid), (cx - r * 0.3, mid)], (170, 240, 255, 255))
        c.poly([(cx - r * 0.3, mid), (cx + r * 0.3, mid), (cx, bot)], (100, 220, 250, 255))
    elif name == "coin":
        _coin(c, cx, cy, r)
    elif name == "coins":
        for dx, dy in ((-0.32, 0.28), (0.32, 0.28), (0, -0.22)):
            _coin(c, cx + r * dx, cy + r * dy, r * 0.52)
    elif name == "star":
        _star(c, cx, cy, r)
    elif name == "stars":
        _star(c, cx - r * 0.55, cy + r * 0.25, r * 0.45)
        _star(c, cx + r * 0.55, cy + r * 0.25, r * 0.45)
        _star(c, cx, cy - r * 0.3, r * 0.55)
    elif name == "heart":
        _heart(c, cx, cy, r)
    elif name == "bomb":
        c.circle(cx - r * 0.08, cy + r * 0.15, r * 0.7, (36, 36, 44, 255))
        c.ellipse(cx - r * 0.48, cy - r * 0.3, cx - r * 0.15, cy - r * 0.02, (120, 120, 140, 255))
        c.rrect(cx + r * 0.18, cy - r * 0.62, cx + r * 0.5, cy - r * 0.35, r * 0.05, (80, 80, 96, 255))
        c.line([(cx + r * 0.35, cy - r * 0.6), (cx + r * 0.55, cy - r * 0.85), (cx + r * 0.75, cy - r * 0.8)], (150, 110, 60, 255), w * 0.5)
        c.poly(star_points(cx + r * 0.8, cy - r * 0.82, r * 0.26, r * 0.1, n=6), (255, 170, 40, 255))
        c.circle(cx + r * 0.8, cy - r * 0.82, r * 0.08, (255, 250, 180, 255))
    else:
        raise ValueError("no icon named %r" % name)
