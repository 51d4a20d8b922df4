"""The art step: renders sheet frames, plain images and char maps from their recipes, packs each sheet,
writes its property list (format 2) and the frame index, and a contact sheet per sheet for review.

Sheets:  content/art/sheets/<bundle path without .plist>.json
         {"texture": "png" | "ccz", "frames": {name: recipe},
          "series": [{"names": "x_{0..4}.png", "recipe": recipe with "{n}" (or "{n0}", "{n1}", ...)}],
          "tables": [{"table": "json/t.json", "frame": field, "recipe": recipe with "{field}"s}],
          "lists": {name: [values]} for "{x|list:name}"}
Images:  content/art/images/<bundle path>.json  a recipe, or {"charmap": {...}}, or a recipe with
         "tiles": {"grid": [columns, rows], "names": "a/b_{0..8}.jpg"}: one picture cut into files, row by
         row from the top left.
Rendering is cached by the recipe, the palette, the tables read and the tools themselves.
"""
import io
import os
import plistlib

from PIL import Image, ImageDraw

import draw
from common import ContentError, digest, expand_names, fail, load_json, range_variables, substitute

PADDING = 2
MAX_SIDE = 2048
WIDTHS = (64, 128, 256, 512, 1024, 2048)
SHEET_KEYS = {"texture", "frames", "series", "tables", "lists", "comment"}


def png_bytes(image):
    # Pillow writes no time or text chunks unless asked: the bytes depend on the pixels alone.
    out = io.BytesIO()
    image.save(out, format="PNG", optimize=False, compress_level=6)
    return out.getvalue()


def jpeg_bytes(image):
    out = io.BytesIO()
    image.convert("RGB").save(out, format="JPEG", quality=88, optimize=False, progressive=False)
    return out.getvalue()


def _records(table):
    """The records of a table in file order: the members of an object, or the elements of an array."""
    if isinstance(table, dict):
        return list(table.values())
    if isinstance(table, list):
        return table
    return []


def sheet_frames(spec, source, content_dir):
    """{frame name: recipe} of a sheet description, series and table rows expanded, with the bytes of the
    tables read (part of the cache key). A name given twice in one sheet is a defect."""
    unknown = set(spec) - SHEET_KEYS
    if unknown:
        fail(source, "sheet", f"unknown keys {sorted(unknown)}")
    lists = spec.get("lists", {})
    frames, tables_read = {}, []

    def add(name, recipe, where):
        if name in frames:
            fail(source, f"frame '{name}'", f"defined twice in this sheet ({where})")
        frames[name] = recipe

    for name, recipe in spec.get("frames", {}).items():
        add(name, recipe, "frames")
    for index, series in enumerate(spec.get("series", [])):
        where = f"series {index}"
        if not isinstance(series, dict) or "names" not in series or "recipe" not in series:
            fail(source, where, "needs \"names\" and \"recipe\"")
        for name, numbers in expand_names(series["names"]):
            variables = range_variables(numbers)
            add(name, substitute(series["recipe"], variables, lists, source, f"frame '{name}'"), where)
    for index, rows in enumerate(spec.get("tables", [])):
        where = f"tables {index}"
        if not isinstance(rows, dict) or not all(k in rows for k in ("table", "frame", "recipe")):
            fail(source, where, "needs \"table\", \"frame\" and \"recipe\"")
        path = os.path.join(content_dir, "data", rows["table"])
        with open(path, "rb") as f:
            tables_read.append(f.read())
        for number, record in enumerate(_records(load_json(path))):
            name = record.get(rows["frame"]) if isinstance(record, dict) else None
            if not isinstance(name, str) or not name:
                fail(source, where, f"record {number} of {rows['table']} has no \"{rows['frame']}\"")
            variables = {k: v for k, v in record.items() if isinstance(v, (str, int, float))}
            variables["index"] = number
            add(name, substitute(rows["recipe"], variables, lists, source, f"frame '{name}'"), where)
    if not frames:
        fail(source, "frames", "a sheet needs at least one frame")
    return frames, tables_read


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


