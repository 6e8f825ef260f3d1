#!/usr/bin/env python3
"""Generates benchmark crates: N mixed types, each deriving through one mode.

The types are the same in every mode (one seed): structs with named fields,
tuple structs, unit structs, generic structs with a lifetime, and enums of 3
to 10 variants (unit, tuple and struct variants). Modes:

  wexel  #[derive(wexel::Encode, wexel::Decode)]
  serde  #[derive(serde::Serialize, serde::Deserialize)]
  noop   #[derive(NoopEncode, NoopDecode)]: two derives that return nothing
  replay #[derive(ReplayEncode, ReplayDecode)]: two derives that return, for
         each type, the text wexel's derive generates for it, lexed by the
         compiler, and write it to the same export file (see
         replay_macro_source); the floor for this output
  hand   no derive; Encode, Decode and BorrowDecode impls written out in the
         shape the wexel derives generate
  plain  the types alone: the baseline the others are measured against

Usage: gen.py MODE N [--seed S] [-o FILE]   (prints the crate's lib.rs)
"""

import argparse
import random
import sys

MODES = ("wexel", "serde", "noop", "replay", "hand", "plain")

# Field types every mode can encode and decode, owned so that Decode applies.
SCALARS = [
    "u8", "u16", "u32", "u64", "i16", "i32", "i64", "bool", "char", "f32", "f64",
    "String", "Vec<u8>", "Vec<u32>", "Option<u32>", "Option<String>", "(u8, u32)",
    "[u8; 4]", "Box<u64>",
]


class Type:
    """One generated type: its kind, name and fields or variants."""

    def __init__(self, kind, name, fields=None, variants=None):
        self.kind = kind  # "named", "tuple", "unit", "generic", "enum"
        self.name = name
        # named/generic: [(name, type)]; tuple: [type]
        self.fields = fields or []
        # enum: [(name, "unit" | "tuple" | "named", fields)]
        self.variants = variants or []


def field_type(rng, earlier):
    """A scalar type, or now and then a type generated earlier."""
    if earlier and rng.random() < 0.15:
        target = rng.choice(earlier)
        return rng.choice([target, f"Option<{target}>", f"Vec<{target}>"])
    return rng.choice(SCALARS)


def make_types(n, seed=1):
    rng = random.Random(seed)
    kinds = ["named"] * 4 + ["tuple"] * 2 + ["unit"] + ["generic"] + ["enum"] * 2
    types = []
    # Non-generic types later types may hold as fields.
    earlier = []
    for i in range(n):
        kind = kinds[i % len(kinds)]
        name = f"T{i}"
        if kind == "named":
            t = Type(kind, name, fields=[(f"f{k}", field_type(rng, earlier)) for k in range(rng.randint(2, 8))])
        elif kind == "tuple":
            t = Type(kind, name, fields=[field_type(rng, earlier) for _ in range(rng.randint(1, 4))])
        elif kind == "unit":
            t = Type(kind, name)
        elif kind == "generic":
            fields = [("value", "T")]
            fields += [(f"f{k}", field_type(rng, earlier)) for k in range(rng.randint(1, 4))]
            fields.append(("marker", "core::marker::PhantomData<&'a ()>"))
            t = Type(kind, name, fields=fields)
        else:
            variants = []
            for v in range(rng.randint(3, 10)):
                shape = rng.choice(["unit", "tuple", "named"])
                if shape == "unit":
                    fields = []
                elif shape == "tuple":
                    fields = [field_type(rng, earlier) for _ in range(rng.randint(1, 3))]
                else:
                    fields = [(f"f{k}", field_type(rng, earlier)) for k in range(rng.randint(1, 3))]
                variants.append((f"V{v}", shape, fields))
            t = Type(kind, name, variants=variants)
        types.append(t)
        if kind != "generic":
            earlier.append(name)
    return types


