#!/usr/bin/python3
"""Generates the game's content into a build folder from assets/manifest/resources.json.

    contentgen.py --manifest M --config C --out DIR [--contact FILE]

Sprite sheets (property list + keyed texture archive), images, particle textures and settings,
the animation file, fonts with their licences and the sound effects and music. The output only
depends on the manifest and this folder's sources, so two runs give the same bytes.
"""
import argparse
import json
import math
import os
import shutil
import sys
import tempfile

from PIL import Image, ImageDraw

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

import formats  # noqa: E402
import frames  # noqa: E402
import scenes  # noqa: E402
import sounds  # noqa: E402
from draw import Canvas, radial, star_points  # noqa: E402

INT_PARTICLE_KEYS = {"maxParticles", "blendFuncSource", "blendFuncDestination", "emitterType"}


class FrameBook:
    """Renders frames on demand and keeps them, so one frame can be drawn into another."""

    def __init__(self, manifest, fonts):
        self.looks = {}
        for sheet in manifest["sheets"].values():
            for name, spec in sheet["frames"].items():
                self.looks[name] = spec
        self.fonts = fonts
        self.done = {}

    def get(self, name):
        if name not in self.done:
            spec = self.looks[name]
            im = frames.render(spec["look"], spec["size"], self.fonts, self.get)
            if im.size != tuple(spec["size"]):
                raise ValueError("%s drawn at %s, expected %s" % (name, im.size, spec["size"]))
            self.done[name] = im
        return self.done[name]