def checkerboard(w, h):
    board = Image.new("RGBA", (w, h), (255, 255, 255, 255))
    d = ImageDraw.Draw(board)
    for y in range(0, h, 8):
        for x in range(0, w, 8):
            if (x // 8 + y // 8) % 2:
                d.rectangle([x, y, x + 7, y + 7], fill=(204, 204, 204, 255))
    return board


def contact_sheet(texture, places, images):
    """The texture over a checkerboard with every frame's rectangle drawn round it."""
    board = checkerboard(*texture.size)
    board.alpha_composite(texture)
    d = ImageDraw.Draw(board)
    for name, (x, y) in places.items():
        iw, ih = images[name].size
        d.rectangle([x - 1, y - 1, x + iw, y + ih], outline=(255, 0, 0, 255))
    return board


class SheetJob:
    """One sheet to make: its description read and expanded, and the key of its cached result."""

    def __init__(self, path, sheets_dir, palette_text, content_dir, salt):
        self.rel = os.path.relpath(path, sheets_dir)[:-len(".json")]
        self.source = os.path.relpath(path)
        spec = load_json(path)
        self.kind = spec.get("texture", "png")
        if self.kind not in ("png", "ccz"):
            fail(self.source, "texture", "must be \"png\" or \"ccz\"")
        self.frames, tables = sheet_frames(spec, self.source, content_dir)
        self.plist = self.rel + ".plist"
        self.key = digest(salt, palette_text, self.rel, self.kind, self.frames, *tables)


def render_sheet(job, palette):
    """{"plist": bytes, "texture": PNG bytes, "contact": PNG bytes, "sizes": {frame: [w, h]}}."""
    images = {name: draw.render(recipe, palette, job.source, f"frame '{name}'")
              for name, recipe in job.frames.items()}
    width, height, places = pack(images, job.source)
    texture = Image.new("RGBA", (width, height), (0, 0, 0, 0))
    for name, (x, y) in places.items():
        texture.alpha_composite(images[name], (x, y))
    stem = os.path.basename(job.rel)
    texture_name = stem + (".pvr.ccz" if job.kind == "ccz" else ".png")
    return {"plist": sheet_plist(places, images, width, height, texture_name), "texture": png_bytes(texture),
            "contact": png_bytes(contact_sheet(texture, places, images)),
            "sizes": {n: list(im.size) for n, im in images.items()}}


class ImageJob:
    """One plain image, char map or tiled picture, with the key of its cached result."""

    def __init__(self, path, images_dir, palette_text, content_dir, salt):
        self.rel = os.path.relpath(path, images_dir)[:-len(".json")]
        self.source = os.path.relpath(path)
        self.spec = load_json(path)
        self.content_dir = content_dir
        tiles = self.spec.get("tiles")
        if tiles is not None:
            names = [n for n, _ in expand_names(tiles.get("names", ""))] if isinstance(tiles, dict) else []
            grid = tiles.get("grid") if isinstance(tiles, dict) else None
            if (not isinstance(grid, list) or len(grid) != 2 or not all(isinstance(v, int) and v > 0 for v in grid)
                    or len(names) != grid[0] * grid[1]):
                fail(self.source, "tiles", "needs \"grid\": [columns, rows] and as many \"names\"")
            self.outputs = names
        else:
            self.outputs = [self.rel]
        for rel in self.outputs:
            if not rel.endswith((".png", ".jpg")):
                fail(self.source, rel, "a plain image is named .png or .jpg")
        extra = []
        positions = self.spec.get("params", {}).get("positions") if isinstance(self.spec.get("params"), dict) else None
        if positions:
            with open(os.path.join(content_dir, "data", positions), "rb") as f:
                extra.append(f.read())
        self.key = digest(salt, palette_text, self.rel, self.spec, *extra)


def render_image(job, palette):
    """{bundle path: file bytes} of one image job."""
    spec = job.spec
    if "charmap" in spec:
        image = draw.render_charmap(spec["charmap"], palette, job.source, job.rel)
    else:
        recipe = {k: v for k, v in spec.items() if k != "tiles"}
        image = draw.render(recipe, palette, job.source, job.rel, {"content": job.content_dir})
    if "tiles" not in spec:
        return {job.rel: jpeg_bytes(image) if job.rel.endswith(".jpg") else png_bytes(image)}
    columns, rows = spec["tiles"]["grid"]
    w, h = image.size
    out = {}
    for k, rel in enumerate(job.outputs):
        col, row = k % columns, k // columns
        box = (round(col * w / columns), round(row * h / rows), round((col + 1) * w / columns),
               round((row + 1) * h / rows))
        piece = image.crop(box)
        out[rel] = jpeg_bytes(piece) if rel.endswith(".jpg") else png_bytes(piece)
    return out


def frame_index(sheets):
    """{frame: {"sheet", "size"}} of [(plist, {frame: size})]; a name defined twice anywhere is a defect:
    the cache would keep whichever sheet loaded first."""
    index, owner = {}, {}
    for plist, frames in sheets:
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