def declaration(t):
    """The Rust item, without attributes."""
    if t.kind == "unit":
        return f"pub struct {t.name};\n"
    if t.kind == "tuple":
        return f"pub struct {t.name}({', '.join('pub ' + f for f in t.fields)});\n"
    if t.kind in ("named", "generic"):
        generics = "<'a, T>" if t.kind == "generic" else ""
        body = "".join(f"    pub {n}: {ty},\n" for n, ty in t.fields)
        return f"pub struct {t.name}{generics} {{\n{body}}}\n"
    lines = [f"pub enum {t.name} {{\n"]
    for vname, shape, fields in t.variants:
        if shape == "unit":
            lines.append(f"    {vname},\n")
        elif shape == "tuple":
            lines.append(f"    {vname}({', '.join(fields)}),\n")
        else:
            lines.append(f"    {vname} {{ {', '.join(f'{n}: {ty}' for n, ty in fields)} }},\n")
    lines.append("}\n")
    return "".join(lines)


W = "::wexel"
RESULT = "::core::result::Result"


def hand_impls(t):
    """Encode, Decode and BorrowDecode impls in the derives' shape."""
    name = t.name
    if t.kind == "generic":
        enc_head = f"impl<'a, T> {W}::Encode for {name}<'a, T> where T: {W}::Encode"
        dec_head = f"impl<'a, T, __Context> {W}::Decode<__Context> for {name}<'a, T> where T: {W}::Decode<__Context>"
        bdec_head = (f"impl<'__de, 'a, T, __Context> {W}::BorrowDecode<'__de, __Context> for {name}<'a, T> "
                     f"where T: {W}::de::BorrowDecode<'__de, __Context>, '__de: 'a")
    else:
        enc_head = f"impl {W}::Encode for {name}"
        dec_head = f"impl<__Context> {W}::Decode<__Context> for {name}"
        bdec_head = f"impl<'__de, __Context> {W}::BorrowDecode<'__de, __Context> for {name}"
    enc_sig = (f"    fn encode<__E: {W}::enc::Encoder>(&self, encoder: &mut __E) -> "
               f"{RESULT}<(), {W}::error::EncodeError> {{\n")
    dec_sig = (f"    fn decode<__D: {W}::de::Decoder<Context = __Context>>(decoder: &mut __D) -> "
               f"{RESULT}<Self, {W}::error::DecodeError> {{\n")
    bdec_sig = (f"    fn borrow_decode<__D: {W}::de::BorrowDecoder<'__de, Context = __Context>>(decoder: &mut __D) -> "
                f"{RESULT}<Self, {W}::error::DecodeError> {{\n")
    dec_call = f"{W}::Decode::decode(decoder)?"
    bdec_call = f"{W}::BorrowDecode::<'_, __Context>::borrow_decode(decoder)?"

    if t.kind != "enum":
        if t.kind == "tuple":
            members = [str(k) for k in range(len(t.fields))]
        else:
            members = [n for n, _ in t.fields]
        enc_body = "".join(f"        {W}::Encode::encode(&self.{m}, encoder)?;\n" for m in members)
        enc_body += f"        {RESULT}::Ok(())\n"

        def dec_body(call):
            inner = "".join(f"            {m}: {call},\n" for m in members)
            return f"        {RESULT}::Ok(Self {{\n{inner}        }})\n" if members else f"        {RESULT}::Ok(Self {{}})\n"

        return (f"{enc_head} {{\n{enc_sig}{enc_body}    }}\n}}\n\n"
                f"{dec_head} {{\n{dec_sig}{dec_body(dec_call)}    }}\n}}\n\n"
                f"{bdec_head} {{\n{bdec_sig}{dec_body(bdec_call)}    }}\n}}\n")

    arms = []
    for index, (vname, shape, fields) in enumerate(t.variants):
        if shape == "unit":
            pattern, names = f"Self::{vname}", []
        elif shape == "tuple":
            names = [f"field_{k}" for k in range(len(fields))]
            pattern = f"Self::{vname}({', '.join(names)})"
        else:
            names = [n for n, _ in fields]
            pattern = f"Self::{vname} {{ {', '.join(names)} }}"
        body = f"                <u32 as {W}::Encode>::encode(&({index}u32), encoder)?;\n"
        body += "".join(f"                {W}::Encode::encode({n}, encoder)?;\n" for n in names)
        body += f"                {RESULT}::Ok(())\n"
        arms.append(f"            {pattern} => {{\n{body}            }}\n")
    enc_body = "        match self {\n" + "".join(arms) + "        }\n"

    def dec_body(call):
        lines = [f"        let variant_index = <u32 as {W}::Decode::<__D::Context>>::decode(decoder)?;\n",
                 "        match variant_index {\n"]
        for index, (vname, shape, fields) in enumerate(t.variants):
            if shape == "unit":
                members = []
            elif shape == "tuple":
                members = [str(k) for k in range(len(fields))]
            else:
                members = [n for n, _ in fields]
            inner = "".join(f"                {m}: {call},\n" for m in members)
            lines.append(f"            {index}u32 => {RESULT}::Ok(Self::{vname} {{\n{inner}            }}),\n")
        last = len(t.variants) - 1
        lines.append(f"            variant => {RESULT}::Err({W}::error::DecodeError::UnexpectedVariant {{\n"
                     f"                found: variant,\n"
                     f"                type_name: \"{name}\",\n"
                     f"                allowed: &{W}::error::AllowedEnumVariants::Range {{ min: 0, max: {last} }},\n"
                     f"            }}),\n")
        lines.append("        }\n")
        return "".join(lines)

    enum_dec = f"{W}::Decode::<__D::Context>::decode(decoder)?"
    enum_bdec = f"{W}::BorrowDecode::<__D::Context>::borrow_decode(decoder)?"
    return (f"{enc_head} {{\n{enc_sig}{enc_body}    }}\n}}\n\n"
            f"{dec_head} {{\n{dec_sig}{dec_body(enum_dec)}    }}\n}}\n\n"
            f"{bdec_head} {{\n{bdec_sig}{dec_body(enum_bdec)}    }}\n}}\n")


