"""Renders one picture recipe with Pillow: a shape in a palette colour, an outline, an optional label.

A recipe: {"size": [w, h], "shape": "rect" | "round" | "circle" | "triangle" | "diamond" | "hexagon" |
"star" | "panel", "fill": colour, "outline": colour, "border": px, "label": text, "labelColour": colour,
"layers": [recipe, ...] drawn on top with their own "at": [x, y]}. Text is DejaVu Sans Bold.
"""
import math

from PIL import Image, ImageDraw, ImageFont

from common import fail

FONT_PATH = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf"
SHAPES = ("rect", "round", "circle", "triangle", "diamond", "hexagon", "star", "panel")
KEYS = {"size", "shape", "fill", "outline", "border", "label", "labelColour", "layers", "at", "labelSize"}

_fonts = {}


def font(size):
    if size not in _fonts:
        _fonts[size] = ImageFont.truetype(FONT_PATH, size)
    return _fonts[size]


def _polygon(shape, w, h):
    cx, cy = w / 2, h / 2
    if shape == "triangle":
        return [(cx, 0), (w - 1, h - 1), (0, h - 1)]
    if shape == "diamond":
        return [(cx, 0), (w - 1, cy), (cx, h - 1), (0, cy)]
    if shape == "hexagon":
        return [(cx + (w / 2 - 1) * math.cos(math.radians(60 * k + 30)),
                 cy + (h / 2 - 1) * math.sin(math.radians(60 * k + 30))) for k in range(6)]
    # five-pointed star
    points = []
    for k in range(10):
        r = (1.0 if k % 2 == 0 else 0.45)
        a = math.radians(-90 + 36 * k)
        points.append((cx + r * (w / 2 - 1) * math.cos(a), cy + r * (h / 2 - 1) * math.sin(a)))
    return points


def size_of(recipe, source, item):
    size = recipe.get("size")
    if (not isinstance(size, list) or len(size) != 2 or not all(isinstance(v, int) and 0 < v <= 2048 for v in size)):
        fail(source, item, "\"size\" must be [w, h] in pixels, 1 to 2048")
    return size


def render(recipe, palette, source, item):
    """The recipe as an RGBA image."""
    unknown = set(recipe) - KEYS
    if unknown:
        fail(source, item, f"unknown recipe keys {sorted(unknown)}")
    w, h = size_of(recipe, source, item)
    image = Image.new("RGBA", (w, h), (0, 0, 0, 0))
    draw_into(image, recipe, palette, source, item, 0, 0)
    return image


def draw_into(image, recipe, palette, source, item, ox, oy):
    w, h = size_of(recipe, source, item)
    shape = recipe.get("shape", "rect")
    if shape not in SHAPES:
        fail(source, item, f"shape '{shape}' is not one of {', '.join(SHAPES)}")
    fill = palette.colour(recipe.get("fill", [255, 255, 255]), source, item)
    outline = palette.colour(recipe["outline"], source, item) if "outline" in recipe else None
    border = int(recipe.get("border", 2 if outline else 0))
    layer = Image.new("RGBA", (w, h), (0, 0, 0, 0))
    d = ImageDraw.Draw(layer)
    box = [0, 0, w - 1, h - 1]
    if shape == "rect":
        d.rectangle(box, fill=fill, outline=outline, width=border)
    elif shape in ("round", "panel"):
        # Panels keep their corners inside the 16-px borders a nine-slice cut leaves alone.
        radius = min(12 if shape == "panel" else max(2, min(w, h) // 4), min(w, h) // 2)
        d.rounded_rectangle(box, radius=radius, fill=fill, outline=outline, width=border)
    elif shape == "circle":
        d.ellipse(box, fill=fill, outline=outline, width=border)
    else:
        d.polygon(_polygon(shape, w, h), fill=fill, outline=outline, width=max(border, 1) if outline else 0)
    label = recipe.get("label")
    if label:
        colour = palette.colour(recipe.get("labelColour", [255, 255, 255]), source, item)
        size = int(recipe.get("labelSize", max(8, min(h * 3 // 5, w * 2 // max(1, len(label))))))
        d.text((w / 2, h / 2), str(label), font=font(size), fill=colour, anchor="mm")
    image.alpha_composite(layer, (ox, oy))
    for index, sub in enumerate(recipe.get("layers", [])):
        at = sub.get("at", [0, 0])
        draw_into(image, sub, palette, source, f"{item} layer {index}", ox + int(at[0]), oy + int(at[1]))


CHARMAP_GLYPHS = {"plus": "+", "minus": "-", "times": "x", "colon": ":", "slash": "/", "dot": ".", "blank": ""}


def render_charmap(spec, palette, source, item):
    """One row of 12 cells in the order . / 0 1 2 3 4 5 6 7 8 9; '.' and '/' show the glyphs asked for."""
    cell = spec.get("cell")
    if not isinstance(cell, list) or len(cell) != 2 or not all(isinstance(v, int) and v > 0 for v in cell):
        fail(source, item, "a char map needs \"cell\": [w, h]")
    cw, ch = cell
    dot = spec.get("dot", "dot")
    slash = spec.get("slash", "slash")
    for name in (dot, slash):
        if name not in CHARMAP_GLYPHS:
            fail(source, item, f"char-map glyph '{name}' is not one of {', '.join(CHARMAP_GLYPHS)}")
    glyphs = [CHARMAP_GLYPHS[dot], CHARMAP_GLYPHS[slash]] + [str(d) for d in range(10)]
    fill = palette.colour(spec.get("fill", [255, 255, 255]), source, item)
    outline = palette.colour(spec.get("outline", [0, 0, 0]), source, item)
    image = Image.new("RGBA", (12 * cw, ch), (0, 0, 0, 0))
    d = ImageDraw.Draw(image)
    size = max(6, int(ch * 0.8))
    stroke = 1 if ch < 30 else 2
    for i, glyph in enumerate(glyphs):
        if glyph:
            d.text((i * cw + cw / 2, ch / 2), glyph, font=font(size), fill=fill, anchor="mm",
                   stroke_width=stroke, stroke_fill=outline)
    return image
