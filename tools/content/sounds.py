"""The sound step: content/sounds/sounds.json recipes to MP3 files with sox (repeatable mode -R) and lame
(mono, 22.05 kHz, constant bit rate). Effects are named "x" and written as "sounds/x.mp3"; music entries
are named "x.mp3" and hold a note list.

Effect recipe: {"kind": "click" | "coin" | "hit" | "magic" | "win" | "lose", "pitch": Hz}.
Music recipe:  {"notes": ["C4", "E4", ...], "beat": seconds, "repeat": n}.
"""
import hashlib
import json
import os
import shutil
import subprocess
import tempfile

from common import fail, load_json

RATE = "22050"
BIT_RATE = "48"
KINDS = ("click", "coin", "hit", "magic", "win", "lose")


def _segments(recipe, source, name):
    """[(seconds, sox synth arguments)] of one effect."""
    kind = recipe.get("kind")
    if kind not in KINDS:
        fail(source, f"sound '{name}'", f"\"kind\" must be one of {', '.join(KINDS)}")
    p = float(recipe.get("pitch", 660))
    if kind == "click":
        return [(0.08, ["sine", f"{p}"])]
    if kind == "coin":
        return [(0.1, ["square", f"{p}"]), (0.18, ["square", f"{p * 1.5}"])]
    if kind == "hit":
        return [(0.22, ["brownnoise", "sine", f"{p / 4}"])]
    if kind == "magic":
        return [(0.5, ["sine", f"{p}-{p * 2}"])]
    steps = (1, 1.25, 1.5, 2) if kind == "win" else (2, 1.5, 1.25, 1)
    return [(0.15, ["triangle", f"{p * s}"]) for s in steps]


def _music_segments(recipe, source, name):
    notes = recipe.get("notes")
    if not isinstance(notes, list) or not notes:
        fail(source, f"music '{name}'", "needs \"notes\"")
    beat = float(recipe.get("beat", 0.3))
    return [(beat, ["pluck", n]) for n in notes] * int(recipe.get("repeat", 1))


def _render(segments, out_mp3, workdir):
    pieces = []
    for i, (seconds, synth) in enumerate(segments):
        piece = os.path.join(workdir, f"{i:04d}.wav")
        subprocess.run(["sox", "-R", "-n", "-r", RATE, "-c", "1", "-b", "16", piece, "synth", f"{seconds}"] + synth
                       + ["fade", "0.005", f"{seconds}", f"{min(0.05, seconds / 3):.3f}", "vol", "0.5"],
                       check=True, capture_output=True)
        pieces.append(piece)
    joined = os.path.join(workdir, "joined.wav")
    subprocess.run(["sox", "-R"] + pieces + [joined], check=True, capture_output=True)
    subprocess.run(["lame", "--quiet", "--nohist", "-m", "m", "--cbr", "-b", BIT_RATE, "--resample", "22.05",
                    joined, out_mp3], check=True, capture_output=True)


def build(source_path, res_dir, cache_dir):
    """Writes every sound; a recipe already rendered (same recipe, same tools) is copied from the cache."""
    recipes = load_json(source_path)
    written = []
    for name in sorted(recipes):
        recipe = recipes[name]
        if name.endswith(".mp3"):
            segments = _music_segments(recipe, source_path, name)
            out_rel = os.path.join("sounds", name)
        else:
            segments = _segments(recipe, source_path, name)
            out_rel = os.path.join("sounds", name + ".mp3")
        key = hashlib.sha256(json.dumps([segments, RATE, BIT_RATE]).encode()).hexdigest()[:16]
        cached = os.path.join(cache_dir, f"{key}.mp3")
        if not os.path.exists(cached):
            os.makedirs(cache_dir, exist_ok=True)
            with tempfile.TemporaryDirectory() as work:
                _render(segments, os.path.join(work, "out.mp3"), work)
                shutil.copyfile(os.path.join(work, "out.mp3"), cached + ".tmp")
                os.replace(cached + ".tmp", cached)
        out = os.path.join(res_dir, out_rel)
        os.makedirs(os.path.dirname(out), exist_ok=True)
        shutil.copyfile(cached, out)
        written.append(out_rel)
    return written
