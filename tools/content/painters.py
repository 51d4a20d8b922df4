"""Painters of the big procedural pictures a recipe names with "paint": the world map's island, a battle
landscape's sky, a ground strip that wraps, a cloud. Each is seeded by its recipe's item name (or its
"seed" parameter), so the same recipe gives the same pixels on every build.
"""
import json
import math
import os
import random

from PIL import Image, ImageChops, ImageDraw, ImageFilter

from common import fail, seed_of


def _noise(w, h, cell, rng):
    """Smooth value noise in 0..255 as an "L" image."""
    gw, gh = w // cell + 3, h // cell + 3
    coarse = Image.new("L", (gw, gh))
    coarse.putdata([rng.randrange(256) for _ in range(gw * gh)])
    return coarse.resize((gw * cell, gh * cell), Image.BICUBIC).crop((cell, cell, cell + w, cell + h))


def _colours(params, names, palette, source, item):
    return [palette.colour(params.get(n, n), source, item) for n in names]


def _positions(params, w, h, source, item, context):
    """World-map positions ([x, y] from the bottom left, in map points) of the table the recipe names."""
    table = params.get("positions")
    if not table:
        return []
    path = os.path.join((context or {}).get("content", "content"), "data", table)
    try:
        with open(path, encoding="utf-8") as f:
            points = json.load(f)["pos"]
    except (OSError, ValueError, KeyError) as error:
        fail(source, item, f"positions table '{table}' cannot be read ({error})")
    return [(float(x), float(h - y)) for x, y in points]


def worldmap(params, w, h, palette, source, item, context):
    """An island in the sea: noise shapes the coast, every map position stands on land joined to the next one
    by a dirt path, with forests and mountains between."""
    rng = random.Random(seed_of(params.get("seed", item)))
    sea, shallow, land, forest, rock, path = _colours(
        params, ("sea", "shallow", "land", "forest", "rock", "path"), palette, source, item)
    points = _positions(params, w, h, source, item, context)
    scale = 4
    sw, sh = w // scale + 1, h // scale + 1
    # Land where noise and a falloff from the centre agree, plus a wide band around the roads.
    shape = _noise(sw, sh, 48, rng)
    # Pillow's radial gradient is black at the centre: inverted and stretched over the map, an ellipse.
    falloff = ImageChops.invert(Image.radial_gradient("L")).resize((sw, sh), Image.BICUBIC)
    land_mask = ImageChops.multiply(shape, falloff).point(lambda v: 255 if v > 70 else 0)
    d = ImageDraw.Draw(land_mask)
    scaled = [(x / scale, y / scale) for x, y in points]
    if len(scaled) > 1:
        d.line(scaled, fill=255, width=48)
    for x, y in scaled:
        d.ellipse([x - 30, y - 30, x + 30, y + 30], fill=255)
    land_mask = land_mask.filter(ImageFilter.GaussianBlur(4)).point(lambda v: 255 if v > 127 else 0)
    coast = land_mask.filter(ImageFilter.MaxFilter(9))
    picture = Image.new("RGB", (sw, sh), sea[:3])
    picture.paste(shallow[:3], (0, 0), coast)
    picture.paste(land[:3], (0, 0), land_mask)
    trees = ImageChops.multiply(_noise(sw, sh, 20, rng).point(lambda v: 255 if v > 165 else 0), land_mask)
    roads = Image.new("L", (sw, sh), 0)
    if len(scaled) > 1:
        ImageDraw.Draw(roads).line(scaled, fill=255, width=14)
    trees = ImageChops.subtract(trees, roads)
    picture.paste(forest[:3], (0, 0), trees)
    d = ImageDraw.Draw(picture)
    for _ in range(140):
        x, y = rng.randrange(sw), rng.randrange(sh)
        if land_mask.getpixel((x, y)) and not roads.getpixel((x, y)) and not trees.getpixel((x, y)):
            s = rng.randrange(6, 12)
            d.polygon([(x, y - s), (x + s, y + s * 0.6), (x - s, y + s * 0.6)], fill=rock[:3], outline=(60, 50, 40))
    picture = picture.resize((w, h), Image.BICUBIC)
    # The paths at full size, crisp, under where the map points go.
    d = ImageDraw.Draw(picture)
    if len(points) > 1:
        d.line(points, fill=path[:3], width=18, joint="curve")
    # Branch roads between the rows of the chain ("branches": [[a, b], ...] by position id).
    for a, b in params.get("branches", []):
        if 0 <= a < len(points) and 0 <= b < len(points):
            d.line([points[a], points[b]], fill=path[:3], width=18)
    for x, y in points:
        d.ellipse([x - 16, y - 16, x + 16, y + 16], fill=path[:3])
    return picture.convert("RGBA")


