"""The sound step: content/sounds/sounds.json recipes to MP3 files with sox (repeatable mode -R) and lame
(mono, 22.05 kHz, constant bit rate). Effects are named "x" and written as "sounds/x.mp3"; music entries
are named "x.mp3" and hold note lists.

Effect recipe: {"kind": one of KINDS, "pitch": Hz, "seconds": length (optional)}: each kind is its own
sound (a click, a coin, a slash, a zap, ...), its pitch tells the names of one kind apart.
Music recipe:  {"notes": ["C4", "E4", "-", ...] ("-" a rest), "bass": [...] (optional, one per two notes),
"beat": seconds, "repeat": n}.
A sound that comes out silent is a defect of its recipe: the step fails naming it.
"""
import array
import hashlib
import json
import os
import shutil
import subprocess
import tempfile
import wave

from common import fail, load_json

RATE = "22050"
BIT_RATE = "48"
KINDS = ("click", "coin", "hit", "magic", "win", "lose", "slash", "zap", "burn", "freeze", "heal", "boom",
         "pop", "thud", "whoosh", "chime", "growl", "shield", "stone", "thorn")
# Below this peak (of full scale) a sound is taken for silence.
SILENCE_PEAK = 0.02


def _segments(recipe, source, name):
    """[(seconds, sox synth arguments, further sox effects)] of one effect."""
    kind = recipe.get("kind")
    if kind not in KINDS:
        fail(source, f"sound '{name}'", f"\"kind\" must be one of {', '.join(KINDS)}")
    p = float(recipe.get("pitch", 660))
    t = float(recipe.get("seconds", 0))

    def length(default):
        return t if t > 0 else default

    if kind == "click":
        return [(length(0.08), ["sine", f"{p}"], [])]
    if kind == "coin":
        return [(0.1, ["square", f"{p}"], []), (length(0.18), ["square", f"{p * 1.5}"], [])]
    if kind == "hit":
        return [(length(0.22), ["brownnoise", "sine", f"{p / 4}"], [])]
    if kind == "magic":
        return [(length(0.5), ["sine", f"{p}-{p * 2}"], ["tremolo", "12", "40"])]
    if kind in ("win", "lose"):
        steps = (1, 1.25, 1.5, 2) if kind == "win" else (2, 1.5, 1.25, 1)
        return [(0.15, ["triangle", f"{p * s}"], []) for s in steps]
    if kind == "slash":
        return [(length(0.18), ["whitenoise"], ["highpass", f"{p}", "fade", "q", "0.01", f"{length(0.18)}",
                                                f"{length(0.18) * 0.6:.3f}"])]
    if kind == "zap":
        return [(length(0.35), ["square", f"{p}-{p / 4}"], ["tremolo", "40", "80"])]
    if kind == "burn":
        return [(length(0.5), ["pinknoise"], ["lowpass", f"{p}", "tremolo", "9", "60"])]
    if kind == "freeze":
        return [(length(0.45), ["sine", f"{p}-{p * 1.5}"], ["tremolo", "25", "50", "reverb", "40"])]
    if kind == "heal":
        return [(0.12, ["triangle", f"{p * s}"], []) for s in (1, 1.26, 1.5, 1.89)]
    if kind == "boom":
        return [(length(0.6), ["brownnoise"], ["lowpass", f"{p}", "fade", "q", "0.005", f"{length(0.6)}",
                                              f"{length(0.6) * 0.75:.3f}"])]
    if kind == "pop":
        return [(length(0.09), ["sine", f"{p}-{p * 2.5}"], [])]
    if kind == "thud":
        return [(length(0.2), ["sine", f"{p}-{p / 2}"], ["overdrive", "10"])]
    if kind == "whoosh":
        return [(length(0.3), ["pinknoise"], ["bandpass", f"{p}", "300h", "fade", "h", f"{length(0.3) / 3:.3f}",
                                              f"{length(0.3)}", f"{length(0.3) / 3:.3f}"])]
    if kind == "chime":
        return [(length(0.6), ["pluck", f"{p}"], ["reverb", "50"])]
    if kind == "growl":
        return [(length(0.45), ["sawtooth", f"{p}-{p * 0.7}"], ["tremolo", "18", "70", "lowpass", "1200"])]
    if kind == "shield":
        return [(length(0.3), ["square", f"{p}"], ["lowpass", "1500", "tremolo", "30", "40"])]
    if kind == "stone":
        return [(length(0.25), ["brownnoise"], ["lowpass", f"{p}", "overdrive", "20"])]
    return [(length(0.3), ["sawtooth", f"{p}-{p * 3}"], ["highpass", "600"])]  # thorn


