"""Builds the game's resource bundle from the text sources under content/ into one folder, then writes
its manifest ("bundle-manifest.txt": path, size, SHA-256 per file, sorted). The folder ends up holding
exactly the bundle: files no step wrote this time are removed.

Usage: bundle.py --content DIR --out DIR --work DIR --bundletool PATH --font-ui F --font-condensed F
                 --font-cjk F --font-licence F ... [--jobs N]
"""
import argparse
import concurrent.futures
import hashlib
import json
import os
import shutil
import subprocess
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

import armatures  # noqa: E402
import art  # noqa: E402
import sounds  # noqa: E402
import strings  # noqa: E402
from common import ContentError, Palette, run_main, write_if_changed  # noqa: E402

MANIFEST = "bundle-manifest.txt"
# Tables that ship enciphered; their step needs the game's own data-file cipher.
ENCIPHERED_PREFIXES = ("jsonb/", "storeassets/", "activitys/")


def copy_file(src, res, rel, written):
    with open(src, "rb") as f:
        write_if_changed(os.path.join(res, rel), f.read())
    written.add(rel)


def check_json(path):
    """A plain table or story ships as it stands, so it must parse as the game's reader parses it (no NaN or
    Infinity, which the game's JSON reader refuses)."""
    def refuse(constant):
        raise ValueError(f"{constant} is no JSON number")
    try:
        with open(path, encoding="utf-8") as f:
            json.load(f, parse_constant=refuse)
    except (OSError, ValueError) as error:
        raise ContentError(f"{path}: does not parse as JSON ({error})")


def run_bundletool(args):
    result = subprocess.run(args, capture_output=True, text=True)
    if result.returncode != 0:
        raise ContentError((result.stdout + result.stderr).strip() or f"bundletool failed: {args[1]}")


def _sheet_job(job):
    path, sheets_dir, palette_path, res, textures, contact = job
    return art.build_sheet(path, sheets_dir, Palette(palette_path), res, textures, contact)


def manifest(res):
    lines = []
    for root, dirs, files in os.walk(res):
        dirs.sort()
        for name in sorted(files):
            path = os.path.join(root, name)
            rel = os.path.relpath(path, res).replace(os.sep, "/")
            if rel == MANIFEST:
                continue
            with open(path, "rb") as f:
                data = f.read()
            lines.append(f"{rel}\t{len(data)}\t{hashlib.sha256(data).hexdigest()}")
    return "\n".join(sorted(lines)) + "\n"


