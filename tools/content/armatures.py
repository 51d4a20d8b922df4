"""The armature step: rig descriptions (content/armatures/<folder>/<name>.json) to ".ExportJson" armature
data files, and the sheet of their part pictures ("<folder>/<name>0", frames "<name>_<part>.png") for the
art step.

A description names a template ("burst", "monster", "humanoid") with its parameters, or lists "parts",
"bones" and "movements" itself. Every key whose reader default would change the look is written:
"version" 2.0 (frames by index "fi", no closing frame, colours read), skins' "kX"/"kY" 0 (their default
is 1 radian), textures' "pX"/"pY", movements' "lp", frames' "tweenFrame" and "dI".
"""
import json
import math
import os

from common import fail, load_json, seed_of, write_if_changed

DATA_VERSION = 2.0


def _motion(kind, bone, duration, strength):
    """Key offsets (frame, dx, dy, rotation degrees, scale, alpha) of a stock motion for one bone."""
    d = duration
    s = strength
    if kind == "bob":
        return [(0, 0, 0, 0, 1, 255), (d // 2, 0, 3 * s, 0, 1, 255), (d, 0, 0, 0, 1, 255)]
    if kind == "sway":
        return [(0, 0, 0, -6 * s, 1, 255), (d // 2, 0, 2 * s, 6 * s, 1, 255), (d, 0, 0, -6 * s, 1, 255)]
    if kind == "lunge":
        return [(0, 0, 0, 0, 1, 255), (d // 2, 20 * s, 0, 10 * s, 1, 255), (d, 0, 0, 0, 1, 255)]
    if kind == "shake":
        return [(0, 0, 0, 0, 1, 255), (d // 3, -6 * s, 0, -4, 1, 255), (2 * d // 3, 6 * s, 0, 4, 1, 255),
                (d, 0, 0, 0, 1, 255)]
    if kind == "fade":
        return [(0, 0, 0, 0, 1, 255), (d, 0, -10 * s, 0, 0.8, 0)]
    if kind == "jump":
        return [(0, 0, 0, 0, 1, 255), (d // 2, 0, 25 * s, 0, 1.05, 255), (d, 0, 0, 0, 1, 255)]
    if kind == "crouch":
        return [(0, 0, 0, 0, 1, 255), (d // 2, 0, -8 * s, 0, 0.95, 255), (d, 0, 0, 0, 1, 255)]
    if kind == "burst":
        return [(0, 0, 0, 0, 0.2, 255), (d // 2, 0, 0, 30, 1.2, 230), (d, 0, 0, 60, 1.6, 0)]
    return [(0, 0, 0, 0, 1, 255), (d // 2, 0, 0, 0, 1.1, 255), (d, 0, 0, 0, 1, 255)]  # pulse


def motion_kind(movement):
    for prefix, kind in (("stand", "bob"), ("daiji", "bob"), ("idle", "bob"), ("walk", "sway"),
                         ("attack", "lunge"), ("hurt", "shake"), ("death", "fade"), ("xiaoshi", "fade"),
                         ("win", "jump"), ("def", "crouch")):
        if movement.startswith(prefix):
            return kind
    return "pulse"


def _movements_from_params(params, bones, source, default_kind=None):
    """Movements {name: {"loop": bool, "duration": n, "events": [..]}} animated with stock motions."""
    out = []
    moves = params.get("movements")
    if not isinstance(moves, dict) or not moves:
        fail(source, "movements", "a template needs \"movements\": {name: {\"loop\": bool, ...}}")
    for name in sorted(moves):
        m = moves[name]
        if not isinstance(m.get("loop"), bool):
            fail(source, f"movement '{name}'", "\"loop\" (true or false) is required")
        duration = int(m.get("duration", 30))
        kind = default_kind or motion_kind(name)
        tracks = {}
        for index, bone in enumerate(bones):
            if bone.get("still"):
                continue
            strength = 1.0 if index == 0 else 0.5
            tracks[bone["name"]] = [
                {"f": f, "dx": dx, "dy": dy, "rot": rot, "scale": sc, "alpha": a}
                for f, dx, dy, rot, sc, a in _motion(kind, bone["name"], duration, strength)]
        # Events go on the first animated bone, at the strike (middle) frame.
        events = m.get("events", [])
        if events:
            first = next(iter(tracks))
            mid = [k for k in tracks[first] if k["f"] == duration // 2]
            if not mid:
                tracks[first].insert(1, {"f": duration // 2, "dx": 0, "dy": 0, "rot": 0, "scale": 1, "alpha": 255})
                mid = [tracks[first][1]]
            mid[0]["evt"] = events[0]
            # Further events one frame apart after the first.
            for k, evt in enumerate(events[1:], start=1):
                tracks[first].append({"f": duration // 2 + k, "dx": 0, "dy": 0, "rot": 0, "scale": 1,
                                      "alpha": 255, "evt": evt})
            tracks[first].sort(key=lambda key: key["f"])
        out.append({"name": name, "duration": duration, "loop": m["loop"], "blend": int(m.get("blend", 0)),
                    "tracks": tracks})
    return out


def hashed_colour(name):
    """A saturated colour picked by the name's hash, so each monster looks its own on every build."""
    import colorsys
    hue = (seed_of(name) % 360) / 360.0
    r, g, b = colorsys.hsv_to_rgb(hue, 0.65, 0.85)
    return [int(r * 255), int(g * 255), int(b * 255)]


def expand_template(desc, source):
    """A template description as parts, bones and movements."""
    template = desc.get("template")
    params = desc.get("params", {})
    colour = params.get("colour") or hashed_colour(desc.get("name", ""))
    if template == "burst":
        parts = {"ring": {"size": [64, 64], "shape": "circle", "fill": [0, 0, 0, 0], "outline": colour, "border": 6},
                 "star": {"size": [40, 40], "shape": "star", "fill": colour}}
        bones = [{"name": "ring", "parent": "", "part": "ring", "z": 0},
                 {"name": "star", "parent": "", "part": "star", "z": 1}]
        return parts, bones, _movements_from_params(params, bones, source, "burst")
    if template in ("monster", "humanoid"):
        body = params.get("bodySize", [80, 90] if template == "monster" else [50, 70])
        label = params.get("label", desc["name"][:3].upper())
        parts = {"body": {"size": body, "shape": "round" if template == "monster" else "rect", "fill": colour,
                          "outline": [0, 0, 0], "border": 3, "label": label, "labelColour": [255, 255, 255]},
                 "eye": {"size": [12, 12], "shape": "circle", "fill": [255, 255, 255], "outline": [0, 0, 0]}}
        bones = [{"name": "body", "parent": "", "part": "body", "x": 0, "y": body[1] / 2, "z": 0},
                 {"name": "eye_l", "parent": "body", "part": "eye", "x": -body[0] / 5, "y": body[1] / 5, "z": 1,
                  "still": True},
                 {"name": "eye_r", "parent": "body", "part": "eye", "x": body[0] / 5, "y": body[1] / 5, "z": 1,
                  "still": True}]
        if template == "humanoid":
            # The head carries the eyes, so a turn of the head turns the face with it.
            parts["head"] = {"size": [36, 36], "shape": "circle", "fill": colour, "outline": [0, 0, 0], "border": 3}
            bones.insert(1, {"name": "head", "parent": "body", "part": "head", "x": 0, "y": body[1] / 2 + 14, "z": 1})
            for eye in bones[2:4]:
                eye.update(parent="head", y=4, z=2)
            parts["limb"] = {"size": [14, 40], "shape": "round", "fill": colour, "outline": [0, 0, 0]}
            parts["weapon"] = {"size": [12, 56], "shape": "rect", "fill": params.get("weaponColour", "ui_steel")}
            for name, x, y in (("arm_l", -30, 10), ("arm_r", 30, 10), ("leg_l", -12, -45), ("leg_r", 12, -45)):
                bones.append({"name": name, "parent": "body", "part": "limb", "x": x, "y": y, "z": 1})
            bones.append({"name": params.get("weaponBone", "weapon"), "parent": "arm_r", "part": "weapon",
                          "x": 0, "y": -20, "z": 2})
            for extra in params.get("extraBones", []):
                bones.append({"name": extra, "parent": "arm_l", "part": "weapon", "x": 0, "y": -20, "z": 2})
        return parts, bones, _movements_from_params(params, bones, source)
    fail(source, "template", f"'{template}' is not \"burst\", \"monster\" or \"humanoid\"")


def build(desc_path, armatures_dir, res_dir, generated_sheets_dir):
    rel = os.path.relpath(desc_path, armatures_dir)[:-len(".json")]  # e.g. effect/jiantou
    source = os.path.relpath(desc_path)
    desc = load_json(desc_path)
    name = desc.get("name")
    if not name:
        fail(source, "name", "the armature needs a name")
    folder = os.path.dirname(rel)
    if "template" in desc:
        parts, bones, movements = expand_template(desc, source)
    else:
        parts, bones, movements = desc.get("parts"), desc.get("bones"), desc.get("movements")
        if not parts or not bones or not movements:
            fail(source, name, "needs \"parts\", \"bones\" and \"movements\" (or a \"template\")")
    stem = desc.get("sheet", name + "0")
    bone_names = [b["name"] for b in bones]
    if len(set(bone_names)) != len(bone_names):
        fail(source, name, "bone names must be unique")

    def frame_name(part):
        return f"{name}_{part}.png"

    bone_data = []
    for b in bones:
        if b["part"] not in parts:
            fail(source, f"bone '{b['name']}'", f"part '{b['part']}' is not in the parts")
        if b.get("parent") and b["parent"] not in bone_names:
            fail(source, f"bone '{b['name']}'", f"parent '{b['parent']}' is no bone")
        bone_data.append({
            "name": b["name"], "parent": b.get("parent", ""), "x": float(b.get("x", 0)), "y": float(b.get("y", 0)),
            "z": int(b.get("z", 0)), "kX": 0.0, "kY": 0.0, "cX": 1.0, "cY": 1.0,
            "display_data": [{"name": frame_name(b["part"]), "displayType": 0,
                              "skin_data": [{"x": 0.0, "y": 0.0, "cX": 1.0, "cY": 1.0, "kX": 0.0, "kY": 0.0}]}]})

    mov_data = []
    for m in movements:
        duration = int(m["duration"])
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
            frames = []
            for k in keys:
                rot = math.radians(k.get("rot", 0))
                scale = float(k.get("scale", 1))
                frame = {"fi": int(k["f"]), "x": float(k.get("dx", 0)), "y": float(k.get("dy", 0)),
                         "kX": rot, "kY": rot, "cX": scale, "cY": scale, "dI": int(k.get("dI", 0)),
                         "tweenFrame": bool(k.get("tween", True)), "twE": 0,
                         "color": {"a": int(k.get("alpha", 255)), "r": 255, "g": 255, "b": 255}}
                if k.get("evt"):
                    frame["evt"] = k["evt"]
                frames.append(frame)
            mov_bones.append({"name": bone_name, "dl": 0.0, "frame_data": frames})
        mov_data.append({"name": m["name"], "dr": duration, "to": int(m.get("blend", 0)), "drTW": duration,
                         "lp": bool(m["loop"]), "twE": 0, "sc": 1.0, "mov_bone_data": mov_bones})

    texture_data = []
    for part in sorted(parts):
        w, h = parts[part]["size"]
        texture_data.append({"name": f"{name}_{part}", "width": float(w), "height": float(h), "pX": 0.5, "pY": 0.5})

    data = {"content_scale": 1.0,
            "armature_data": [{"name": name, "version": DATA_VERSION, "strVersion": "2.0", "bone_data": bone_data}],
            "animation_data": [{"name": name, "mov_data": mov_data}],
            "texture_data": texture_data,
            "config_file_path": [stem + ".png"]}
    out = os.path.join(res_dir, folder, name + ".ExportJson")
    write_if_changed(out, (json.dumps(data, indent=1, sort_keys=True) + "\n").encode("utf-8"))

    # The part pictures as a sheet for the art step (texture archive: armature sheets are ".pvr.ccz").
    sheet = {"texture": desc.get("texture", "ccz"), "frames": {frame_name(p): parts[p] for p in sorted(parts)}}
    sheet_path = os.path.join(generated_sheets_dir, folder, stem + ".json")
    write_if_changed(sheet_path, (json.dumps(sheet, indent=1, sort_keys=True) + "\n").encode("utf-8"))
    return os.path.join(folder, name + ".ExportJson")
