"""File formats the engine reads: XML property lists, sprite sheets and keyed texture archives."""
import hashlib
import hmac
import io
import struct
import zlib
from xml.sax.saxutils import escape

MAX_TEXTURE_SIDE = 2048
PADDING = 2


# ---- property lists ------------------------------------------------------------------------

def _plist_value(v, indent, out):
    pad = "\t" * indent
    if isinstance(v, bool):
        out.append(pad + ("<true/>" if v else "<false/>"))
    elif isinstance(v, int):
        out.append(pad + "<integer>%d</integer>" % v)
    elif isinstance(v, float):
        out.append(pad + "<real>%s</real>" % repr(v))
    elif isinstance(v, str):
        out.append(pad + "<string>%s</string>" % escape(v))
    elif isinstance(v, dict):
        out.append(pad + "<dict>")
        for k in sorted(v):
            out.append(pad + "\t<key>%s</key>" % escape(k))
            _plist_value(v[k], indent + 1, out)
        out.append(pad + "</dict>")
    elif isinstance(v, (list, tuple)):
        out.append(pad + "<array>")
        for item in v:
            _plist_value(item, indent + 1, out)
        out.append(pad + "</array>")
    else:
        raise TypeError("no property-list form for %r" % (v,))


def plist_text(root):
    out = ['<?xml version="1.0" encoding="UTF-8"?>',
           '<!DOCTYPE plist PUBLIC "-//Apple//DTD PLIST 1.0//EN" "http://www.apple.com/DTDs/PropertyList-1.0.dtd">',
           '<plist version="1.0">']
    _plist_value(root, 0, out)
    out.append("</plist>")
    return "\n".join(out) + "\n"


# ---- packing -------------------------------------------------------------------------------

def _pow2(n):
    p = 1
    while p < n:
        p *= 2
    return p


def pack(sizes):
    """Shelf-pack frames {name: (w, h)}; returns ({name: (x, y)}, (W, H)) with power-of-two sides.

    Tallest first, left to right, a new shelf when a row is full. Frames keep PADDING clear pixels
    around them so that linear filtering never bleeds a neighbour in.
    """
    order = sorted(sizes, key=lambda n: (-sizes[n][1], -sizes[n][0], n))
    widest = max(w for w, _ in sizes.values()) + 2 * PADDING
    area = sum((w + 2 * PADDING) * (h + 2 * PADDING) for w, h in sizes.values())
    width = max(widest, min(MAX_TEXTURE_SIDE, _pow2(int(area ** 0.5) + 1)))
    width = _pow2(width)
    places = {}
    x = y = shelf = 0
    for name in order:
        w, h = sizes[name]
        if x + w + 2 * PADDING > width:
            x, y, shelf = 0, y + shelf, 0
        places[name] = (x + PADDING, y + PADDING)
        x += w + 2 * PADDING
        shelf = max(shelf, h + 2 * PADDING)
    height = _pow2(y + shelf)
    if width > MAX_TEXTURE_SIDE or height > MAX_TEXTURE_SIDE:
        raise ValueError("frames do not fit one %d x %d texture" % (MAX_TEXTURE_SIDE, MAX_TEXTURE_SIDE))
    return places, (width, height)


def sheet_plist(texture_name, frames, places, size, keep_whole_texture=False):
    """The sheet's property list: frame rectangles are texture pixels, origin at the top left.

    keep_whole_texture asks the engine to keep the texture whole rather than the corner the frames
    use: power-of-two sides give texture coordinates that land exactly on texels.
    """
    out = {}
    for name, (w, h) in frames.items():
        x, y = places[name]
        out[name] = {"frame": "{{%d,%d},{%d,%d}}" % (x, y, w, h), "offset": "{0,0}", "rotated": False,
                     "sourceSize": "{%d,%d}" % (w, h)}
    metadata = {"textureFileName": texture_name, "size": "{%d,%d}" % size, "format": 2}
    if keep_whole_texture:
        metadata["keepWholeTexture"] = True
    return plist_text({"frames": out, "metadata": metadata})


# ---- texture archives ----------------------------------------------------------------------

ARCHIVE_MAGIC = b"HFTA"
ARCHIVE_VERSION = 1
ARCHIVE_KEYED = 1
ARCHIVE_PAYLOAD_PNG = 1


def png_bytes(image):
    buf = io.BytesIO()
    image.save(buf, "PNG", optimize=False, compress_level=6)
    return buf.getvalue()


def texture_archive(image, key):
    """Our ".pvr.ccz" container: header, deflated PNG, and an HMAC-SHA-256 tag when keyed."""
    payload = png_bytes(image)
    deflated = zlib.compress(payload, 9)
    head = ARCHIVE_MAGIC + struct.pack(">BBBBIIII", ARCHIVE_VERSION, ARCHIVE_KEYED if key else 0, ARCHIVE_PAYLOAD_PNG, 0,
                                       image.width, image.height, len(payload), len(deflated))
    body = head + deflated
    if key:
        body += hmac.new(key, body, hashlib.sha256).digest()
    return body
