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


def expand_names(pattern):
    """[(name, numbers)] of a name holding ranges: "a_{0..1}_{2..3}" gives a_0_2 (0, 2), a_0_3 (0, 3), ..."""
    open_at = pattern.find("{")
    dots = pattern.find("..", open_at)
    close = pattern.find("}", open_at)
    if open_at < 0 or dots < 0 or close < 0 or dots > close:
        return [(pattern, ())]
    try:
        first, last = int(pattern[open_at + 1:dots]), int(pattern[dots + 2:close])
    except ValueError:
        return [(pattern, ())]
    out = []
    for n in range(first, last + 1):
        for rest, numbers in expand_names(pattern[close + 1:]):
            out.append((pattern[:open_at] + str(n) + rest, (n,) + numbers))
    return out


def range_variables(numbers):
    """The placeholders of a name's range numbers: "n" (the first), "n0", "n1", ..."""
    variables = {"n": numbers[0] if numbers else 0}
    variables.update({f"n{i}": v for i, v in enumerate(numbers)})
    return variables


def _initials(text):
    words = [w for w in str(text).replace("-", " ").split() if w]
    return "".join(w[0] for w in words[:2]).upper() or "?"


def substitute(value, variables, lists, source, item):
    """The value with every "{name}" or "{name|filter}" in its strings replaced from the variables.
    Filters, applied left to right: "initials" (first letters of the first two words), "list:L" (the entry
    of the list L at the value's index, the last one past the end), "add:K", "div:K", "mod:K" (whole
    numbers). A string that is one placeholder alone takes the value itself (a number, a list)."""
    if isinstance(value, dict):
        return {k: substitute(v, variables, lists, source, item) for k, v in value.items()}
    if isinstance(value, list):
        return [substitute(v, variables, lists, source, item) for v in value]
    if not isinstance(value, str) or "{" not in value:
        return value
    out, rest = "", value
    while "{" in rest:
        head, _, tail = rest.partition("{")
        body, closed, rest = tail.partition("}")
        if not closed:
            fail(source, item, f"unclosed '{{' in '{value}'")
        name, *filters = body.split("|")
        if name not in variables:
            fail(source, item, f"'{{{body}}}' names no field or number (have {', '.join(sorted(variables))})")
        v = variables[name]
        for flt in filters:
            if flt == "initials":
                v = _initials(v)
            elif flt.startswith("list:"):
                entries = lists.get(flt[5:])
                if not isinstance(entries, list) or not entries or not isinstance(v, int):
                    fail(source, item, f"'{{{body}}}': no list '{flt[5:]}' or no whole number to index it")
                v = entries[min(max(v, 0), len(entries) - 1)]
            elif flt.startswith(("add:", "div:", "mod:")) and isinstance(v, int) and flt[4:].lstrip("-").isdigit():
                k = int(flt[4:])
                v = v + k if flt[:3] == "add" else (v // k if flt[:3] == "div" else v % k)
            else:
                fail(source, item, f"'{{{body}}}': unknown filter '{flt}' (or not a whole number)")
        if value == "{" + body + "}" and not isinstance(v, str):
            return v
        out += head + str(v)
    return out + rest


def digest(*parts):
    """A short hex digest of texts, bytes and JSON values, for cache keys."""
    h = hashlib.sha256()
    for part in parts:
        if isinstance(part, str):
            part = part.encode("utf-8")
        elif not isinstance(part, bytes):
            part = json.dumps(part, sort_keys=True).encode("utf-8")
        h.update(len(part).to_bytes(8, "little"))
        h.update(part)
    return h.hexdigest()[:24]


def tools_digest():
    """Changes whenever a tool of this folder changes, so cached outputs of older tools are not reused."""
    folder = os.path.dirname(os.path.abspath(__file__))
    parts = []
    for name in sorted(os.listdir(folder)):
        if name.endswith(".py"):
            with open(os.path.join(folder, name), "rb") as f:
                parts.append(name.encode() + f.read())
    return digest(*parts)


class Cache:
    """Outputs of earlier runs by key under one folder: a step whose inputs did not change is not run again."""

    def __init__(self, folder):
        self.folder = folder

    def path(self, kind, key, suffix=""):
        return os.path.join(self.folder, kind, key + suffix)

    def get(self, kind, key, suffix=""):
        try:
            with open(self.path(kind, key, suffix), "rb") as f:
                return f.read()
        except OSError:
            return None

    def put(self, kind, key, data, suffix=""):
        write_if_changed(self.path(kind, key, suffix), data)
