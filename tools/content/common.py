"""Helpers shared by the content tools: deterministic seeds, palette lookup, failing with the source named."""
import hashlib
import json
import os
import sys


class ContentError(Exception):
    """A defect of the sources: the message names the source file and the item."""


def fail(source, item, what):
    raise ContentError(f"{source}: {item}: {what}")


def run_main(main):
    """Runs a tool's main, turning a content defect into one line on stderr and exit status 1."""
    try:
        main(sys.argv[1:])
    except ContentError as error:
        print(f"content: {error}", file=sys.stderr)
        sys.exit(1)


def seed_of(name):
    """A per-name seed: the same name gives the same pictures and sounds on every build."""
    return int.from_bytes(hashlib.sha256(name.encode("utf-8")).digest()[:8], "little")


def load_json(path):
    try:
        with open(path, encoding="utf-8") as f:
            return json.load(f)
    except (OSError, ValueError) as error:
        raise ContentError(f"{path}: cannot be read as JSON ({error})")


def write_if_changed(path, data):
    """Writes bytes only when they differ, so unchanged outputs keep their times and later steps stay put."""
    os.makedirs(os.path.dirname(path) or ".", exist_ok=True)
    try:
        with open(path, "rb") as f:
            if f.read() == data:
                return
    except OSError:
        pass
    tmp = path + ".tmp"
    with open(tmp, "wb") as f:
        f.write(data)
    os.replace(tmp, path)


class Palette:
    """Named colours of content/art/palette.json; a colour is a name or an [r, g, b(, a)] list."""

    def __init__(self, path):
        self.path = path
        self.colours = load_json(path)

    def colour(self, value, source, item):
        if isinstance(value, str):
            if value not in self.colours:
                fail(source, item, f"colour '{value}' is not in {self.path}")
            value = self.colours[value]
        if (not isinstance(value, list) or len(value) not in (3, 4)
                or not all(isinstance(c, int) and 0 <= c <= 255 for c in value)):
            fail(source, item, f"colour {value!r} must be a palette name or [r, g, b(, a)]")
        return tuple(value) if len(value) == 4 else tuple(value) + (255,)
