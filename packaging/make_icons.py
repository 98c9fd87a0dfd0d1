"""Draws the application icon in the usual hicolor sizes from the game's own art: the letter tile
of the game's initial, drawn by the content generator exactly as it is drawn for a round.

  make_icons.py --manifest resources.json --fonts <built resources> --out <dir> --name <icon name>

writes <dir>/<N>x<N>/apps/<icon name>.png for every size.
"""
import argparse
import os
import sys

SIZES = (16, 24, 32, 48, 64, 128, 256, 512)
TILE = "tile_h.png"


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--manifest", required=True)
    ap.add_argument("--contentgen", required=True, help="folder of the content generator")
    ap.add_argument("--fonts", required=True, help="folder holding the generated fonts")
    ap.add_argument("--out", required=True)
    ap.add_argument("--name", required=True)
    args = ap.parse_args()

    sys.path.insert(0, args.contentgen)
    import json

    from PIL import Image

    import frames
    from draw import Canvas

    manifest = json.load(open(args.manifest))
    fonts = {name: os.path.join(args.fonts, name) for name in manifest["fonts"]}
    for name, path in fonts.items():
        if not os.path.exists(path):
            sys.exit("make_icons: %s is missing; the game's content must be generated first" % path)
    spec = next(sheet["frames"][TILE] for sheet in manifest["sheets"].values() if TILE in sheet["frames"])
    w, h = spec["size"]
    # The tile's own drawing on a canvas fine enough that even the largest icon is a downscale.
    canvas = Canvas(w, h, ss=(SIZES[-1] * 2) // min(w, h) + 1)
    frames.KINDS[spec["look"]["kind"]](canvas, spec["look"], fonts)
    tile = canvas.img

    # The tile is taller than wide: centred on a square so that launchers do not stretch it.
    side = max(tile.size)
    big = Image.new("RGBA", (side, side), (0, 0, 0, 0))
    big.paste(tile, ((side - tile.width) // 2, (side - tile.height) // 2), tile)
    for size in SIZES:
        folder = os.path.join(args.out, "%dx%d" % (size, size), "apps")
        os.makedirs(folder, exist_ok=True)
        big.resize((size, size), Image.LANCZOS).save(os.path.join(folder, args.name + ".png"))


if __name__ == "__main__":
    main()