def crate_source(mode, n, seed=1):
    if mode not in MODES:
        raise ValueError(f"unknown mode {mode!r}")
    out = [f"//! {n} generated types; mode `{mode}`.\n",
           "#![allow(dead_code, non_camel_case_types, clippy::all)]\n\n"]
    derive = {
        "wexel": "#[derive(wexel::Encode, wexel::Decode)]\n",
        "serde": "#[derive(serde::Serialize, serde::Deserialize)]\n",
        "noop": "#[derive(wexel_bench_noop::NoopEncode, wexel_bench_noop::NoopDecode)]\n",
        "replay": "#[derive(wexel_bench_replay::ReplayEncode, wexel_bench_replay::ReplayDecode)]\n",
        "hand": "",
        "plain": "",
    }[mode]
    for t in make_types(n, seed):
        out.append(derive)
        out.append(declaration(t))
        if mode == "hand":
            out.append("\n")
            out.append(hand_impls(t))
        out.append("\n")
    return "".join(out)


def wide_crate_source(mode, n):
    """A crate of two wide types, for the growth with the fields of one
    type: a struct of `n` fields and an enum of `n` variants (one field
    each), deriving through `mode`, which is wexel, replay or plain."""
    derive = {
        "wexel": "#[derive(wexel::Encode, wexel::Decode)]\n",
        "replay": "#[derive(wexel_bench_replay::ReplayEncode, wexel_bench_replay::ReplayDecode)]\n",
        "plain": "",
    }[mode]
    fields = "".join(f"    pub f{k}: {SCALARS[k % len(SCALARS)]},\n" for k in range(n))
    variants = "".join(f"    V{k}({SCALARS[k % len(SCALARS)]}),\n" for k in range(n))
    return (f"//! A struct of {n} fields and an enum of {n} variants; mode `{mode}`.\n"
            "#![allow(dead_code, clippy::all)]\n\n"
            f"{derive}pub struct Wide {{\n{fields}}}\n\n{derive}pub enum Many {{\n{variants}}}\n")


def raw_string(text):
    """A Rust raw string literal holding `text`."""
    hashes = "#"
    while f'"{hashes}' in text:
        hashes += "#"
    return f'r{hashes}"{text}"{hashes}'


