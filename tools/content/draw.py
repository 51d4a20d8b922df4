"""Renders one picture recipe with Pillow: a shape in a palette colour or a gradient, an outline, an optional
label, layers on top; or a named painter for the big procedural pictures (painters.py).

A recipe: {"size": [w, h], "shape": one of SHAPES, "fill": colour, "gradient": {...}, "outline": colour,
"border": px, "label": text, "labelColour": colour, "labelSize": px, "labelAt": [fx, fy] (fractions of the
size, default the centre), "labelMirrored": true (the text drawn mirrored, for a picture the game always shows
flipped, so that it reads there), "opacity": 0..255, "rotate": degrees, "layers": [recipe, ...] drawn on top with
their own "at": [x, y], "comment": text}. Or {"size": [w, h], "paint": painter, "params": {...}}.
A gradient: {"kind": "linear" | "radial" | "angular" | "noise", "from": colour, "to": colour, "angle": degrees
(linear), "seed": text and "cell": px (noise)}. Text is DejaVu Sans Bold.
"""
import math
import random

from PIL import Image, ImageChops, ImageDraw, ImageFilter, ImageFont

from common import fail, seed_of

FONT_PATH = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf"
SHAPES = ("rect", "round", "circle", "triangle", "diamond", "hexagon", "star", "panel", "ring", "flame",
          "bolt", "crystal", "drop", "heart", "shield", "cross", "plus", "arrow", "chevron", "crown", "moon",
          "cloud", "sword", "burst", "hole", "none")
KEYS = {"size", "shape", "fill", "gradient", "outline", "border", "label", "labelColour", "labelSize",
        "labelAt", "labelMirrored", "opacity", "rotate", "layers", "at", "comment", "paint", "params"}
GRADIENTS = ("linear", "radial", "angular", "noise")

_fonts = {}


def font(size):
    if size not in _fonts:
        _fonts[size] = ImageFont.truetype(FONT_PATH, size)
    return _fonts[size]


def _star(cx, cy, rx, ry, points, inner):
    out = []
    for k in range(2 * points):
        r = 1.0 if k % 2 == 0 else inner
        a = math.radians(-90 + 180 / points * k)
        out.append((cx + r * rx * math.cos(a), cy + r * ry * math.sin(a)))
    return out


def _polygon(shape, w, h):
    """The outline of a polygonal shape in a w x h box, or None for shapes drawn otherwise."""
    cx, cy, rx, ry = (w - 1) / 2, (h - 1) / 2, (w - 1) / 2, (h - 1) / 2

    def at(fx, fy):
        return (fx * (w - 1), fy * (h - 1))

    if shape == "triangle":
        return [at(0.5, 0), at(1, 1), at(0, 1)]
    if shape == "diamond":
        return [at(0.5, 0), at(1, 0.5), at(0.5, 1), at(0, 0.5)]
    if shape == "hexagon":
        return [(cx + rx * math.cos(math.radians(60 * k + 30)), cy + ry * math.sin(math.radians(60 * k + 30)))
                for k in range(6)]
    if shape == "star":
        return _star(cx, cy, rx, ry, 5, 0.45)
    if shape == "burst":
        return _star(cx, cy, rx, ry, 8, 0.6)
    if shape == "flame":
        return [at(0.5, 0), at(0.68, 0.28), at(0.62, 0.4), at(0.85, 0.35), at(0.95, 0.65), at(0.8, 0.92),
                at(0.5, 1), at(0.2, 0.92), at(0.05, 0.65), at(0.2, 0.4), at(0.35, 0.5), at(0.3, 0.22)]
    if shape == "bolt":
        return [at(0.6, 0), at(0.15, 0.58), at(0.45, 0.58), at(0.35, 1), at(0.85, 0.4), at(0.55, 0.4),
                at(0.75, 0)]
    if shape == "crystal":
        return [at(0.5, 0), at(0.85, 0.3), at(0.7, 1), at(0.3, 1), at(0.15, 0.3)]
    if shape == "shield":
        return [at(0.05, 0), at(0.95, 0), at(0.95, 0.45), at(0.5, 1), at(0.05, 0.45)]
    if shape == "cross":
        return [at(0.2, 0), at(0.5, 0.3), at(0.8, 0), at(1, 0.2), at(0.7, 0.5), at(1, 0.8), at(0.8, 1),
                at(0.5, 0.7), at(0.2, 1), at(0, 0.8), at(0.3, 0.5), at(0, 0.2)]
    if shape == "plus":
        return [at(0.35, 0), at(0.65, 0), at(0.65, 0.35), at(1, 0.35), at(1, 0.65), at(0.65, 0.65),
                at(0.65, 1), at(0.35, 1), at(0.35, 0.65), at(0, 0.65), at(0, 0.35), at(0.35, 0.35)]
    if shape == "arrow":
        return [at(0, 0.3), at(0.55, 0.3), at(0.55, 0), at(1, 0.5), at(0.55, 1), at(0.55, 0.7), at(0, 0.7)]
    if shape == "chevron":
        return [at(0, 0), at(0.45, 0), at(1, 0.5), at(0.45, 1), at(0, 1), at(0.55, 0.5)]
    if shape == "crown":
        return [at(0, 1), at(0, 0.2), at(0.25, 0.55), at(0.5, 0), at(0.75, 0.55), at(1, 0.2), at(1, 1)]
    if shape == "sword":
        return [at(0.5, 0), at(0.62, 0.12), at(0.62, 0.68), at(0.9, 0.68), at(0.9, 0.76), at(0.58, 0.76),
                at(0.58, 1), at(0.42, 1), at(0.42, 0.76), at(0.1, 0.76), at(0.1, 0.68), at(0.38, 0.68),
                at(0.38, 0.12)]
    return None