def sky(params, w, h, palette, source, item, context):
    """A sky from top to horizon with a sun and a far range of hills."""
    rng = random.Random(seed_of(params.get("seed", item)))
    top, bottom, sun, hills = _colours(params, ("top", "bottom", "sun", "hills"), palette, source, item)
    picture = Image.new("RGBA", (w, h))
    d = ImageDraw.Draw(picture)
    for y in range(h):
        t = y / max(1, h - 1)
        d.line([(0, y), (w, y)], fill=tuple(int(top[i] + (bottom[i] - top[i]) * t) for i in range(3)) + (255,))
    r = h // 10
    sx, sy = int(w * 0.75), int(h * 0.25)
    d.ellipse([sx - r, sy - r, sx + r, sy + r], fill=sun)
    base = int(h * 0.72)
    crest = [(0, h)]
    for x in range(0, w + 16, 16):
        crest.append((x, base - int(40 * math.sin(x / w * 2 * math.pi * 2) + rng.randrange(-8, 8))))
    crest.append((w, h))
    d.polygon(crest, fill=hills)
    return picture


def ground(params, w, h, palette, source, item, context):
    """A strip of ground whose top edge is a bumpy line of grass; it repeats seamlessly side to side."""
    rng = random.Random(seed_of(params.get("seed", item)))
    soil, grass, stone = _colours(params, ("soil", "grass", "stone"), palette, source, item)
    picture = Image.new("RGBA", (w, h), (0, 0, 0, 0))
    d = ImageDraw.Draw(picture)
    waves = [(rng.randrange(1, 4), rng.uniform(0, 2 * math.pi), rng.uniform(3, 8)) for _ in range(3)]

    def edge(x):
        # Whole periods across the width, so the right edge meets the left one.
        return h * 0.25 + sum(a * math.sin(2 * math.pi * k * x / w + p) for k, p, a in waves)

    outline = [(0, h)] + [(x, edge(x)) for x in range(0, w + 1, 4)] + [(w, h)]
    d.polygon(outline, fill=soil)
    d.line([(x, edge(x)) for x in range(0, w + 1, 4)], fill=grass, width=max(4, h // 10))
    for _ in range(w // 40):
        x, y = rng.randrange(8, w - 8), rng.randrange(int(h * 0.5), h - 6)
        s = rng.randrange(3, 7)
        d.ellipse([x - s, y - s * 0.6, x + s, y + s * 0.6], fill=stone)
    return picture


def cloud(params, w, h, palette, source, item, context):
    """A soft cloud of overlapping puffs."""
    rng = random.Random(seed_of(params.get("seed", item)))
    (colour,) = _colours(params, ("colour",), palette, source, item)
    mask = Image.new("L", (w, h), 0)
    d = ImageDraw.Draw(mask)
    for _ in range(9):
        r = rng.uniform(0.16, 0.3) * h
        x = rng.uniform(r, w - r)
        y = rng.uniform(h * 0.35, h * 0.65)
        d.ellipse([x - r * w / h * 0.7, y - r, x + r * w / h * 0.7, y + r], fill=255)
    mask = mask.filter(ImageFilter.GaussianBlur(max(1, h // 24)))
    picture = Image.new("RGBA", (w, h), colour)
    picture.putalpha(ImageChops.multiply(mask, Image.new("L", (w, h), colour[3])))
    return picture


PAINTERS = {"worldmap": worldmap, "sky": sky, "ground": ground, "cloud": cloud}


def paint(name, params, w, h, palette, source, item, context):
    if name not in PAINTERS:
        fail(source, item, f"painter '{name}' is not one of {', '.join(sorted(PAINTERS))}")
    if not isinstance(params, dict):
        fail(source, item, "\"params\" of a painter is an object")
    return PAINTERS[name](params, w, h, palette, source, item, context)