# The export of the wexel derives (Generator::export_to_file), step for
# step: from the crate's directory (CARGO_MANIFEST_DIR) up, the first
# directory holding a `target` entry gets target/generated/wexel/
# NAME_TRAIT.rs; a file that already holds the text is left alone (every
# rebuild), else the text goes to a temporary file renamed over it; a
# directory that cannot be made ends the search, a file that cannot be
# created moves it one level up.
EXPORT_SOURCE = """\
static TEMP_COUNTER: AtomicUsize = AtomicUsize::new(0);

fn export(name: &str, suffix: &str, text: &str) {
    let Some(manifest_dir) = std::env::var_os("CARGO_MANIFEST_DIR") else { return };
    let file_name = format!("{name}_{suffix}.rs");
    let mut dir = Some(PathBuf::from(manifest_dir));
    while let Some(here) = dir {
        let candidate = here.join("target");
        if std::fs::metadata(&candidate).is_ok() {
            let out_dir = candidate.join("generated").join("wexel");
            let path = out_dir.join(&file_name);
            if std::fs::read(&path).is_ok_and(|held| held == text.as_bytes()) {
                return;
            }
            if std::fs::create_dir_all(&out_dir).is_err() {
                return;
            }
            let temp = out_dir.join(format!(
                "{file_name}.tmp.{}.{}",
                std::process::id(),
                TEMP_COUNTER.fetch_add(1, Ordering::Relaxed)
            ));
            if let Ok(mut file) = std::fs::File::create(&temp) {
                if file.write_all(text.as_bytes()).is_err() {
                    let _ = std::fs::remove_file(&temp);
                    return;
                }
                drop(file);
                if std::fs::rename(&temp, &path).is_ok() {
                    return;
                }
                let _ = std::fs::remove_file(&temp);
            }
        }
        dir = here.parent().map(|parent| parent.to_path_buf());
    }
}

"""


def replay_macro_source(encode, decode):
    """lib.rs of the replay derives, given {type name: generated text} for
    Encode and for Decode. Each derive finds the type's name after `struct`
    or `enum`, writes the text to the export file the wexel derives write,
    found by the same search (see export()), and returns the text through
    `TokenStream::from_str`: what any derive producing this output costs at
    least, since the compiler lexes and parses it either way and the export
    is part of the derive's job."""
    def table(name, texts):
        rows = "".join(f"    ({raw_string(k)}, {raw_string(texts[k])}),\n" for k in sorted(texts))
        return f"static {name}: &[(&str, &str)] = &[\n{rows}];\n\n"

    return ("//! Generated by bench/gen.py: replays the wexel derives' output.\n"
            "extern crate proc_macro;\n\n"
            "use proc_macro::{TokenStream, TokenTree};\n"
            "use std::io::Write;\n"
            "use std::path::PathBuf;\n"
            "use std::sync::atomic::{AtomicUsize, Ordering};\n\n"
            + table("ENCODE", encode) + table("DECODE", decode) +
            EXPORT_SOURCE +
            "fn replay(table: &[(&str, &str)], suffix: &str, input: TokenStream) -> TokenStream {\n"
            "    let mut after_keyword = false;\n"
            "    for tree in input {\n"
            "        if let TokenTree::Ident(ident) = tree {\n"
            "            let name = ident.to_string();\n"
            "            if after_keyword {\n"
            "                let i = table.binary_search_by(|(k, _)| (*k).cmp(name.as_str())).expect(\"a type of the table\");\n"
            "                export(&name, suffix, table[i].1);\n"
            "                return table[i].1.parse().expect(\"replayed text lexes\");\n"
            "            }\n"
            "            after_keyword = name == \"struct\" || name == \"enum\";\n"
            "        }\n"
            "    }\n"
            "    panic!(\"no struct or enum\")\n"
            "}\n\n"
            "#[proc_macro_derive(ReplayEncode, attributes(wexel))]\n"
            "pub fn replay_encode(input: TokenStream) -> TokenStream {\n"
            "    replay(ENCODE, \"Encode\", input)\n"
            "}\n\n"
            "#[proc_macro_derive(ReplayDecode, attributes(wexel))]\n"
            "pub fn replay_decode(input: TokenStream) -> TokenStream {\n"
            "    replay(DECODE, \"Decode\", input)\n"
            "}\n")


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("mode", choices=MODES)
    parser.add_argument("n", type=int)
    parser.add_argument("--seed", type=int, default=1)
    parser.add_argument("-o", "--output")
    args = parser.parse_args()
    text = crate_source(args.mode, args.n, args.seed)
    if args.output:
        with open(args.output, "w") as f:
            f.write(text)
    else:
        sys.stdout.write(text)


if __name__ == "__main__":
    main()