def main(argv):
    p = argparse.ArgumentParser()
    p.add_argument("--content", required=True)
    p.add_argument("--out", required=True)
    p.add_argument("--work", required=True)
    p.add_argument("--bundletool", required=True)
    p.add_argument("--font-ui", required=True)
    p.add_argument("--font-condensed", required=True)
    p.add_argument("--font-cjk", required=True)
    p.add_argument("--font-licence", action="append", default=[])
    p.add_argument("--jobs", type=int, default=2)
    a = p.parse_args(argv)
    content, res, work = a.content, a.out, a.work
    os.makedirs(res, exist_ok=True)
    written = set()
    palette_path = os.path.join(content, "art", "palette.json")

    # Fonts: copies of Debian's, under the names the code opens, with their licences.
    for src, rel in ((a.font_ui, "fonts/Marker Felt.ttf"), (a.font_condensed, "fonts/Berlin Sans FB Demi.ttf"),
                     (a.font_cjk, "fonts/cjk-fallback.ttf")):
        copy_file(src, res, rel, written)
    for licence in a.font_licence:
        package = os.path.basename(os.path.dirname(licence))
        copy_file(licence, res, f"fonts/LICENSES/{package}.txt", written)

    # Armatures first: they add the sheets of their part pictures to the art step.
    generated_sheets = os.path.join(work, "generated-sheets")
    shutil.rmtree(generated_sheets, ignore_errors=True)
    armature_dir = os.path.join(content, "armatures")
    for path in art.walk(armature_dir):
        written.add(armatures.build(path, armature_dir, res, generated_sheets))

    # Art: sheets in parallel (each sheet is independent, so the order of completion changes nothing).
    textures = os.path.join(work, "textures")
    contact = os.path.join(work, "contact-sheets")
    jobs = []
    for sheets_dir in (os.path.join(content, "art", "sheets"), generated_sheets):
        jobs += [(path, sheets_dir, palette_path, res, textures, contact) for path in art.walk(sheets_dir)]
    with concurrent.futures.ProcessPoolExecutor(max_workers=max(1, a.jobs)) as pool:
        results = list(pool.map(_sheet_job, jobs))
    seen_sheets = set()
    for plist, _, kind, texture_png in results:
        if plist in seen_sheets:
            raise ContentError(f"sheet '{plist}' is made twice (content/art/sheets and an armature)")
        seen_sheets.add(plist)
        written.add(plist)
        stem = plist[:-len(".plist")]
        if kind == "png":
            written.add(stem + ".png")
        else:
            run_bundletool([a.bundletool, "ccz", texture_png, os.path.join(res, stem + ".pvr.ccz")])
            written.add(stem + ".pvr.ccz")
    index = art.frame_index(results)
    index_path = os.path.join(work, "frames-index.json")
    write_if_changed(index_path, (json.dumps(index, indent=1, sort_keys=True) + "\n").encode("utf-8"))
    images_dir = os.path.join(content, "art", "images")
    palette = Palette(palette_path)
    for path in art.walk(images_dir):
        written.add(art.build_image(path, images_dir, palette, res))

    # Strings, sounds, tables, stories, shaders: text copied, or made by their step.
    strings_src = os.path.join(content, "strings", "strings.txt")
    if os.path.exists(strings_src):
        write_if_changed(os.path.join(res, "fonts/strings.xml"), strings.build(strings_src))
        written.add("fonts/strings.xml")
    sounds_src = os.path.join(content, "sounds", "sounds.json")
    if os.path.exists(sounds_src):
        written.update(sounds.build(sounds_src, res, os.path.join(work, "sound-cache")))
    for folder, target in (("data", ""), ("story", "story"), ("shaders", "shader")):
        base = os.path.join(content, folder)
        for root, dirs, files in os.walk(base):
            dirs.sort()
            for name in sorted(files):
                rel = os.path.join(target, os.path.relpath(os.path.join(root, name), base)).lstrip("/")
                src = os.path.join(root, name)
                if folder == "data" and rel.startswith(ENCIPHERED_PREFIXES):
                    # "x.json" ships as "x.b", enciphered by the game's own cipher once its JSON parses.
                    if not rel.endswith(".json"):
                        raise ContentError(f"{src}: an enciphered table's source must be a \".json\" file")
                    rel = rel[:-len(".json")] + ".b"
                    run_bundletool([a.bundletool, "encipher", src, os.path.join(res, rel)])
                    written.add(rel)
                    continue
                if name.endswith(".json"):
                    check_json(src)
                copy_file(src, res, rel, written)

    # Layouts last: their references must resolve against the frame index and the files written above.
    layouts_dir = os.path.join(content, "layouts")
    for path in art.walk(layouts_dir):
        rel = os.path.relpath(path, layouts_dir)[:-len(".json")] + ".lyt"
        run_bundletool([a.bundletool, "lyt", "--frames", index_path, "--res", res, os.path.relpath(path),
                        os.path.join(res, rel)])
        written.add(rel)

    # Whatever no step wrote this time is left over from older sources.
    for root, dirs, files in os.walk(res, topdown=False):
        for name in files:
            rel = os.path.relpath(os.path.join(root, name), res).replace(os.sep, "/")
            if rel not in written and rel != MANIFEST:
                os.remove(os.path.join(root, name))
        if root != res and not os.listdir(root):
            os.rmdir(root)
    write_if_changed(os.path.join(res, MANIFEST), manifest(res).encode("utf-8"))
    # The build's record that this run finished; the manifest keeps its time when nothing changed.
    with open(os.path.join(work, "bundle.stamp"), "w") as f:
        f.write("done\n")


if __name__ == "__main__":
    run_main(main)
