"""Builds the game's resource bundle from the text sources under content/ into one folder, then writes
its manifest ("bundle-manifest.txt": path, size, SHA-256 per file, sorted). The folder ends up holding
exactly the bundle: files no step wrote this time are removed.

Every step writes into a staging folder in the work folder first; the bundle folder is brought up to date
from it only when every step has succeeded, so a defect of the sources leaves the bundle as it was.
Rendered pictures, sounds and archives are cached in the work folder by their inputs (recipe, palette,
tables, tools), so a build after one changed recipe renders that recipe only. For review, the work folder
also gets a contact sheet of every sheet ("review/sheets/") and a picture of every armature's first frame
("review/armatures/").

Usage: bundle.py --content DIR --out DIR --work DIR --bundletool PATH --font-ui F --font-condensed F
                 --font-cjk F --font-licence F ... [--jobs N]
"""
import argparse
import concurrent.futures
import hashlib
import json
import os
import subprocess
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

import armatures  # noqa: E402
import art  # noqa: E402
import sounds  # noqa: E402
import strings  # noqa: E402
from common import Cache, ContentError, Palette, digest, run_main, tools_digest, write_if_changed  # noqa: E402

MANIFEST = "bundle-manifest.txt"
# Tables that ship enciphered; their step needs the game's own data-file cipher.
ENCIPHERED_PREFIXES = ("jsonb/", "storeassets/", "activitys/")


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


def _render_sheet(job_and_palette):
    job, palette_path = job_and_palette
    return art.render_sheet(job, Palette(palette_path))


def _render_image(job_and_palette):
    job, palette_path = job_and_palette
    return art.render_image(job, Palette(palette_path))


def _render_preview(args):
    preview, sheet, palette_path, source = args
    palette = Palette(palette_path)
    import draw
    images = {name: draw.render(recipe, palette, source, f"frame '{name}'") for name, recipe in sheet["frames"].items()}
    return art.png_bytes(armatures.preview_picture(preview, images))


class Stage:
    """The staging folder: what this run wrote, by bundle path."""

    def __init__(self, folder):
        self.folder = folder
        self.written = set()

    def path(self, rel):
        return os.path.join(self.folder, rel)

    def put(self, rel, data):
        if rel in self.written:
            raise ContentError(f"'{rel}' is made twice by the sources")
        write_if_changed(self.path(rel), data)
        self.written.add(rel)

    def put_file(self, src, rel):
        with open(src, "rb") as f:
            self.put(rel, f.read())


def remove_others(folder, keep):
    """Removes every file of the folder whose bundle path is not kept, and the folders left empty."""
    for root, dirs, files in os.walk(folder, topdown=False):
        for name in files:
            rel = os.path.relpath(os.path.join(root, name), folder).replace(os.sep, "/")
            if rel not in keep:
                os.remove(os.path.join(root, name))
        if root != folder and not os.listdir(root):
            os.rmdir(root)


def manifest(folder, files):
    lines = []
    for rel in sorted(files):
        with open(os.path.join(folder, rel), "rb") as f:
            data = f.read()
        lines.append(f"{rel}\t{len(data)}\t{hashlib.sha256(data).hexdigest()}")
    return "\n".join(lines) + "\n"