def _mask(shape, w, h, border):
    """The shape's coverage as an "L" image (255 inside)."""
    mask = Image.new("L", (w, h), 0)
    d = ImageDraw.Draw(mask)
    box = [0, 0, w - 1, h - 1]
    if shape == "rect":
        d.rectangle(box, fill=255)
    elif shape in ("round", "panel"):
        # Panels keep their corners inside the 16-px borders a nine-slice cut leaves alone.
        radius = min(12 if shape == "panel" else max(2, min(w, h) // 4), min(w, h) // 2)
        d.rounded_rectangle(box, radius=radius, fill=255)
    elif shape == "circle":
        d.ellipse(box, fill=255)
    elif shape == "ring":
        d.ellipse(box, fill=255)
        inset = max(2, border or min(w, h) // 6)
        d.ellipse([inset, inset, w - 1 - inset, h - 1 - inset], fill=0)
    elif shape == "hole":
        # The square but a round hole: what a spotlight lays over the dimmed screen.
        d.rectangle(box, fill=255)
        d.ellipse(box, fill=0)
    elif shape == "drop":
        d.ellipse([0, (h - 1) * 0.35, w - 1, h - 1], fill=255)
        d.polygon([((w - 1) / 2, 0), (w - 1, (h - 1) * 0.62), (0, (h - 1) * 0.62)], fill=255)
    elif shape == "heart":
        d.ellipse([0, 0, (w - 1) * 0.55, (h - 1) * 0.55], fill=255)
        d.ellipse([(w - 1) * 0.45, 0, w - 1, (h - 1) * 0.55], fill=255)
        d.polygon([(0, (h - 1) * 0.33), (w - 1, (h - 1) * 0.33), ((w - 1) / 2, h - 1)], fill=255)
    elif shape == "moon":
        d.ellipse(box, fill=255)
        d.ellipse([(w - 1) * 0.3, -(h - 1) * 0.1, (w - 1) * 1.2, (h - 1) * 0.8], fill=0)
    elif shape == "cloud":
        for fx, fy, fr in ((0.3, 0.6, 0.28), (0.55, 0.45, 0.33), (0.78, 0.62, 0.22), (0.5, 0.7, 0.28)):
            d.ellipse([(fx - fr) * (w - 1), (fy - fr * w / h) * (h - 1), (fx + fr) * (w - 1),
                       (fy + fr * w / h) * (h - 1)], fill=255)
    elif shape != "none":
        d.polygon(_polygon(shape, w, h), fill=255)
    return mask


def _outline(mask, width):
    """The band of the mask within `width` px of its edge, as an "L" image."""
    if width <= 0:
        return Image.new("L", mask.size, 0)
    # Padded first: the filter repeats the edge pixels, which would leave a shape touching the border open.
    w, h = mask.size
    padded = Image.new("L", (w + 2 * width, h + 2 * width), 0)
    padded.paste(mask, (width, width))
    inner = padded.filter(ImageFilter.MinFilter(2 * width + 1)).crop((width, width, width + w, width + h))
    return ImageChops.subtract(mask, inner)


def _gradient(spec, w, h, palette, source, item):
    kind = spec.get("kind")
    if kind not in GRADIENTS:
        fail(source, item, f"gradient kind '{kind}' is not one of {', '.join(GRADIENTS)}")
    a = palette.colour(spec.get("from", [0, 0, 0]), source, item)
    b = palette.colour(spec.get("to", [255, 255, 255]), source, item)
    if kind == "noise":
        # Value noise: a coarse grid of seeded values, smoothly enlarged.
        cell = max(2, int(spec.get("cell", 32)))
        rng = random.Random(seed_of(str(spec.get("seed", item))))
        gw, gh = w // cell + 2, h // cell + 2
        coarse = Image.new("L", (gw, gh))
        coarse.putdata([rng.randrange(256) for _ in range(gw * gh)])
        t = coarse.resize((gw * cell, gh * cell), Image.BICUBIC).crop((0, 0, w, h))
    else:
        t = Image.new("L", (w, h))
        cx, cy = (w - 1) / 2, (h - 1) / 2
        if kind == "linear":
            angle = math.radians(float(spec.get("angle", 0)))
            dx, dy = math.cos(angle), math.sin(angle)
            span = abs(dx) * (w - 1) + abs(dy) * (h - 1) or 1
            lo = min(0, dx * (w - 1)) + min(0, dy * (h - 1))
            values = [int(255 * ((x * dx + y * dy) - lo) / span) for y in range(h) for x in range(w)]
        elif kind == "radial":
            r = math.hypot(cx, cy) or 1
            values = [min(255, int(255 * math.hypot(x - cx, y - cy) / r)) for y in range(h) for x in range(w)]
        else:
            # Clockwise from twelve o'clock, as a cool-down sweep runs.
            values = [int(255 * ((math.atan2(x - cx, cy - y) / (2 * math.pi)) % 1.0)) for y in range(h)
                      for x in range(w)]
        t.putdata(values)
    start = Image.new("RGBA", (w, h), a)
    end = Image.new("RGBA", (w, h), b)
    return Image.composite(end, start, t)


def size_of(recipe, source, item):
    size = recipe.get("size")
    if not isinstance(size, list) or len(size) != 2 or not all(isinstance(v, int) and 0 < v <= 4096 for v in size):
        fail(source, item, "\"size\" must be [w, h] in pixels, 1 to 4096")
    return size


def render(recipe, palette, source, item, context=None):
    """The recipe as an RGBA image. `context` carries what painters read besides the recipe (tables)."""
    if not isinstance(recipe, dict):
        fail(source, item, "a recipe is a JSON object")
    w, h = size_of(recipe, source, item)
    image = Image.new("RGBA", (w, h), (0, 0, 0, 0))
    draw_into(image, recipe, palette, source, item, 0, 0, context)
    return image


def draw_into(image, recipe, palette, source, item, ox, oy, context=None):
    unknown = set(recipe) - KEYS
    if unknown:
        fail(source, item, f"unknown recipe keys {sorted(unknown)}")
    w, h = size_of(recipe, source, item)
    if "paint" in recipe:
        import painters
        layer = painters.paint(recipe["paint"], recipe.get("params", {}), w, h, palette, source, item, context)
    else:
        layer = _shape_layer(recipe, w, h, palette, source, item)
    if "rotate" in recipe:
        layer = layer.rotate(float(recipe["rotate"]), resample=Image.BICUBIC)
    if "opacity" in recipe:
        alpha = layer.getchannel("A").point(lambda v: v * int(recipe["opacity"]) // 255)
        layer.putalpha(alpha)
    image.alpha_composite(layer, (ox, oy))
    for index, sub in enumerate(recipe.get("layers", [])):
        at = sub.get("at", [0, 0]) if isinstance(sub, dict) else [0, 0]
        sub = {k: v for k, v in sub.items() if k != "at"} if isinstance(sub, dict) else sub
        if not isinstance(sub, dict):
            fail(source, f"{item} layer {index}", "a layer is a recipe object")
        piece = Image.new("RGBA", image.size, (0, 0, 0, 0))
        draw_into(piece, sub, palette, source, f"{item} layer {index}", ox + int(at[0]), oy + int(at[1]), context)
        image.alpha_composite(piece)


def _shape_layer(recipe, w, h, palette, source, item):
    shape = recipe.get("shape", "rect")
    if shape not in SHAPES:
        fail(source, item, f"shape '{shape}' is not one of {', '.join(SHAPES)}")
    outline = palette.colour(recipe["outline"], source, item) if "outline" in recipe else None
    border = int(recipe.get("border", 2 if outline else 0))
    mask = _mask(shape, w, h, border if shape == "ring" else 0)
    if "gradient" in recipe:
        body = _gradient(recipe["gradient"], w, h, palette, source, item)
    else:
        body = Image.new("RGBA", (w, h), palette.colour(recipe.get("fill", [255, 255, 255]), source, item))
    layer = Image.new("RGBA", (w, h), (0, 0, 0, 0))
    layer.paste(body, (0, 0), ImageChops.multiply(mask, body.getchannel("A")))
    if outline and shape not in ("none",):
        layer.paste(Image.new("RGBA", (w, h), outline), (0, 0), _outline(mask, border))
    label = recipe.get("label")
    if label:
        d = ImageDraw.Draw(layer)
        colour = palette.colour(recipe.get("labelColour", [255, 255, 255]), source, item)
        text = str(label)
        size = int(recipe.get("labelSize", max(8, min(h * 3 // 5, w * 2 // max(1, len(text))))))
        fx, fy = recipe.get("labelAt", [0.5, 0.5])
        # Shrunk until it fits the picture: a label never spills over its edge.
        while size > 6:
            stroke = 0 if size < 14 else max(1, size // 14)
            left, top, right, bottom = d.textbbox((0, 0), text, font=font(size), stroke_width=stroke)
            if right - left <= w - 2 and bottom - top <= h:
                break
            size -= 1
        stroke = 0 if size < 14 else max(1, size // 14)
        dark = (0, 0, 0, 255) if sum(colour[:3]) > 300 else (255, 255, 255, 255)
        if recipe.get("labelMirrored"):
            # Drawn at the mirrored place on its own sheet, then flipped over onto the picture.
            text_layer = Image.new("RGBA", (w, h), (0, 0, 0, 0))
            ImageDraw.Draw(text_layer).text(((1 - fx) * w, fy * h), text, font=font(size), fill=colour,
                                            anchor="mm", stroke_width=stroke, stroke_fill=dark)
            layer.alpha_composite(text_layer.transpose(Image.Transpose.FLIP_LEFT_RIGHT))
        else:
            d.text((fx * w, fy * h), text, font=font(size), fill=colour, anchor="mm", stroke_width=stroke,
                   stroke_fill=dark)
    return layer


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
    stroke = 1 if ch < 30 else 2
    # The largest size whose widest glyph and its outline still fit one cell.
    size = max(6, int(ch * 0.85))
    while size > 6:
        widest = max(d.textbbox((0, 0), g, font=font(size), stroke_width=stroke)[2] for g in glyphs if g)
        if widest <= cw:
            break
        size -= 1
    for i, glyph in enumerate(glyphs):
        if glyph:
            d.text((i * cw + cw / 2, ch / 2), glyph, font=font(size), fill=fill, anchor="mm",
                   stroke_width=stroke, stroke_fill=outline)
    return image
