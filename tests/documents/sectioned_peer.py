#!/usr/bin/env python3
"""An independent reader and writer of sectioned documents (.ctd, .stxt) and boilerplate
documents (.wgBoiler), for checking the program's own.

  sectioned_peer.py write PATH
      stdin: a JSON object
        "sections": [[name, [line, ...]], ...]      (.ctd, .stxt)
        "properties": {"Title": ..., ...}, "notes": [line, ...], "guid": "{...}",
        "empty": [line, ...], "options": {"LastSection": 0, ...},
        "boilers": [[name, [line, ...]], ...], "created": "..."     (.wgBoiler)
        "names": [name, ...]    the list as written, when it must differ from the texts
        "extra": {"SectionName": [["key", "value"], ...], ...}      written after the rest
  sectioned_peer.py read PATH
      prints a JSON object: "sections" (or "boilers") in list order, each [name, lines] with
      lines null when the list names a section the file lacks; "properties", "notes", "guid",
      "empty", "options", "created"; "other": every section the format does not name, its
      lines verbatim as [key, value] (or [line] without "="); "crlf": every line ends CR LF;
      "canonical": the text is exactly its sections, each followed by one blank line;
      "zlib_header": the first two bytes of a .ctd.

Exit status 2: the file is damaged (no whole zlib stream, not UTF-8, a list that lacks items).
"""

import json
import re
import sys
import uuid
import zlib

PROPERTY_KEYS = ["Title", "Author", "Website", "EMail", "Subject", "Category", "Tags", "Rating",
                 "Genre", "Summary"]
OPTION_KEYS = ["LastSection", "LastPos", "PanelWidth"]
CRLF = "\r\n"


class Damaged(Exception):
    pass


def kind_of(path):
    lower = path.lower()
    if lower.endswith(".ctd"):
        return "ctd"
    if lower.endswith(".stxt"):
        return "stxt"
    if lower.endswith(".wgboiler"):
        return "wgBoiler"
    raise SystemExit("sectioned_peer: unknown extension: " + path)


# --- writing

def section_text(name, pairs):
    out = ["[" + name + "]"]
    for pair in pairs:
        out.append(pair[0] if len(pair) == 1 else pair[0] + "=" + pair[1])
    return CRLF.join(out) + CRLF + CRLF


def numbered(lines):
    return [["Count", str(len(lines))]] + [[str(i + 1), line] for i, line in enumerate(lines)]


def build_sectioned(doc):
    guid = doc.get("guid") or "{" + str(uuid.uuid4()).upper() + "}"
    props = doc.get("properties", {})
    text = section_text("Header", [["GUIID", guid]])
    text += section_text("Properties", [[k, props.get(k, "")] for k in PROPERTY_KEYS])
    text += section_text("Properties_Notes", numbered(doc.get("notes", [])))
    sections = doc.get("sections", [])
    text += section_text("Sections", numbered(doc.get("names", [n for n, _ in sections])))
    for name, lines in sections:
        text += section_text("Section_" + name, numbered(lines))
    text += section_text("Section_Empty", numbered(doc.get("empty", [])))
    opts = {"LastSection": 0 if sections else -1, "LastPos": 0, "PanelWidth": 250}
    opts.update(doc.get("options", {}))
    text += section_text("Options", [[k, str(opts[k])] for k in OPTION_KEYS])
    return text


def build_boiler(doc):
    text = section_text("Header", [["Created", doc.get("created", "1/2/2024 10:11:12")]])
    boilers = doc.get("boilers", [])
    text += section_text("Boilers", numbered(doc.get("names", [n for n, _ in boilers])))
    for name, lines in boilers:
        text += section_text("Plate_" + name, numbered(lines))
    return text


def write(path, doc):
    kind = kind_of(path)
    text = build_boiler(doc) if kind == "wgBoiler" else build_sectioned(doc)
    for name, pairs in doc.get("extra", {}).items():
        text += section_text(name, pairs)
    data = text.encode("utf-8")
    if kind == "ctd":
        data = zlib.compress(data, 9)
    with open(path, "wb") as f:
        f.write(data)


# --- reading

