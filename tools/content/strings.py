"""The strings step: content/strings/strings.txt ("key = text" lines, sorted, UTF-8; "#" comments) to
"fonts/strings.xml", an XML property list of key -> text. A "\\n" in a text stays the two characters."""
import plistlib

from common import fail


def build(source_path):
    entries, previous = {}, None
    with open(source_path, encoding="utf-8") as f:
        lines = f.read().split("\n")
    for number, line in enumerate(lines, start=1):
        if not line.strip() or line.lstrip().startswith("#"):
            continue
        key, sep, text = line.partition(" = ")
        key = key.strip()
        if not sep or not key:
            fail(source_path, f"line {number}", "must read \"key = text\"")
        if key in entries:
            fail(source_path, f"key '{key}'", f"defined twice (line {number})")
        if previous is not None and key < previous:
            fail(source_path, f"key '{key}'", f"out of order after '{previous}' (line {number}): keep the file sorted")
        entries[key] = text
        previous = key
    return plistlib.dumps(entries, fmt=plistlib.FMT_XML, sort_keys=True)
