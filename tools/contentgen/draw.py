"""Drawing primitives shared by every piece of generated art.

Everything is drawn on a supersampled RGBA canvas in frame pixels (y down, as PIL has it) and
scaled down once at the end, which gives clean anti-aliased edges without any per-shape work.
"""
import math

import numpy as np
from PIL import Image, ImageDraw, ImageFilter, ImageFont

SUPERSAMPLE = 3

PALETTE = {
    "teal": ((64, 200, 205), (24, 140, 150)),
    "navy": ((52, 70, 128), (30, 40, 84)),
    "red": ((245, 90, 80), (180, 40, 40)),
    "green": ((110, 210, 80), (40, 150, 50)),
    "orange": ((255, 170, 60), (220, 110, 20)),
    "blue": ((80, 160, 245), (30, 90, 200)),
    "purple": ((170, 110, 230), (110, 60, 180)),
    "grey": ((180, 186, 196), (110, 116, 130)),
    "magenta": ((240, 90, 170), (170, 40, 130)),
    "fbblue": ((80, 120, 210), (45, 80, 160)),
    "cream": ((255, 246, 222), (240, 222, 186)),
    "gold": ((255, 214, 70), (230, 150, 20)),
    "yellow": ((255, 236, 110), (250, 196, 40)),
    "pink": ((255, 200, 215), (245, 150, 175)),
    "dark": ((90, 90, 110), (50, 50, 66)),
    "cyan": ((120, 230, 250), (40, 170, 220)),
}
OUTLINE = (40, 36, 56, 255)
WHITE = (255, 255, 255, 255)


def rgba(c, a=255):
    return tuple(c[:3]) + (a,)


def darker(c, f=0.7):
    return tuple(int(v * f) for v in c[:3]) + ((c[3],) if len(c) > 3 else (255,))


def lighter(c, f=0.4):
    return tuple(int(v + (255 - v) * f) for v in c[:3]) + ((c[3],) if len(c) > 3 else (255,))


