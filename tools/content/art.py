"""The art step: renders sheet frames, plain images and char maps from their recipes, packs each sheet,
writes its property list (format 2) and the frame index, and a contact sheet per sheet for review.

Sheets:  content/art/sheets/<bundle path without .plist>.json  {"texture": "png" | "ccz", "frames": {name: recipe}}
Images:  content/art/images/<bundle path>.json                 a recipe, or {"charmap": {...}}
"""
import io
import os
import plistlib

from PIL import Image, ImageDraw

import draw
from common import ContentError, fail, load_json, write_if_changed

PADDING = 2
MAX_SIDE = 2048
WIDTHS = (64, 128, 256, 512, 1024, 2048)


def png_bytes(image):
    # Pillow writes no time or text chunks unless asked: the bytes depend on the pixels alone.
    out = io.BytesIO()
    image.save(out, format="PNG", optimize=False, compress_level=9)
    return out.getvalue()


def jpeg_bytes(image):
    out = io.BytesIO()
    image.convert("RGB").save(out, format="JPEG", quality=90, optimize=False, progressive=False)
    return out.getvalue()


def pack(images, source):
    """Shelf packing, tallest first then by name: the same frames give the same places on every build.
    Untrimmed and unrotated. Returns (width, height, {name: (x, y)})."""
    order = sorted(images, key=lambda n: (-images[n].height, n))
    for width in WIDTHS:
        if any(images[n].width + 2 * PADDING > width for n in order):
            continue
        places, x, y, shelf = {}, PADDING, PADDING, 0
        for name in order:
            im = images[name]
            if x + im.width + PADDING > width:
                x, y, shelf = PADDING, y + shelf + PADDING, 0
            places[name] = (x, y)
            x += im.width + PADDING
            shelf = max(shelf, im.height)
        height = y + shelf + PADDING
        # Prefer a roughly square texture; the widest allowed takes what is left.
        if height <= MAX_SIDE and (height <= width or width == WIDTHS[-1]):
            return width, height, places
    fail(source, "sheet", f"frames do not fit one {MAX_SIDE} x {MAX_SIDE} texture")


def sheet_plist(places, images, width, height, texture_name):
    frames = {}
    for name, (x, y) in places.items():
        w, h = images[name].size
        frames[name] = {
            "frame": f"{{{{{x},{y}}},{{{w},{h}}}}}",
            "offset": "{0,0}",
            "rotated": False,
            "sourceColorRect": f"{{{{0,0}},{{{w},{h}}}}}",
            "sourceSize": f"{{{w},{h}}}",
        }
    data = {"frames": frames,
            "metadata": {"format": 2, "size": f"{{{width},{height}}}", "textureFileName": texture_name}}
    return plistlib.dumps(data, fmt=plistlib.FMT_XML, sort_keys=True)


def contact_sheet(texture, places, images):
    """The texture over a checkerboard with every frame's rectangle drawn round it."""
    w, h = texture.size
    board = Image.new("RGBA", (w, h), (255, 255, 255, 255))
    d = ImageDraw.Draw(board)
    for y in range(0, h, 8):
        for x in range(0, w, 8):
            if (x // 8 + y // 8) % 2:
                d.rectangle([x, y, x + 7, y + 7], fill=(204, 204, 204, 255))
    board.alpha_composite(texture)
    d = ImageDraw.Draw(board)
    for name, (x, y) in places.items():
        iw, ih = images[name].size
        d.rectangle([x - 1, y - 1, x + iw, y + ih], outline=(255, 0, 0, 255))
    return board


def build_sheet(path, sheets_dir, palette, res_dir, textures_dir, contact_dir):
    """One sheet. Returns (bundle plist path, {frame: (w, h)}, texture kind, texture png path)."""
    rel = os.path.relpath(path, sheets_dir)[:-len(".json")]
    source = os.path.relpath(path)
    spec = load_json(path)
    kind = spec.get("texture", "png")
    if kind not in ("png", "ccz"):
        fail(source, "texture", "must be \"png\" or \"ccz\"")
    frames = spec.get("frames")
    if not isinstance(frames, dict) or not frames:
        fail(source, "frames", "a sheet needs at least one frame")
    images = {name: draw.render(recipe, palette, source, f"frame '{name}'") for name, recipe in frames.items()}
    width, height, places = pack(images, source)
    texture = Image.new("RGBA", (width, height), (0, 0, 0, 0))
    for name, (x, y) in places.items():
        texture.alpha_composite(images[name], (x, y))
    stem = os.path.basename(rel)
    texture_name = stem + (".pvr.ccz" if kind == "ccz" else ".png")
    plist_rel = rel + ".plist"
    write_if_changed(os.path.join(res_dir, plist_rel), sheet_plist(places, images, width, height, texture_name))
    if kind == "png":
        texture_png = os.path.join(res_dir, rel + ".png")
    else:
        # The archive step turns this into "<stem>.pvr.ccz" beside the plist.
        texture_png = os.path.join(textures_dir, rel + ".png")
    write_if_changed(texture_png, png_bytes(texture))
    write_if_changed(os.path.join(contact_dir, rel + ".png"), png_bytes(contact_sheet(texture, places, images)))
    return plist_rel, {n: im.size for n, im in images.items()}, kind, texture_png


def build_image(path, images_dir, palette, res_dir):
    rel = os.path.relpath(path, images_dir)[:-len(".json")]
    source = os.path.relpath(path)
    spec = load_json(path)
    if "charmap" in spec:
        image = draw.render_charmap(spec["charmap"], palette, source, rel)
    else:
        image = draw.render(spec, palette, source, rel)
    if rel.endswith(".jpg"):
        data = jpeg_bytes(image)
    elif rel.endswith(".png"):
        data = png_bytes(image)
    else:
        fail(source, rel, "a plain image is named .png or .jpg")
    write_if_changed(os.path.join(res_dir, rel), data)
    return rel


def frame_index(sheet_results):
    """{frame: {"sheet", "size"}}; a name defined twice anywhere is a defect: the cache would keep
    whichever sheet loaded first."""
    index, owner = {}, {}
    for plist, frames, _, _ in sheet_results:
        for name, (w, h) in frames.items():
            if name in owner:
                raise ContentError(f"frame '{name}' is defined in both {owner[name]} and {plist}")
            owner[name] = plist
            index[name] = {"sheet": plist, "size": [w, h]}
    return dict(sorted(index.items()))


def walk(folder):
    found = []
    for root, dirs, files in os.walk(folder):
        dirs.sort()
        found += [os.path.join(root, f) for f in sorted(files) if f.endswith(".json")]
    return sorted(found)