def _music_segments(recipe, source, name):
    notes = recipe.get("notes")
    if not isinstance(notes, list) or not notes:
        fail(source, f"music '{name}'", "needs \"notes\"")
    beat = float(recipe.get("beat", 0.3))
    repeat = int(recipe.get("repeat", 1))

    def voice(seq, seconds, wave_kind):
        return [(seconds, ["sine", "0"] if n == "-" else [wave_kind, n], ["vol", "0" if n == "-" else "1"])
                for n in seq] * repeat

    lead = voice(notes, beat, "pluck")
    bass = voice(recipe["bass"], beat * 2, "triangle") if recipe.get("bass") else None
    return lead, bass


def _render_voice(segments, out_wav, workdir, tag):
    pieces = []
    for i, (seconds, synth, effects) in enumerate(segments):
        piece = os.path.join(workdir, f"{tag}{i:04d}.wav")
        subprocess.run(["sox", "-R", "-n", "-r", RATE, "-c", "1", "-b", "16", piece, "synth", f"{seconds}"] + synth
                       + effects + ["fade", "0.005", f"{seconds}", f"{min(0.05, seconds / 3):.3f}", "vol", "0.5"],
                       check=True, capture_output=True)
        pieces.append(piece)
    if len(pieces) == 1:
        shutil.copyfile(pieces[0], out_wav)
    else:
        subprocess.run(["sox", "-R"] + pieces + [out_wav], check=True, capture_output=True)


def peak_of(wav_path):
    """The largest sample of a 16-bit WAV file as a fraction of full scale."""
    with wave.open(wav_path, "rb") as w:
        samples = array.array("h", w.readframes(w.getnframes()))
    return max((abs(s) for s in samples), default=0) / 32768.0


def _render(segments, out_mp3, workdir, source, name):
    lead, bass = segments if isinstance(segments, tuple) else (segments, None)
    joined = os.path.join(workdir, "joined.wav")
    _render_voice(lead, joined, workdir, "a")
    if bass:
        low = os.path.join(workdir, "bass.wav")
        _render_voice(bass, low, workdir, "b")
        mixed = os.path.join(workdir, "mixed.wav")
        subprocess.run(["sox", "-R", "-m", joined, low, mixed], check=True, capture_output=True)
        joined = mixed
    if peak_of(joined) < SILENCE_PEAK:
        fail(source, f"sound '{name}'", "comes out silent: give it a pitch and a length that sound")
    subprocess.run(["lame", "--quiet", "--nohist", "-m", "m", "--cbr", "-b", BIT_RATE, "--resample", "22.05",
                    joined, out_mp3], check=True, capture_output=True)


def _make(job):
    segments, cached, source_path, name = job
    with tempfile.TemporaryDirectory() as work:
        try:
            _render(segments, os.path.join(work, "out.mp3"), work, source_path, name)
        except subprocess.CalledProcessError as error:
            fail(source_path, f"sound '{name}'", f"sox or lame failed: {error.stderr.decode(errors='replace')}")
        shutil.copyfile(os.path.join(work, "out.mp3"), cached + ".tmp")
        os.replace(cached + ".tmp", cached)


def build(source_path, cache_dir, salt, jobs=1):
    """{bundle path: MP3 bytes} of every sound; a recipe already rendered with the same tools comes from the
    cache. Renders missing ones `jobs` at a time."""
    import concurrent.futures

    recipes = load_json(source_path)
    if not isinstance(recipes, dict):
        fail(source_path, "sounds", "the recipes are a JSON object: name -> recipe")
    todo, files = [], {}
    for name in sorted(recipes):
        recipe = recipes[name]
        if not isinstance(recipe, dict):
            fail(source_path, f"sound '{name}'", "a recipe is a JSON object")
        if name.endswith(".mp3"):
            segments = _music_segments(recipe, source_path, name)
            out_rel = "sounds/" + name
        else:
            segments = _segments(recipe, source_path, name)
            out_rel = "sounds/" + name + ".mp3"
        key = hashlib.sha256(json.dumps([salt, segments, RATE, BIT_RATE]).encode()).hexdigest()[:24]
        cached = os.path.join(cache_dir, f"{key}.mp3")
        files[out_rel] = cached
        if not os.path.exists(cached):
            todo.append((segments, cached, source_path, name))
    if todo:
        os.makedirs(cache_dir, exist_ok=True)
        with concurrent.futures.ThreadPoolExecutor(max_workers=max(1, jobs)) as pool:
            list(pool.map(_make, todo))
    out = {}
    for rel, cached in files.items():
        with open(cached, "rb") as f:
            out[rel] = f.read()
    return out
