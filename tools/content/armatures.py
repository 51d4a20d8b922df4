"""The armature step: rig descriptions (content/armatures/<folder>/<name>.json) to ".ExportJson" armature
data files, the sheet of their part pictures ("<folder>/<name>0", frames "<name>_<part>.png") for the art
step, and a picture of each armature's first frame for review.

A description names a template with its parameters:
- "humanoid": a character (body, head with eyes, arms, legs, the weapon bone under its own name, extra
  bones such as a shield on the left arm); movements animate every limb by their motion.
- "monster": a creature (body, eyes, mouth, feet, and "extras": bones of its own such as wings, a tail or
  a crown); movements animate the body and the extras.
- "fx": effects and icons: "bones" (default one bone "icon"), "parts" and "partSeries" (the pictures),
  and "movements": a list of {"names": pattern with ranges, "loop", "duration", "show": {bone: part},
  "motion": kind or {bone: kind}, "events": {event: frame}}; "{n0}", "{n1}" in "show" take the numbers
  of the movement's name.
Movements: {"loop": bool, "duration": frames, "motion": kind, "events": {event: frame} or [events] (the
first at the middle frame, the next one frame apart), "blend": frames}.

Every key whose reader default would change the look is written: "version" 2.0 (frames by index "fi",
no closing frame, colours read), skins' "kX"/"kY" 0 (their default is 1 radian), textures' "pX"/"pY",
movements' "lp", frames' "tweenFrame" and "dI". A rotation of r degrees clockwise is "kX" r and "kY" -r
in radians (the bone transform's convention; equal values would shear the part). Every bone a movement
leaves out is hidden while it plays, so a template gives each of its bones a track in every movement.
"""
import json
import math
import os

from common import expand_names, fail, load_json, range_variables, seed_of, substitute

DATA_VERSION = 2.0
# Colours of the templates themselves, as values: a template cannot count on a palette entry.
STEEL = [190, 200, 210]

MOTIONS = ("idle", "walk", "slash", "thrust", "cast", "spin", "throw", "smash", "guard", "jump", "hurt",
           "death", "appear", "vanish", "pulse", "burst", "float", "blink", "pop", "flash", "swing", "still",
           "fly", "rise")


def motion_of(movement, given=None):
    """The motion a movement plays: the one given, else by its name."""
    if given:
        return given
    for prefix, kind in (("stand", "idle"), ("daiji", "idle"), ("idle", "idle"), ("walk", "walk"),
                         ("attack", "slash"), ("hurt", "hurt"), ("death", "death"), ("xiaoshi", "vanish"),
                         ("bianshen", "appear"), ("win", "jump"), ("def", "guard"), ("touch", "pulse"),
                         ("miss", "vanish"), ("shihua_miss", "vanish"), ("shengcheng", "appear")):
        if movement.startswith(prefix):
            return kind
    return "pulse"


def key(f, dx=0.0, dy=0.0, rot=0.0, sx=1.0, sy=None, alpha=255, tint=None):
    return {"f": int(f), "dx": dx, "dy": dy, "rot": rot, "sx": sx, "sy": sx if sy is None else sy,
            "alpha": alpha, "tint": tint}