def parallel(function, jobs, workers):
    if not jobs:
        return []
    if workers <= 1 or len(jobs) == 1:
        return [function(j) for j in jobs]
    with concurrent.futures.ProcessPoolExecutor(max_workers=workers) as pool:
        return list(pool.map(function, jobs))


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
    stage = Stage(os.path.join(work, "stage"))
    cache = Cache(os.path.join(work, "cache"))
    review = os.path.join(work, "review")
    salt = tools_digest()
    palette_path = os.path.join(content, "art", "palette.json")
    with open(palette_path, "rb") as f:
        palette_text = f.read()
    Palette(palette_path)  # a palette that does not parse stops the build here, naming it

    # Fonts: copies of Debian's, under the names the code opens, with their licences.
    for src, rel in ((a.font_ui, "fonts/Marker Felt.ttf"), (a.font_condensed, "fonts/Berlin Sans FB Demi.ttf"),
                     (a.font_cjk, "fonts/cjk-fallback.ttf")):
        stage.put_file(src, rel)
    for licence in a.font_licence:
        package = os.path.basename(os.path.dirname(licence))
        stage.put_file(licence, f"fonts/LICENSES/{package}.txt")

    # Armatures first: they add the sheets of their part pictures to the art step.
    generated_sheets = os.path.join(work, "generated-sheets")
    armature_dir = os.path.join(content, "armatures")
    previews, generated = [], set()
    for path in art.walk(armature_dir):
        rel, data, sheet, stem, preview = armatures.build(path, armature_dir)
        stage.put(rel, data)
        write_if_changed(os.path.join(generated_sheets, stem + ".json"),
                         (json.dumps(sheet, indent=1, sort_keys=True) + "\n").encode("utf-8"))
        generated.add(stem + ".json")
        previews.append((rel, preview, sheet, os.path.relpath(path)))
    remove_others(generated_sheets, generated)

    # Sheets: cached by their inputs, the rest rendered in parallel (each sheet is independent).
    sheet_jobs = []
    for sheets_dir in (os.path.join(content, "art", "sheets"), generated_sheets):
        sheet_jobs += [art.SheetJob(path, sheets_dir, palette_text, content, salt) for path in art.walk(sheets_dir)]
    sheet_jobs.sort(key=lambda j: j.plist)
    plists = [j.plist for j in sheet_jobs]
    for plist in plists:
        if plists.count(plist) > 1:
            raise ContentError(f"sheet '{plist}' is made twice (content/art/sheets and an armature)")
    results = {}
    for job in sheet_jobs:
        stored = cache.get("sheets", job.key, ".json")
        if stored is not None:
            entry = json.loads(stored)
            results[job.plist] = {"sizes": entry["sizes"], "plist": cache.get("sheets", job.key, ".plist"),
                                  "texture": cache.get("sheets", job.key, ".png"),
                                  "contact": cache.get("sheets", job.key, ".contact.png")}
            if any(v is None for v in results[job.plist].values()):
                del results[job.plist]
    todo = [j for j in sheet_jobs if j.plist not in results]
    for job, result in zip(todo, parallel(_render_sheet, [(j, palette_path) for j in todo], a.jobs)):
        for suffix, field in ((".plist", "plist"), (".png", "texture"), (".contact.png", "contact")):
            cache.put("sheets", job.key, result[field], suffix)
        cache.put("sheets", job.key, json.dumps({"sizes": result["sizes"]}, sort_keys=True).encode(), ".json")
        results[job.plist] = result
    # The tool's size and time stand for its bytes: a rebuilt tool is a new key, without reading it each run.
    tool = os.stat(a.bundletool)
    bundletool_key = digest(str(tool.st_size), str(tool.st_mtime_ns))
    contact_kept = set()
    for job in sheet_jobs:
        result = results[job.plist]
        stage.put(job.plist, result["plist"])
        stem = job.plist[:-len(".plist")]
        if job.kind == "png":
            stage.put(stem + ".png", result["texture"])
        else:
            key = digest(bundletool_key, result["texture"])
            archive = cache.get("ccz", key)
            if archive is None:
                png = cache.path("ccz", key, ".png")
                write_if_changed(png, result["texture"])
                run_bundletool([a.bundletool, "ccz", png, cache.path("ccz", key)])
                os.remove(png)
                archive = cache.get("ccz", key)
            stage.put(stem + ".pvr.ccz", archive)
        write_if_changed(os.path.join(review, "sheets", stem + ".png"), result["contact"])
        contact_kept.add(stem + ".png")
    remove_others(os.path.join(review, "sheets"), contact_kept)
    index = art.frame_index([(j.plist, results[j.plist]["sizes"]) for j in sheet_jobs])
    index_path = os.path.join(work, "frames-index.json")
    write_if_changed(index_path, (json.dumps(index, indent=1, sort_keys=True) + "\n").encode("utf-8"))

    # First-frame pictures of the armatures, for review.
    preview_kept, todo = set(), []
    for rel, preview, sheet, source in previews:
        key = digest(salt, palette_text, preview, sheet)
        out = rel[:-len(".ExportJson")] + ".png"
        preview_kept.add(out)
        if cache.get("previews", key) is None:
            todo.append((key, out, (preview, sheet, palette_path, source)))
        else:
            write_if_changed(os.path.join(review, "armatures", out), cache.get("previews", key))
    for (key, out, _), picture in zip(todo, parallel(_render_preview, [t[2] for t in todo], a.jobs)):
        cache.put("previews", key, picture)
        write_if_changed(os.path.join(review, "armatures", out), picture)
    remove_others(os.path.join(review, "armatures"), preview_kept)

    # Plain images and char maps, cached and rendered the same way.
    images_dir = os.path.join(content, "art", "images")
    image_jobs = [art.ImageJob(path, images_dir, palette_text, content, salt) for path in art.walk(images_dir)]
    images, todo = {}, []
    for job in image_jobs:
        stored = cache.get("images", job.key)
        if stored is None:
            todo.append(job)
        else:
            images[job.rel] = json.loads(stored)
    for job, result in zip(todo, parallel(_render_image, [(j, palette_path) for j in todo], a.jobs)):
        names = {}
        for rel, data in result.items():
            cache.put("images", digest(job.key, rel), data)
            names[rel] = digest(job.key, rel)
        cache.put("images", job.key, json.dumps(names, sort_keys=True).encode())
        images[job.rel] = names
    for job in image_jobs:
        for rel, key in sorted(images[job.rel].items()):
            data = cache.get("images", key)
            if data is None:
                raise ContentError(f"{job.source}: the cached picture of '{rel}' is gone: remove {work}")
            stage.put(rel, data)

    # Strings, sounds, tables, stories, shaders: text copied, or made by their step.
    strings_src = os.path.join(content, "strings", "strings.txt")
    if os.path.exists(strings_src):
        stage.put("fonts/strings.xml", strings.build(strings_src))
    sounds_src = os.path.join(content, "sounds", "sounds.json")
    if os.path.exists(sounds_src):
        for rel, data in sounds.build(sounds_src, os.path.join(work, "cache", "sounds"), salt, a.jobs).items():
            stage.put(rel, data)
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
                    with open(src, "rb") as f:
                        key = digest(bundletool_key, f.read())
                    if cache.get("tables", key) is None:
                        os.makedirs(os.path.join(cache.folder, "tables"), exist_ok=True)
                        run_bundletool([a.bundletool, "encipher", src, cache.path("tables", key)])
                    stage.put(rel, cache.get("tables", key))
                    continue
                if name.endswith(".json"):
                    check_json(src)
                stage.put_file(src, rel)

    # Layouts last: their references must resolve against the frame index and the files staged above.
    # A layout is made again when its description, the frame index or the set of staged files changes.
    layouts_dir = os.path.join(content, "layouts")
    with open(index_path, "rb") as f:
        layout_inputs = digest(bundletool_key, f.read(), sorted(stage.written))
    for path in art.walk(layouts_dir):
        rel = os.path.relpath(path, layouts_dir)[:-len(".json")] + ".lyt"
        with open(path, "rb") as f:
            key = digest(layout_inputs, rel, f.read())
        if cache.get("layouts", key) is None:
            os.makedirs(os.path.join(cache.folder, "layouts"), exist_ok=True)
            run_bundletool([a.bundletool, "lyt", "--frames", index_path, "--res", stage.folder,
                            os.path.relpath(path), cache.path("layouts", key)])
        stage.put(rel, cache.get("layouts", key))

    # Every step succeeded: the staging folder holds the whole bundle, and the bundle folder follows it.
    remove_others(stage.folder, stage.written)
    for rel in sorted(stage.written):
        with open(stage.path(rel), "rb") as f:
            write_if_changed(os.path.join(res, rel), f.read())
    remove_others(res, stage.written | {MANIFEST})
    write_if_changed(os.path.join(res, MANIFEST), manifest(res, stage.written).encode("utf-8"))
    # The build's record that this run finished; the manifest keeps its time when nothing changed.
    with open(os.path.join(work, "bundle.stamp"), "w") as f:
        f.write("done\n")


if __name__ == "__main__":
    run_main(main)