def particle_texture(shape, size):
    w, h = size
    c = Canvas(w, h)
    white = (255, 255, 255, 255)
    if shape in ("firefly", "bead_burn", "bead_smoke"):
        falloff = {"firefly": 2.2, "bead_burn": 1.4, "bead_smoke": 0.9}[shape]
        c.paste(radial(w, h, white, 255, falloff), 0, 0)
    elif shape == "win_firework":
        c.paste(radial(w, h, white, 200, 2.5), 0, 0)
        c.poly(star_points(w / 2, h / 2, w / 2 - 1, w * 0.07, n=4), white)
    elif shape == "bead_transform_star":
        c.poly(star_points(w / 2, h / 2 + 2, w / 2 - 3, w * 0.2), white)
    elif shape == "bead_transform_stripe":
        c.paste(radial(w, h // 4, white, 255, 1.2), 0, h * 3 / 8)
    elif shape == "burst_star_circle":
        c.circle(w / 2, h / 2, w / 2 - 3, None, outline=white, width=3)
        c.poly(star_points(w / 2, h / 2 + 1, w * 0.32, w * 0.14), white)
    elif shape == "portal_pass":
        c.circle(w / 2, h / 2, w / 2 - 6, None, outline=white, width=6)
        c.paste(radial(w, h, white, 90, 1.0), 0, 0)
    else:
        raise ValueError("no particle shape %r" % shape)
    return c.finish()


def effect_glow(size):
    w, h = size
    # Cosine falloff that reaches zero exactly at the edges, so the texture tiles under repeat wrap.
    import numpy as np
    yy, xx = np.mgrid[0:h, 0:w]
    a = (0.5 - 0.5 * np.cos(2 * math.pi * (xx + 0.5) / w)) * (0.5 - 0.5 * np.cos(2 * math.pi * (yy + 0.5) / h))
    rgba = np.zeros((h, w, 4), np.uint8)
    rgba[..., :3] = 255
    rgba[..., 3] = (a * 255).astype(np.uint8)
    return Image.fromarray(rgba, "RGBA")


def transparent(size):
    return Image.new("RGBA", tuple(size), (0, 0, 0, 0))


def write(path, data, mode="wb"):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    tmp = path + ".tmp"
    with open(tmp, mode) as f:
        f.write(data)
    os.replace(tmp, path)


def contact_sheet(book, path):
    names = sorted(book.done)
    cell = 220
    cols = 8
    rows = (len(names) + cols - 1) // cols
    sheet = Image.new("RGBA", (cols * cell, rows * (cell + 16)), (70, 70, 80, 255))
    d = ImageDraw.Draw(sheet)
    for i, name in enumerate(names):
        im = book.done[name]
        k = min(1.0, (cell - 8) / max(im.width, im.height))
        small = im.resize((max(1, int(im.width * k)), max(1, int(im.height * k))), Image.LANCZOS)
        x, y = (i % cols) * cell, (i // cols) * (cell + 16)
        sheet.alpha_composite(small, (x + (cell - small.width) // 2, y + (cell - small.height) // 2))
        d.text((x + 4, y + cell), name[:34], fill=(255, 255, 255, 255))
    sheet.convert("RGB").save(path)


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--manifest", required=True)
    ap.add_argument("--config", required=True)
    ap.add_argument("--out", required=True)
    ap.add_argument("--contact", help="also write a contact sheet of every frame here")
    ap.add_argument("--skip-sounds", action="store_true")
    args = ap.parse_args()

    manifest = json.load(open(args.manifest))
    config = json.load(open(args.config))
    key = bytes.fromhex(config["texture_archive_key_hex"])
    out = args.out
    os.makedirs(out, exist_ok=True)

    # Fonts first: the art writes its letters with them.
    fonts = {}
    for name, spec in manifest["fonts"].items():
        if not os.path.exists(spec["source"]):
            sys.exit("contentgen: %s needs %s from the Debian package %s" % (name, spec["source"], spec["package"]))
        shutil.copyfile(spec["source"], os.path.join(out, name))
        shutil.copyfile(spec["licence"], os.path.join(out, spec["licence_file"]))
        fonts[name] = os.path.join(out, name)

    book = FrameBook(manifest, fonts)
    for sheet_name, sheet in manifest["sheets"].items():
        sizes = {n: tuple(s["size"]) for n, s in sheet["frames"].items()}
        places, size = formats.pack(sizes)
        atlas = Image.new("RGBA", size, (0, 0, 0, 0))
        for name in sizes:
            atlas.paste(book.get(name), places[name])
        write(os.path.join(out, sheet["texture"]), formats.texture_archive(atlas, key))
        write(os.path.join(out, sheet_name), formats.sheet_plist(sheet["texture"], sizes, places, size,
                                                                   sheet.get("keep_whole_texture", False)).encode())

    for name, spec in manifest["images"].items():
        look = spec["look"]
        if look["kind"] == "comic":
            im = scenes.comic_page(look["page"], fonts, book.get)
            data = _encode(im, "JPEG")
        else:
            data = formats.png_bytes(transparent(spec["size"]))
        write(os.path.join(out, name), data)

    for name, spec in manifest["textures"].items():
        write(os.path.join(out, name), formats.texture_archive(effect_glow(spec["size"]), key))
    for name, spec in manifest["particle_textures"].items():
        write(os.path.join(out, name), formats.texture_archive(particle_texture(spec["look"]["shape"], spec["size"]), key))

    for name, setting in manifest["particle_settings"].items():
        values = {}
        for k, v in setting.items():
            if k in INT_PARTICLE_KEYS:
                values[k] = int(v)
            elif isinstance(v, (bool, str)):
                values[k] = v
            else:
                values[k] = float(v)
        write(os.path.join(out, name), formats.plist_text(values).encode())

    for name, spec in manifest["animations"].items():
        anims = {}
        for anim, a in spec["animations"].items():
            anims[anim] = {"frames": list(a["frames"]), "delay": float(a["delay"]), "loops": int(a["loops"])}
        write(os.path.join(out, name), formats.plist_text({"animations": anims}).encode())

    if not args.skip_sounds:
        with tempfile.TemporaryDirectory() as tmp:
            for name, spec in manifest["sounds"].items():
                sounds.write_sound(name, spec["kind"], os.path.join(out, name), tmp)

    if args.contact:
        contact_sheet(book, args.contact)


def _encode(im, fmt):
    import io
    buf = io.BytesIO()
    im.save(buf, fmt, quality=88)
    return buf.getvalue()


if __name__ == "__main__":
    main()
