#!/usr/bin/env python3
"""Builds the fixture crate with its expected expansion pasted in.

Copies tests/expand_crate/src into a temporary directory, removes our
derives (Encode, Decode, BorrowDecode under any path) from every derive list,
checks that crate.expanded holds a chunk for each of them (found here from the
sources), puts each chunk right after the type it was made for, and
adds `use PATH as _;` for every path the chunks are headed with, so that the
compiler confirms each module path. The copy is then built with cargo,
offline, against the runtime in runtime/wexel without its derives: it
compiles only when the expansion is what the derives would have given the
compiler. The temporary directory is removed at the end, pass or fail.
"""
import os
import re
import shutil
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(os.path.dirname(HERE))
OURS = {"Encode", "Decode", "BorrowDecode"}
HEADER = re.compile(r"^// (\S+): (Encode|Decode|BorrowDecode)$")


def chunks(golden):
    """(path, trait, code) for each headed chunk of a golden file, in order."""
    found = []
    for line in golden.splitlines(keepends=True):
        m = HEADER.match(line.rstrip("\n"))
        if m:
            found.append([m.group(1), m.group(2), ""])
        elif found:
            found[-1][2] += line
    return found


DERIVE = re.compile(r"\bderive\(([^()]*)\)")
DEFINITION = re.compile(r"\b(struct|enum|union)\s+(\$?\w+)")


def our_derives(text):
    """(name, trait) for each of our derives the types of `text` name, found
    here independently of the tool; types made by macros and unions, which
    get no expansion, are left out."""
    found = []
    for m in DERIVE.finditer(text):
        kind, name = DEFINITION.search(text, m.end()).groups()
        if kind == "union" or name.startswith("$"):
            continue
        found += [(name, p.split("::")[-1].strip()) for p in m.group(1).split(",") if p.split("::")[-1].strip() in OURS]
    return found


def strip_derives(text):
    def keep(m):
        paths = [p.strip() for p in m.group(1).split(",") if p.strip()]
        kept = [p for p in paths if p.split("::")[-1].strip() not in OURS]
        return "derive(" + ", ".join(kept) + ")"

    return DERIVE.sub(keep, text)


def item_end(text, start):
    """Index just past the struct, enum or union definition whose name ends
    at `start`: its closing brace, or the `;` of a tuple or unit struct."""
    depth = 0
    for i in range(start, len(text)):
        c = text[i]
        if c in "([{":
            depth += 1
        elif c in ")]}":
            depth -= 1
            if depth == 0 and c == "}":
                return i + 1
        elif c == ";" and depth == 0:
            return i + 1
    raise SystemExit(f"check_pasted: no end of the item at offset {start}")


def paste(src, pieces):
    files = {}
    wanted = []
    for dirpath, _, names in os.walk(src):
        for name in names:
            if name.endswith(".rs"):
                path = os.path.join(dirpath, name)
                with open(path, encoding="utf-8") as f:
                    text = f.read()
                wanted += our_derives(text)
                files[path] = strip_derives(text)
    got = [(path.rsplit("::", 1)[-1], trait) for path, trait, _ in pieces]
    if sorted(got) != sorted(wanted):
        raise SystemExit(f"check_pasted: crate.expanded has {sorted(got)}, the fixture derives {sorted(wanted)}")
    inserts = {}  # file -> {offset: [code, ...]}
    for path, _, code in pieces:
        name = path.rsplit("::", 1)[-1]
        pattern = re.compile(r"\b(?:struct|enum|union)\s+" + re.escape(name) + r"\b")
        hits = [(f, m) for f, text in files.items() for m in pattern.finditer(text)]
        if len(hits) != 1:
            raise SystemExit(f"check_pasted: `{name}` is defined {len(hits)} times in the fixture; names must be unique")
        f, m = hits[0]
        inserts.setdefault(f, {}).setdefault(item_end(files[f], m.end()), []).append(code)
    for f, at in inserts.items():
        text = files[f]
        for offset in sorted(at, reverse=True):
            text = text[:offset] + "\n\n" + "".join(at[offset]) + text[offset:]
        files[f] = text
    lib = os.path.join(src, "lib.rs")
    files[lib] += "\n" + "".join(f"use {p} as _;\n" for p in dict.fromkeys(p for p, _, _ in pieces))
    for path, text in files.items():
        with open(path, "w", encoding="utf-8") as f:
            f.write(text)


def main():
    with open(os.path.join(HERE, "crate.expanded"), encoding="utf-8") as f:
        pieces = chunks(f.read())
    if not pieces:
        raise SystemExit("check_pasted: crate.expanded holds no expansion")
    work = tempfile.mkdtemp(prefix="wexel_expand_crate_")
    try:
        crate = os.path.join(work, "crate")
        shutil.copytree(os.path.join(HERE, "src"), os.path.join(crate, "src"))
        paste(os.path.join(crate, "src"), pieces)
        with open(os.path.join(crate, "Cargo.toml"), "w", encoding="utf-8") as f:
            f.write(
                '[package]\nname = "expand-crate-pasted"\nversion = "0.0.0"\nedition = "2021"\npublish = false\n\n'
                f'[dependencies]\nwexel = {{ path = "{os.path.join(ROOT, "runtime", "wexel")}", default-features = false }}\n\n'
                "[workspace]\n"
            )
        os.makedirs(os.path.join(crate, ".cargo"))
        shutil.copy(os.path.join(ROOT, "runtime", ".cargo", "config.toml"), os.path.join(crate, ".cargo"))
        env = dict(os.environ, CARGO_TARGET_DIR=os.path.join(work, "target"))
        result = subprocess.run(["cargo", "build", "--offline", "--quiet"], cwd=crate, env=env)
        if result.returncode != 0:
            print(f"check_pasted: the pasted expansion of tests/expand_crate does not build", file=sys.stderr)
            return 1
    finally:
        shutil.rmtree(work, ignore_errors=True)
    print(f"check_pasted: {len(pieces)} expansions pasted into tests/expand_crate build")
    return 0


if __name__ == "__main__":
    sys.exit(main())