def keys_for(kind, role, d, s=1.0):
    """Key frames of one bone for a motion: role is "body", "head", "arm_l", "arm_r", "leg_l", "leg_r",
    "weapon", "foot_l", "foot_r", "part" (an effect or a creature's extra) or "still"."""
    h, q = d // 2, d // 4
    if role == "still" or kind == "still":
        return [key(0), key(d)]
    if kind == "idle":
        if role in ("arm_l", "arm_r"):
            sign = 1 if role == "arm_r" else -1
            return [key(0, rot=4 * sign), key(h, rot=-2 * sign), key(d, rot=4 * sign)]
        return [key(0), key(h, dy=3 * s), key(d)]
    if kind == "walk":
        if role in ("leg_l", "leg_r", "arm_l", "arm_r", "foot_l", "foot_r"):
            sign = 1 if role in ("leg_l", "arm_r", "foot_l") else -1
            swing = 25 if role.startswith(("leg", "foot")) else 20
            return [key(0, rot=swing * sign), key(h, rot=-swing * sign), key(d, rot=swing * sign)]
        return [key(0), key(q, dy=4 * s), key(h), key(h + q, dy=4 * s), key(d)]
    if kind in ("slash", "smash", "thrust", "throw"):
        if role == "arm_r":
            wind, hit = {"slash": (-70, 80), "smash": (-130, 40), "thrust": (-20, 95), "throw": (-110, 70)}[kind]
            return [key(0), key(h * 2 // 3, rot=wind), key(h, rot=hit), key(h + q, rot=hit * 0.6), key(d)]
        if role == "body":
            lunge = 10 if kind == "throw" else 28
            return [key(0), key(h * 2 // 3, dx=-6 * s), key(h, dx=lunge * s, rot=6), key(d)]
        if role == "arm_l":
            return [key(0), key(h, rot=-30), key(d)]
        return [key(0), key(h, dy=-2 * s), key(d)]
    if kind == "cast":
        if role in ("arm_l", "arm_r"):
            sign = 1 if role == "arm_r" else -1
            return [key(0), key(h, rot=150 * sign), key(h + q, rot=140 * sign), key(d)]
        return [key(0), key(h, dy=6 * s, sx=1.05), key(d)]
    if kind == "spin":
        if role == "body":
            return [key(0), key(q, rot=90), key(h, rot=180), key(h + q, rot=270), key(d, rot=360)]
        return [key(0), key(h, rot=30 if role == "arm_r" else 0), key(d)]
    if kind == "guard":
        if role == "arm_l":
            return [key(0), key(h, rot=-60), key(d)]
        return [key(0), key(h, dy=-8 * s, sy=0.95), key(d)]
    if kind == "jump":
        if role in ("arm_l", "arm_r"):
            sign = 1 if role == "arm_r" else -1
            return [key(0), key(h, rot=160 * sign), key(d)]
        return [key(0), key(q, dy=-6 * s, sy=0.92), key(h, dy=30 * s), key(h + q), key(d)]
    if kind == "hurt":
        red = [255, 110, 110]
        return [key(0), key(d // 3, dx=-8 * s, rot=-6, tint=red), key(2 * d // 3, dx=5 * s, rot=3, tint=red),
                key(d)]
    if kind == "death":
        return [key(0), key(d // 3, dx=-6 * s, rot=-10, tint=[255, 110, 110]),
                key(d, dx=-12 * s, dy=-16 * s, rot=-80 if role == "body" else -20, sx=0.9, alpha=0)]
    if kind == "appear":
        return [key(0, sx=0.1, alpha=0), key(h, sx=1.25, alpha=255), key(d)]
    if kind == "vanish":
        return [key(0), key(h, sx=1.15, alpha=200), key(d, sx=0.2, alpha=0)]
    if kind == "burst":
        return [key(0, sx=0.2), key(h, rot=30, sx=1.2, alpha=230), key(d, rot=60, sx=1.6, alpha=0)]
    if kind == "pop":
        return [key(0, sx=0.3, alpha=0), key(q, sx=1.3), key(h, sx=1.0), key(d - q, sx=1.0), key(d, sx=1.1, alpha=0)]
    if kind == "float":
        return [key(0), key(h, dy=10 * s), key(d)]
    if kind == "rise":
        return [key(0, alpha=0), key(q, dy=10 * s), key(d - q, dy=40 * s), key(d, dy=50 * s, alpha=0)]
    if kind == "fly":
        return [key(0), key(h, rot=180), key(d, rot=360)]
    if kind == "blink":
        return [key(0), key(h, alpha=80), key(d)]
    if kind == "flash":
        return [key(0, sx=0.8, alpha=0), key(q, sx=1.1), key(h, sx=1.0), key(d, sx=1.4, alpha=0)]
    if kind == "swing":
        return [key(0, rot=-12), key(h, rot=12), key(d, rot=-12)]
    return [key(0), key(h, sx=1.1), key(d)]  # pulse


def _place_events(tracks, first_bone, duration, events, source, movement):
    """Frame events on the first bone's track: {event: frame}, or a list (the first at the middle frame)."""
    if isinstance(events, list):
        events = {evt: duration // 2 + k for k, evt in enumerate(events)}
    if not isinstance(events, dict):
        fail(source, f"movement '{movement}'", "\"events\" is {event: frame} or a list of events")
    track = tracks[first_bone]
    for evt, frame in sorted(events.items(), key=lambda e: (e[1], e[0])):
        if not isinstance(frame, int) or not 0 <= frame <= duration:
            fail(source, f"movement '{movement}'", f"event '{evt}' at frame {frame} is outside 0..{duration}")
        same = [k for k in track if k["f"] == frame]
        if same:
            if same[0].get("evt"):
                fail(source, f"movement '{movement}'", f"two events at frame {frame}")
            same[0]["evt"] = evt
        else:
            # A key with the pose the track already has at that frame, so the event changes no motion.
            before = max((k for k in track if k["f"] < frame), key=lambda k: k["f"])
            after = min((k for k in track if k["f"] > frame), key=lambda k: k["f"], default=before)
            t = 0.0 if after is before else (frame - before["f"]) / (after["f"] - before["f"])
            between = dict(before, f=frame, evt=evt)
            for field in ("dx", "dy", "rot", "sx", "sy", "alpha"):
                between[field] = before[field] + (after[field] - before[field]) * t
            between["alpha"] = int(round(between["alpha"]))
            track.append(between)
            track.sort(key=lambda k: k["f"])


def _movement_list(params, source):
    moves = params.get("movements")
    if not isinstance(moves, dict) or not moves:
        fail(source, "movements", "a template needs \"movements\": {name: {\"loop\": bool, ...}}")
    out = []
    for name in sorted(moves):
        m = moves[name]
        if not isinstance(m, dict) or not isinstance(m.get("loop"), bool):
            fail(source, f"movement '{name}'", "\"loop\" (true or false) is required")
        motion = motion_of(name, m.get("motion"))
        if motion not in MOTIONS:
            fail(source, f"movement '{name}'", f"motion '{motion}' is not one of {', '.join(MOTIONS)}")
        out.append((name, m, motion))
    return out


def hashed_colour(name):
    """A saturated colour picked by the name's hash, so each monster looks its own on every build."""
    import colorsys
    hue = (seed_of(name) % 360) / 360.0
    r, g, b = colorsys.hsv_to_rgb(hue, 0.65, 0.85)
    return [int(r * 255), int(g * 255), int(b * 255)]


def _humanoid(desc, params, source):
    colour = params.get("colour") or hashed_colour(desc["name"])
    dark = params.get("trim", [40, 30, 30])
    bw, bh = params.get("bodySize", [48, 64])
    label = params.get("label", desc["name"][:3].upper())
    parts = {
        "body": {"recipe": {"size": [bw, bh], "shape": "round", "fill": colour, "outline": dark, "border": 3,
                            "label": label, "labelColour": [255, 255, 255], "labelSize": max(10, bw // 3),
                            "labelAt": [0.5, 0.72],
                            "layers": [{"at": [bw // 2 - 8, bh // 2 - 14], "size": [16, 16], "shape": "rect",
                                        "fill": colour}]}},
        "head": {"recipe": {"size": [40, 40], "shape": "circle", "fill": params.get("skin", [250, 220, 190]),
                            "outline": dark, "border": 3,
                            "layers": [{"at": [0, 0], "size": [40, 18], "shape": "round", "fill": colour}]}},
        "eye": {"recipe": {"size": [8, 10], "shape": "circle", "fill": [30, 30, 40]}},
        "arm": {"recipe": {"size": [14, 38], "shape": "round", "fill": colour, "outline": dark}, "pivot": [0.5, 0.9]},
        "leg": {"recipe": {"size": [16, 36], "shape": "round", "fill": dark, "outline": [0, 0, 0]}, "pivot": [0.5, 0.92]},
    }
    weapon = params.get("weapon", {"size": [14, 64], "shape": "sword", "fill": STEEL, "outline": dark})
    parts["weapon"] = {"recipe": weapon, "pivot": params.get("weaponPivot", [0.5, 0.2])}
    bones = [{"name": "body", "part": "body", "x": 0, "y": 40 + bh / 2, "z": 2, "role": "body"},
             {"name": "head", "parent": "body", "part": "head", "x": 0, "y": bh / 2 + 16, "z": 4, "role": "head"},
             {"name": "eye_l", "parent": "head", "part": "eye", "x": -8, "y": -2, "z": 5, "role": "still"},
             {"name": "eye_r", "parent": "head", "part": "eye", "x": 8, "y": -2, "z": 5, "role": "still"},
             {"name": "arm_l", "parent": "body", "part": "arm", "x": -bw / 2 - 4, "y": bh / 2 - 8, "z": 1,
              "role": "arm_l"},
             {"name": "arm_r", "parent": "body", "part": "arm", "x": bw / 2 + 4, "y": bh / 2 - 8, "z": 6,
              "role": "arm_r"},
             {"name": "leg_l", "parent": "body", "part": "leg", "x": -10, "y": -bh / 2 + 4, "z": 0, "role": "leg_l"},
             {"name": "leg_r", "parent": "body", "part": "leg", "x": 10, "y": -bh / 2 + 4, "z": 0, "role": "leg_r"},
             {"name": params.get("weaponBone", "weapon"), "parent": "arm_r", "part": "weapon", "x": 0, "y": -30,
              "z": 7, "role": "weapon"}]
    for extra in params.get("extraBones", []):
        if isinstance(extra, str):
            extra = {"name": extra}
        part = extra.get("part", "shield")
        if part not in parts:
            parts[part] = {"recipe": extra.get("recipe", {"size": [34, 40], "shape": "shield", "fill": STEEL,
                                                          "outline": dark, "border": 3})}
        bones.append({"name": extra["name"], "parent": extra.get("parent", "arm_l"), "part": part,
                      "x": extra.get("x", 0), "y": extra.get("y", -26), "z": extra.get("z", 3), "role": "still"})
    return parts, bones, _template_movements(params, bones, source)


def _monster(desc, params, source):
    colour = params.get("colour") or hashed_colour(desc["name"])
    dark = params.get("trim", [30, 20, 20])
    bw, bh = params.get("bodySize", [160, 150])
    label = params.get("label", desc["name"][:3].upper())
    body = {"size": [bw, bh], "shape": params.get("bodyShape", "round"), "fill": colour, "outline": dark,
            "border": 5, "label": label, "labelColour": [255, 255, 255], "labelSize": max(14, bw // 6),
            # A monster is always shown flipped to face the party: its name reads there.
            "labelAt": [0.5, 0.78], "labelMirrored": True,
            "layers": [{"at": [bw // 2 - 12, bh // 2 - 12], "size": [24, 24], "shape": "rect", "fill": colour}]}
    parts = {"body": {"recipe": body},
             "eye": {"recipe": {"size": [26, 30], "shape": "circle", "fill": [255, 255, 255], "outline": dark,
                                "border": 3, "layers": [{"at": [8, 10], "size": [12, 14], "shape": "circle",
                                                         "fill": [20, 20, 30]}]}},
             "mouth": {"recipe": {"size": [44, 16], "shape": "round", "fill": [120, 20, 30], "outline": dark}},
             "foot": {"recipe": {"size": [36, 22], "shape": "round", "fill": dark}}}
    eye_y = params.get("eyeHeight", 0.18) * bh
    bones = [{"name": "body", "part": "body", "x": 0, "y": 14 + bh / 2, "z": 2, "role": "body"},
             {"name": "eye_l", "parent": "body", "part": "eye", "x": -bw / 5, "y": eye_y, "z": 3, "role": "still"},
             {"name": "eye_r", "parent": "body", "part": "eye", "x": bw / 5, "y": eye_y, "z": 3, "role": "still"},
             {"name": "mouth", "parent": "body", "part": "mouth", "x": 0, "y": eye_y - 34, "z": 3, "role": "still"}]
    if params.get("feet", True):
        bones += [{"name": "foot_l", "parent": "body", "part": "foot", "x": -bw / 4, "y": -bh / 2, "z": 1,
                   "role": "foot_l"},
                  {"name": "foot_r", "parent": "body", "part": "foot", "x": bw / 4, "y": -bh / 2, "z": 1,
                   "role": "foot_r"}]
    for extra in params.get("extras", []):
        if not isinstance(extra, dict) or "name" not in extra or "recipe" not in extra:
            fail(source, "extras", "each extra bone needs \"name\" and \"recipe\"")
        parts[extra["name"]] = {"recipe": extra["recipe"], "pivot": extra.get("pivot", [0.5, 0.5])}
        bones.append({"name": extra["name"], "parent": extra.get("parent", "body"), "part": extra["name"],
                      "x": extra.get("x", 0), "y": extra.get("y", 0), "z": extra.get("z", 1), "rot": extra.get("rot", 0),
                      "role": extra.get("role", "part"), "motion": extra.get("motion")})
    return parts, bones, _template_movements(params, bones, source)


def _template_movements(params, bones, source):
    """Every bone animated in every movement, by its role and the movement's motion."""
    out = []
    for name, m, motion in _movement_list(params, source):
        duration = int(m.get("duration", 30))
        tracks = {}
        for b in bones:
            role = b.get("role", "part")
            kind = b.get("motion") or motion
            if role == "part" and kind in ("slash", "smash", "thrust", "throw", "walk", "idle"):
                kind = "swing" if kind != "idle" else "float"
            strength = 1.0 if role == "body" else 0.5
            tracks[b["name"]] = keys_for(kind, role, duration, strength)
        _place_events(tracks, bones[0]["name"], duration, m.get("events", {}), source, name)
        out.append({"name": name, "duration": duration, "loop": m["loop"], "blend": int(m.get("blend", 0)),
                    "tracks": tracks})
    return out


def _fx(desc, params, source):
    lists = params.get("lists", {})
    parts = {}
    for name, recipe in params.get("parts", {}).items():
        parts[name] = recipe if "recipe" in recipe else {"recipe": recipe}
    for index, series in enumerate(params.get("partSeries", [])):
        if not isinstance(series, dict) or "names" not in series or "recipe" not in series:
            fail(source, f"partSeries {index}", "needs \"names\" and \"recipe\"")
        for name, numbers in expand_names(series["names"]):
            variables = range_variables(numbers)
            if name in parts:
                fail(source, f"part '{name}'", "defined twice")
            parts[name] = {"recipe": substitute(series["recipe"], variables, lists, source, f"part '{name}'"),
                           "pivot": series.get("pivot", [0.5, 0.5])}
    bones = params.get("bones", [{"name": "icon"}])
    bone_names = [b.get("name") for b in bones]
    displays = {n: [] for n in bone_names}
    movements = []
    moves = params.get("movements")
    if not isinstance(moves, list) or not moves:
        fail(source, "movements", "an \"fx\" rig lists its movements: [{\"names\", \"loop\", \"show\", ...}]")
    for index, spec in enumerate(moves):
        if not isinstance(spec, dict) or "names" not in spec or not isinstance(spec.get("loop"), bool):
            fail(source, f"movements {index}", "needs \"names\" and \"loop\" (true or false)")
        for name, numbers in expand_names(spec["names"]):
            variables = range_variables(numbers)
            show = substitute(spec.get("show", {bone_names[0]: spec.get("part")}), variables, lists, source,
                              f"movement '{name}'")
            duration = int(spec.get("duration", 24))
            motions = spec.get("motion", motion_of(name))
            tracks = {}
            for bone, part in show.items():
                if bone not in displays:
                    fail(source, f"movement '{name}'", f"shows bone '{bone}', which the rig lacks")
                if part not in parts:
                    fail(source, f"movement '{name}'", f"shows part '{part}', which the rig lacks")
                if part not in displays[bone]:
                    displays[bone].append(part)
                kind = motions.get(bone, "pulse") if isinstance(motions, dict) else motions
                if kind not in MOTIONS:
                    fail(source, f"movement '{name}'", f"motion '{kind}' is not one of {', '.join(MOTIONS)}")
                tracks[bone] = [dict(k, dI=displays[bone].index(part)) for k in keys_for(kind, "part", duration)]
            if not tracks:
                fail(source, f"movement '{name}'", "shows no bone")
            first = next(b for b in bone_names if b in tracks)
            _place_events(tracks, first, duration, spec.get("events", {}), source, name)
            movements.append({"name": name, "duration": duration, "loop": spec["loop"],
                              "blend": int(spec.get("blend", 0)), "tracks": tracks})
    rig_bones = []
    for b in bones:
        if not displays[b["name"]]:
            fail(source, f"bone '{b['name']}'", "no movement shows it")
        rig_bones.append(dict(b, displays=displays[b["name"]]))
    return parts, rig_bones, movements


TEMPLATES = {"humanoid": _humanoid, "monster": _monster, "fx": _fx}


def expand(desc, source):
    """A description as (parts {name: {"recipe", "pivot"}}, bones, movements)."""
    template = desc.get("template")
    if template not in TEMPLATES:
        fail(source, "template", f"'{template}' is not one of {', '.join(sorted(TEMPLATES))}")
    params = desc.get("params", {})
    if not isinstance(params, dict):
        fail(source, "params", "must be an object")
    return TEMPLATES[template](desc, params, source)


def _frames(keys):
    frames = []
    for k in keys:
        rot = math.radians(k.get("rot", 0))
        frame = {"fi": int(k["f"]), "x": float(k.get("dx", 0)), "y": float(k.get("dy", 0)),
                 "kX": rot, "kY": -rot, "cX": float(k.get("sx", 1)), "cY": float(k.get("sy", k.get("sx", 1))),
                 "dI": int(k.get("dI", 0)), "tweenFrame": True, "twE": 0}
        tint = k.get("tint") or [255, 255, 255]
        frame["color"] = {"a": int(k.get("alpha", 255)), "r": tint[0], "g": tint[1], "b": tint[2]}
        if k.get("evt"):
            frame["evt"] = k["evt"]
        frames.append(frame)
    return frames


def build(desc_path, armatures_dir):
    """Returns (bundle path of the data file, its bytes, the sheet description for the art step,
    the sheet's bundle stem, a preview description)."""
    rel = os.path.relpath(desc_path, armatures_dir)[:-len(".json")]
    source = os.path.relpath(desc_path)
    desc = load_json(desc_path)
    name = desc.get("name")
    if not name:
        fail(source, "name", "the armature needs a name")
    if name != os.path.basename(rel):
        fail(source, "name", f"'{name}' differs from the file's name '{os.path.basename(rel)}'")
    folder = os.path.dirname(rel)
    parts, bones, movements = expand(desc, source)
    stem = name + "0"
    bone_names = [b["name"] for b in bones]
    if len(set(bone_names)) != len(bone_names):
        fail(source, name, "bone names must be unique")

    def frame_name(part):
        return f"{name}_{part}.png"

    bone_data = []
    for b in bones:
        shown = b.get("displays", [b.get("part")])
        for part in shown:
            if part not in parts:
                fail(source, f"bone '{b['name']}'", f"part '{part}' is not in the parts")
        if b.get("parent") and b["parent"] not in bone_names:
            fail(source, f"bone '{b['name']}'", f"parent '{b['parent']}' is no bone")
        rot = math.radians(b.get("rot", 0))
        bone_data.append({
            "name": b["name"], "parent": b.get("parent", ""), "x": float(b.get("x", 0)), "y": float(b.get("y", 0)),
            "z": int(b.get("z", 0)), "kX": rot, "kY": -rot, "cX": 1.0, "cY": 1.0,
            "display_data": [{"name": frame_name(p), "displayType": 0,
                              "skin_data": [{"x": 0.0, "y": 0.0, "cX": 1.0, "cY": 1.0, "kX": 0.0, "kY": 0.0}]}
                             for p in shown]})

    mov_data = []
    for m in movements:
        duration = int(m["duration"])
        if duration < 1:
            fail(source, f"movement '{m['name']}'", "lasts no frame")
        mov_bones = []
        for bone_name in sorted(m["tracks"]):
            if bone_name not in bone_names:
                fail(source, f"movement '{m['name']}'", f"track names no bone '{bone_name}'")
            keys = sorted(m["tracks"][bone_name], key=lambda k: k["f"])
            # A key at the first and the last frame, so the bone holds its pose over the whole movement.
            if keys[0]["f"] != 0:
                keys.insert(0, dict(keys[0], f=0, evt=None))
            if keys[-1]["f"] != duration:
                keys.append(dict(keys[-1], f=duration, evt=None))
            mov_bones.append({"name": bone_name, "dl": 0.0, "frame_data": _frames(keys)})
        # Key frames 0..duration are duration + 1 frames ("dr"), played in duration updates ("drTW"): the
        # runtime maps an update's share of "drTW" onto key times 0..dr - 1, so key frame k comes at update k.
        mov_data.append({"name": m["name"], "dr": duration + 1, "to": int(m.get("blend", 0)), "drTW": duration,
                         "lp": bool(m["loop"]), "twE": 0, "sc": 1.0, "mov_bone_data": mov_bones})

    texture_data = []
    for part in sorted(parts):
        w, h = parts[part]["recipe"]["size"]
        px, py = parts[part].get("pivot", [0.5, 0.5])
        texture_data.append({"name": f"{name}_{part}", "width": float(w), "height": float(h), "pX": float(px),
                             "pY": float(py)})

    data = {"content_scale": 1.0,
            "armature_data": [{"name": name, "version": DATA_VERSION, "strVersion": "2.0", "bone_data": bone_data}],
            "animation_data": [{"name": name, "mov_data": mov_data}],
            "texture_data": texture_data,
            "config_file_path": [stem + ".png"]}
    out_rel = os.path.join(folder, name + ".ExportJson")
    frames = {frame_name(p): parts[p]["recipe"] for p in sorted(parts)}
    # Further pictures the armature's sheet carries for the code (weapon skins), as in a sheet description.
    frames.update(desc.get("sheetFrames", {}))
    sheet = {"texture": desc.get("texture", "ccz"), "frames": frames}
    if "sheetSeries" in desc:
        sheet["series"] = desc["sheetSeries"]
        sheet["lists"] = desc.get("sheetLists", {})
    preview = {"name": name, "bones": bone_data, "movement": _preview_movement(mov_data),
               "pivots": {t["name"] + ".png": (t["pX"], t["pY"]) for t in texture_data}}
    return (out_rel, (json.dumps(data, indent=1, sort_keys=True) + "\n").encode("utf-8"), sheet,
            os.path.join(folder, stem), preview)


def _preview_movement(mov_data):
    for m in mov_data:
        if m["name"] in ("stand", "daiji", "idle_0_1"):
            return m
    return mov_data[0] if mov_data else None


def preview_picture(preview, frame_images):
    """The armature at the first frame of its idle movement (else its first), bones placed as the armature
    runtime places them, over a checkerboard: for a person to review, not read by the game."""
    from PIL import Image, ImageDraw

    from art import checkerboard

    movement = preview["movement"] or {"mov_bone_data": []}
    first = {b["name"]: b["frame_data"][0] for b in movement["mov_bone_data"] if b["frame_data"]}
    bones = {b["name"]: b for b in preview["bones"]}
    world = {}

    def transform(name):
        # (a, b, c, d, tx, ty) in y-up armature space; rotation clockwise by kX.
        if name in world:
            return world[name]
        b = bones[name]
        f = first.get(name, {})
        rot = b["kX"] + f.get("kX", 0.0)
        sx = f.get("cX", 1.0)
        sy = f.get("cY", 1.0)
        local = (sx * math.cos(rot), -sx * math.sin(rot), sy * math.sin(rot), sy * math.cos(rot),
                 b["x"] + f.get("x", 0.0), b["y"] + f.get("y", 0.0))
        if b["parent"]:
            pa, pb, pc, pd, ptx, pty = transform(b["parent"])
            a, bb, c, d, tx, ty = local
            local = (pa * a + pc * bb, pb * a + pd * bb, pa * c + pc * d, pb * c + pd * d,
                     pa * tx + pc * ty + ptx, pb * tx + pd * ty + pty)
        world[name] = local
        return local

    placed = []
    for name, b in bones.items():
        f = first.get(name)
        if f is None or not b["display_data"]:
            continue
        index = min(int(f.get("dI", 0)), len(b["display_data"]) - 1)
        frame = b["display_data"][index]["name"]
        image = frame_images.get(frame)
        if image is None:
            continue
        a, bb, c, d, tx, ty = transform(name)
        angle = math.degrees(math.atan2(bb, a))
        scale = math.hypot(a, bb)
        alpha = f.get("color", {}).get("a", 255)
        px, py = preview["pivots"].get(frame, (0.5, 0.5))
        placed.append((b["z"], name, image, angle, scale, alpha, tx, ty, px, py))
    if not placed:
        return checkerboard(64, 64)
    pieces = []
    for z, name, image, angle, scale, alpha, tx, ty, px, py in sorted(placed, key=lambda p: (p[0], p[1])):
        w, h = image.size
        im = image.resize((max(1, int(w * scale)), max(1, int(h * scale))))
        # Pad so the pivot is the centre, then turn about it (Pillow turns counter-clockwise).
        pw, ph = im.size
        cx, cy = px * pw, (1 - py) * ph
        side = int(2 * math.hypot(max(cx, pw - cx), max(cy, ph - cy))) + 2
        canvas = Image.new("RGBA", (side, side), (0, 0, 0, 0))
        canvas.alpha_composite(im, (int(side / 2 - cx), int(side / 2 - cy)))
        canvas = canvas.rotate(angle, resample=Image.BICUBIC)
        if alpha < 255:
            canvas.putalpha(canvas.getchannel("A").point(lambda v: v * alpha // 255))
        pieces.append((canvas, tx, ty))
    left = min(tx - c.width / 2 for c, tx, ty in pieces)
    right = max(tx + c.width / 2 for c, tx, ty in pieces)
    bottom = min(ty - c.height / 2 for c, tx, ty in pieces)
    top = max(ty + c.height / 2 for c, tx, ty in pieces)
    w, h = int(right - left) + 8, int(top - bottom) + 8
    board = checkerboard(w, h)
    for canvas, tx, ty in pieces:
        board.alpha_composite(canvas, (int(tx - left - canvas.width / 2) + 4, int(top - ty - canvas.height / 2) + 4))
    d = ImageDraw.Draw(board)
    ox, oy = int(-left) + 4, int(top) + 4
    d.line([(ox - 6, oy), (ox + 6, oy)], fill=(0, 0, 255, 255))
    d.line([(ox, oy - 6), (ox, oy + 6)], fill=(0, 0, 255, 255))
    return board