def inflate(data):
    d = zlib.decompressobj()
    try:
        out = d.decompress(data) + d.flush()
    except zlib.error as e:
        raise Damaged("not a zlib stream: %s" % e)
    if not d.eof:
        raise Damaged("the zlib stream is cut short")
    if d.unused_data:
        raise Damaged("bytes after the zlib stream")
    return out


def parse(text):
    """Sections in file order: (name, [raw lines]) with blank lines dropped."""
    sections = []
    for line in text.split("\n"):
        line = line[:-1] if line.endswith("\r") else line
        if line == "":
            continue
        if line.startswith("[") and line.endswith("]") and len(line) >= 2:
            sections.append((line[1:-1], []))
        elif sections:
            sections[-1][1].append(line)
    return sections


def pairs_of(lines):
    return [line.split("=", 1) if "=" in line else [line] for line in lines]


def lookup(lines, key):
    """The first value of the key (case-insensitive), or None."""
    for pair in pairs_of(lines):
        if len(pair) == 2 and pair[0].lower() == key.lower():
            return pair[1]
    return None


def read_list(name, lines):
    if lines is None:
        return []
    raw = lookup(lines, "Count")
    if raw is None:
        return []
    if not re.fullmatch(r"[0-9]+", raw):
        raise Damaged("%s: Count is %r" % (name, raw))
    count = int(raw)
    values = {}
    for pair in pairs_of(lines):
        if len(pair) == 2:
            values.setdefault(pair[0], pair[1])
    missing = [str(i) for i in range(1, min(count, len(lines)) + 1) if str(i) not in values]
    if count > len(lines) or missing:
        raise Damaged("%s: Count=%d but items are missing" % (name, count))
    return [values[str(i)] for i in range(1, count + 1)]


def read(path):
    kind = kind_of(path)
    with open(path, "rb") as f:
        data = f.read()
    out = {"form": kind}
    if kind == "ctd":
        out["zlib_header"] = data[:2].hex()
        data = inflate(data)
    try:
        text = data.decode("utf-8")
    except UnicodeDecodeError as e:
        raise Damaged("not UTF-8: %s" % e)
    out["crlf"] = "\n" not in text.replace("\r\n", "") and "\r" not in text.replace("\r\n", "")
    sections = parse(text)
    out["canonical"] = text == "".join(section_text(n, pairs_of(l)) for n, l in sections)
    by_name = {}
    for name, lines in sections:
        by_name.setdefault(name.lower(), lines)
    out["duplicates"] = sorted({n for n, _ in sections if sum(m.lower() == n.lower() for m, _ in sections) > 1})
    known = set()

    def take(name):
        known.add(name.lower())
        return by_name.get(name.lower())

    if kind == "wgBoiler":
        out["created"] = lookup(take("Header") or [], "Created")
        names = read_list("Boilers", take("Boilers"))
        out["boilers"] = [[n, read_list("Plate_" + n, take("Plate_" + n)) if ("plate_" + n).lower() in by_name
                           else None] for n in names]
    else:
        out["guid"] = lookup(take("Header") or [], "GUIID")
        props = take("Properties") or []
        out["properties"] = {k: lookup(props, k) for k in PROPERTY_KEYS}
        out["notes"] = read_list("Properties_Notes", take("Properties_Notes"))
        names = read_list("Sections", take("Sections"))
        out["sections"] = [[n, read_list("Section_" + n, take("Section_" + n))
                            if ("section_" + n).lower() in by_name else None] for n in names]
        out["empty"] = read_list("Section_Empty", take("Section_Empty"))
        opts = take("Options") or []
        out["options"] = {k: lookup(opts, k) for k in OPTION_KEYS}
    out["other"] = {name: pairs_of(lines) for name, lines in sections if name.lower() not in known}
    return out


def main():
    if len(sys.argv) != 3 or sys.argv[1] not in ("read", "write"):
        print(__doc__, file=sys.stderr)
        return 1
    command, path = sys.argv[1], sys.argv[2]
    try:
        if command == "write":
            write(path, json.loads(sys.stdin.buffer.read().decode("utf-8")))
        else:
            sys.stdout.write(json.dumps(read(path), ensure_ascii=True))
    except Damaged as e:
        print("sectioned_peer: " + str(e), file=sys.stderr)
        return 2
    return 0


if __name__ == "__main__":
    sys.exit(main())
