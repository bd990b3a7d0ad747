#!/usr/bin/env python3
"""An independent reader and writer of Wren text documents, for checking the program's own.

  wren_peer.py write PATH [--password P] [--text]
      stdin: a JSON object with any header keys and "Content" (a list of lines);
      with --text, stdin is the body as UTF-8 text, lines split at LF.
  wren_peer.py read PATH [--password P] [--author A]
      prints a JSON object of the header keys, "Content", and "Form" (plain or encrypted).

Exit status 2: the file is damaged or the password does not open it.
"""

import argparse
import base64
import json
import re
import sys

try:
    from Cryptodome.Cipher import Blowfish   # Debian's python3-pycryptodome
except ImportError:
    from Crypto.Cipher import Blowfish

STRING_KEYS = ["Title", "Author", "Subject", "Email", "Website", "Category"]
HEADER_KEYS = STRING_KEYS + ["Encrypt", "WordCountGoal", "WordCountCurrent", "Pos", "RichPenwell"]
BOOL_KEYS = {"Encrypt", "RichPenwell"}
CRLF = b"\r\n"


class Refused(Exception):
    pass


# --- cipher: Blowfish ECB, zero padding, each 32-bit half of a block stored little-endian

def _cipher(password):
    key = password.encode("utf-8")[:56]
    if not key:
        raise Refused("empty password")
    # The key schedule reads the key cyclically, so a short key repeated is the same key;
    # the library wants at least four bytes.
    while len(key) < 4:
        key += password.encode("utf-8")[:56]
    return Blowfish.new(key, Blowfish.MODE_ECB)


def _swap_halves(data):
    out = bytearray(len(data))
    for i in range(0, len(data), 4):
        out[i:i + 4] = data[i:i + 4][::-1]
    return bytes(out)


def encrypt_line(line, cipher):
    if not line:
        return b""
    padded = line + b"\0" * (-len(line) % 8)
    return base64.b64encode(_swap_halves(cipher.encrypt(_swap_halves(padded))))


BASE64_LINE = re.compile(rb"^[A-Za-z0-9+/]*={0,2}$")


def decrypt_line(line, cipher):
    if not line:
        return b""
    if len(line) % 4 or not BASE64_LINE.match(line):
        raise Refused("not Base64")
    raw = base64.b64decode(line, validate=True)
    if not raw or len(raw) % 8:
        raise Refused("not whole blocks")
    plain = _swap_halves(cipher.decrypt(_swap_halves(raw)))
    cut = 0
    while cut < 7 and cut < len(plain) and plain[len(plain) - 1 - cut] == 0:
        cut += 1
    return plain[:len(plain) - cut]


# --- lines and the INI text

def split_lines(data):
    lines = re.split(rb"\r\n|\r|\n", data)
    if lines and lines[-1] == b"":
        lines.pop()
    return lines


def is_header_line(line):
    return line.lower() == b"[header]"


def decrypt_file(data, password):
    cipher = _cipher(password)
    lines = [decrypt_line(l, cipher) for l in split_lines(data)]
    if not lines or not is_header_line(lines[0]):
        raise Refused("wrong password")
    return lines


def parse_ini(lines):
    """Sections by lower-cased name (first one wins) to their (key, value) lines."""
    sections = {}
    current = None
    for line in lines:
        if not line:
            continue
        if len(line) >= 2 and line.startswith(b"[") and line.endswith(b"]"):
            name = line[1:-1].decode("utf-8", "replace").lower()
            current = None if name in sections else sections.setdefault(name, [])
            continue
        if current is not None and b"=" in line:
            key, value = line.split(b"=", 1)
            current.append((key.decode("utf-8", "replace").lower(), value))
    return sections


def lookup(section, key):
    for k, v in section:
        if k == key.lower():
            return v
    return None


def to_int(text, default):
    if text is None or not re.fullmatch(rb"[+-]?[0-9]+", text.strip(b" \t")):
        return default
    value = int(text)
    return value if -2**31 <= value < 2**31 else default


def read_document(lines, default_author):
    sections = parse_ini(lines)
    header = sections.get("header", [])
    doc = {}
    for key in STRING_KEYS:
        raw = lookup(header, key)
        doc[key] = raw.decode("utf-8", "replace") if raw is not None else (
            default_author if key == "Author" else "")
    doc["Encrypt"] = to_int(lookup(header, "Encrypt"), 0) != 0
    doc["WordCountGoal"] = to_int(lookup(header, "WordCountGoal"), 0)
    doc["WordCountCurrent"] = to_int(lookup(header, "WordCountCurrent"), 0)
    doc["Pos"] = to_int(lookup(header, "Pos"), 1)
    doc["RichPenwell"] = to_int(lookup(header, "RichPenwell"), 0) != 0
    content = sections.get("content", [])
    values = {}
    for k, v in content:
        values.setdefault(k, v)
    count = max(to_int(values.get("count"), 0), 0)
    numbers = [int(k) for k in values if re.fullmatch(r"[1-9][0-9]*", k) and int(k) <= count]
    last = max(numbers, default=0)
    doc["Content"] = [values.get(str(i), b"").decode("utf-8", "replace") for i in range(1, last + 1)]
    return doc


def write_document(doc):
    defaults = {"Encrypt": False, "WordCountGoal": 0, "WordCountCurrent": 0, "Pos": 1,
                "RichPenwell": False}

    def value(key):
        v = doc.get(key, defaults.get(key, ""))
        if key in BOOL_KEYS:
            return "1" if v else "0"
        return str(int(v)) if key not in STRING_KEYS else v

    out = [b"[Header]"]
    out += [(k + "=" + value(k)).encode("utf-8") for k in HEADER_KEYS]
    out += [b"", b"[Content]"]
    body = doc.get("Content", [])
    out.append(b"Count=%d" % len(body))
    out += [b"%d=" % (i + 1) + line.encode("utf-8") for i, line in enumerate(body)]
    out.append(b"")
    return out


def main():
    parser = argparse.ArgumentParser(description="Wren text documents, independently.")
    parser.add_argument("command", choices=["read", "write"])
    parser.add_argument("path")
    parser.add_argument("--password")
    parser.add_argument("--author", default="")
    parser.add_argument("--text", action="store_true")
    args = parser.parse_args()
    try:
        if args.command == "write":
            raw = sys.stdin.buffer.read().decode("utf-8")
            doc = {"Content": raw.split("\n")} if args.text else json.loads(raw)
            lines = write_document(doc)
            if args.password is not None:
                cipher = _cipher(args.password)
                lines = [encrypt_line(l, cipher) for l in lines]
            with open(args.path, "wb") as f:
                f.write(b"".join(l + CRLF for l in lines))
        else:
            with open(args.path, "rb") as f:
                data = f.read()
            first = split_lines(data)[:1]
            encrypted = bool(first) and not is_header_line(first[0])
            if encrypted:
                if args.password is None:
                    raise Refused("encrypted, no password given")
                lines = decrypt_file(data, args.password)
            else:
                lines = split_lines(data)
            doc = read_document(lines, args.author)
            doc["Form"] = "encrypted" if encrypted else ("plain" if first else "empty")
            sys.stdout.write(json.dumps(doc, ensure_ascii=True))
    except Refused as e:
        print("wren_peer: " + str(e), file=sys.stderr)
        return 2
    return 0


if __name__ == "__main__":
    sys.exit(main())