class Canvas:
    """A frame being drawn: coordinates are frame pixels; the canvas is SUPERSAMPLE times larger."""

    def __init__(self, w, h, ss=SUPERSAMPLE):
        self.w, self.h, self.ss = w, h, ss
        self.img = Image.new("RGBA", (w * ss, h * ss), (0, 0, 0, 0))
        self.draw = ImageDraw.Draw(self.img)

    def s(self, v):
        return v * self.ss

    def box(self, x0, y0, x1, y1):
        return [x0 * self.ss, y0 * self.ss, x1 * self.ss - 1, y1 * self.ss - 1]

    # ---- shapes -------------------------------------------------------------------------
    def _paint(self, fn, *colors):
        """Runs fn(draw). PIL replaces pixels rather than blending, so a see-through colour is
        drawn on its own layer and composited over what is there."""
        if all(c is None or len(c) < 4 or c[3] == 255 for c in colors):
            fn(self.draw)
            return
        layer = Image.new("RGBA", self.img.size, (0, 0, 0, 0))
        fn(ImageDraw.Draw(layer))
        self.img.alpha_composite(layer)

    def rrect(self, x0, y0, x1, y1, r, fill, outline=None, width=0):
        b = self.box(x0, y0, x1, y1)
        self._paint(lambda d: d.rounded_rectangle(b, radius=self.s(r), fill=fill, outline=outline,
                                                  width=int(self.s(width))), fill, outline)

    def ellipse(self, x0, y0, x1, y1, fill, outline=None, width=0):
        b = self.box(x0, y0, x1, y1)
        self._paint(lambda d: d.ellipse(b, fill=fill, outline=outline, width=int(self.s(width))), fill, outline)

    def circle(self, cx, cy, r, fill, outline=None, width=0):
        self.ellipse(cx - r, cy - r, cx + r, cy + r, fill, outline, width)

    def poly(self, pts, fill, outline=None, width=0):
        p = [(x * self.ss, y * self.ss) for x, y in pts]

        def fn(d):
            d.polygon(p, fill=fill)
            if outline is not None and width > 0:
                d.line(p + [p[0]], fill=outline, width=int(self.s(width)), joint="curve")
        self._paint(fn, fill, outline)

    def line(self, pts, fill, width, round_caps=True):
        p = [(x * self.ss, y * self.ss) for x, y in pts]

        def fn(d):
            d.line(p, fill=fill, width=int(self.s(width)), joint="curve")
            if round_caps:
                r = self.s(width) / 2
                for x, y in (p[0], p[-1]):
                    d.ellipse([x - r, y - r, x + r, y + r], fill=fill)
        self._paint(fn, fill)

    def arc(self, cx, cy, r, start, end, fill, width):
        b = self.box(cx - r, cy - r, cx + r, cy + r)
        self._paint(lambda d: d.arc(b, start, end, fill=fill, width=int(self.s(width))), fill)

    def text(self, cx, cy, text, font_path, size, fill, outline=None, outline_width=0):
        font = ImageFont.truetype(font_path, int(self.s(size)))
        self._paint(lambda d: d.text((cx * self.ss, cy * self.ss), text, font=font, fill=fill, anchor="mm",
                                     stroke_width=int(self.s(outline_width)), stroke_fill=outline), fill, outline)

    # ---- fills --------------------------------------------------------------------------
    def gradient_shape(self, shape_fn, top, bottom, x0=0, y0=0, x1=None, y1=None):
        """Fill the pixels that shape_fn(mask_canvas) paints white with a vertical gradient."""
        x1 = self.w if x1 is None else x1
        y1 = self.h if y1 is None else y1
        mask = Image.new("L", self.img.size, 0)
        md = ImageDraw.Draw(mask)
        shape_fn(_MaskPainter(md, self.ss))
        H = self.img.size[1]
        t = np.clip((np.arange(H) / self.ss - y0) / max(1e-6, (y1 - y0)), 0, 1)[:, None]
        a, b = np.array(top[:3], float), np.array(bottom[:3], float)
        rows = (a[None, :] * (1 - t) + b[None, :] * t).astype(np.uint8)
        col = np.repeat(rows[:, None, :], self.img.size[0], axis=1)
        layer = Image.fromarray(np.dstack([col, np.full(col.shape[:2], 255, np.uint8)]), "RGBA")
        self.img.paste(layer, (0, 0), mask)

    def paste(self, other, x, y):
        """Paste a finished (downsampled) image at frame pixel (x, y), alpha-composited."""
        big = other.resize((other.width * self.ss, other.height * self.ss), Image.LANCZOS)
        self.img.alpha_composite(big, (int(x * self.ss), int(y * self.ss)))

    def shadow(self, shape_fn, dx=0, dy=4, blur=4, alpha=90):
        mask = Image.new("L", self.img.size, 0)
        shape_fn(_MaskPainter(ImageDraw.Draw(mask), self.ss))
        mask = mask.filter(ImageFilter.GaussianBlur(self.s(blur)))
        mask = mask.point(lambda v: v * alpha // 255)
        layer = Image.new("RGBA", self.img.size, (20, 16, 40, 0))
        layer.putalpha(mask)
        shifted = Image.new("RGBA", self.img.size, (0, 0, 0, 0))
        shifted.paste(layer, (int(self.s(dx)), int(self.s(dy))))
        base = self.img
        self.img = Image.alpha_composite(shifted, base)
        self.draw = ImageDraw.Draw(self.img)

    def finish(self):
        return self.img.resize((self.w, self.h), Image.LANCZOS)


class _MaskPainter:
    """The subset of Canvas shape calls that a mask needs, painting 255."""

    def __init__(self, d, ss):
        self.d, self.ss = d, ss

    def rrect(self, x0, y0, x1, y1, r):
        self.d.rounded_rectangle([x0 * self.ss, y0 * self.ss, x1 * self.ss - 1, y1 * self.ss - 1], radius=r * self.ss, fill=255)

    def ellipse(self, x0, y0, x1, y1):
        self.d.ellipse([x0 * self.ss, y0 * self.ss, x1 * self.ss - 1, y1 * self.ss - 1], fill=255)

    def circle(self, cx, cy, r):
        self.ellipse(cx - r, cy - r, cx + r, cy + r)

    def poly(self, pts):
        self.d.polygon([(x * self.ss, y * self.ss) for x, y in pts], fill=255)


def star_points(cx, cy, r_out, r_in, n=5, rot=-90):
    pts = []
    for i in range(n * 2):
        r = r_out if i % 2 == 0 else r_in
        a = math.radians(rot + i * 180 / n)
        pts.append((cx + r * math.cos(a), cy + r * math.sin(a)))
    return pts


def heart_points(cx, cy, r, steps=64):
    pts = []
    for i in range(steps):
        t = 2 * math.pi * i / steps
        x = 16 * math.sin(t) ** 3
        y = 13 * math.cos(t) - 5 * math.cos(2 * t) - 2 * math.cos(3 * t) - math.cos(4 * t)
        pts.append((cx + x * r / 17, cy - y * r / 17 - r * 0.05))
    return pts


def radial(w, h, color, inner_alpha=255, falloff=1.0, cx=None, cy=None):
    """An RGBA image of a soft radial glow."""
    cx = w / 2 if cx is None else cx
    cy = h / 2 if cy is None else cy
    yy, xx = np.mgrid[0:h, 0:w]
    d = np.sqrt(((xx + 0.5 - cx) / (w / 2)) ** 2 + ((yy + 0.5 - cy) / (h / 2)) ** 2)
    a = np.clip(1 - d, 0, 1) ** falloff * inner_alpha
    rgb = np.zeros((h, w, 3), np.uint8)
    rgb[:] = color[:3]
    return Image.fromarray(np.dstack([rgb, a.astype(np.uint8)]), "RGBA")
