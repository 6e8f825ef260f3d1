//! The C++ lexer against the compiler's: `lex_agrees!` fails to compile
//! unless both accept a text and make the same trees (kinds, texts, spacing,
//! delimiters). Texts both must reject are in tests/bridge/fixture, checked
//! by tests/diagnostics.rs.

use wexel_bridge_macros::lex_agrees;

// Every .rs file of the repository.
include!(concat!(env!("OUT_DIR"), "/repo_files.rs"));

#[test]
fn the_repository_walk_finds_the_sources() {
    for needle in ["macro/lib.rs", "macro/build.rs", "tests/bridge/check/tests/lexer.rs"] {
        assert!(
            REPO_FILES.iter().any(|f| f.ends_with(needle)),
            "{needle} not among {REPO_FILES:?}"
        );
    }
    assert!(REPO_FILES.iter().all(|f| !f.contains("/target/")));
}

// Identifiers and keywords, raw and Unicode.
lex_agrees!(
    "a _a a1 _ __ self Self crate super r#type r#match r#_x r#a1",
    "über ŝ 名前 Привет aé_x9 ǅx",
);

// Lifetimes, and where they end and character literals begin.
lex_agrees!(
    "'a 'static '_ 'über &'a T 'a: 'b",
    "'r#a",
    "'a' 'a 'ab",
    "'\\'' '\"' '\\\\' '\\n' '\\r' '\\t' '\\0' '\\x7f' '\\u{0}' '\\u{1F600}' '\\u{10FFFF}' 'é'",
);

// Strings of every kind.
lex_agrees!(
    r#""" "a\"b" "\\" "tab\there" "é ✓ \u{1F600}" "\x00\x7f""#,
    "\"multi\nline\" \"\\\n   continued\" \"cr\\r\\n\"",
    r###"r"" r"x" r#"a"b"# r##"#"#"## r"\n stays""###,
    r##"b"" b"abc\x80\xff\0" b'a' b'\xff' b'\'' b'"' br"x" br#"a"b"#"##,
    r##"c"" c"x" c"é" c"\u{1F600}" c"\x7f" cr"x" cr#"a"b"#"##,
);

// Numbers: bases, separators, exponents, suffixes, and what is not a float.
lex_agrees!(
    "0 1 1_000 0x_ff 0xDEAD_beef 0o17 0b1010 0b_1 1__2",
    "1u8 1i128 1usize 0xffu8 1_u32 1f32 1_f64 0b1u8 1e3_f64",
    "1.0 0.1_2 1.5e10 1e10 1E+5 2.5E-3 1e-0 1.0f64 1.0e3f32",
    "1. 1.. 1..2 1...2 1.foo 1.e3 x.0.1 t.0 1.0.0 0..=9",
);

// Punctuation: every character, runs of them, and spacing at the ends.
lex_agrees!(
    "! # $ % & * + , - . / : ; < = > ? @ ^ | ~",
    "-> => <= >= == != && || += -= *= /= %= ^= &= |= <<= >>= << >> :: .. ... ..= <-",
    "a+=b a + = b !a a! a!=b #[x] #![y] $x a::<b>::c",
    "a +",
);

// Comments and doc comments, including what is not a doc comment.
lex_agrees!(
    "a // line\nb /* block /* nested */ still */ c",
    "/**/ /***/ //// four /*** three */ x",
    "/// outer\nfn f() {}",
    "//! inner\n/*! inner block */ x",
    "/** block */ x /** a /* b */ c */ y",
    "/// \"quotes\" \\ and tab\there\n///\n/// é e\u{301} \u{200d} \u{7f}\nx",
    "/// trailing at end of text",
    "///\u{301} escaped when first\nx",
);

// Groups and whitespace.
lex_agrees!(
    "",
    " \t\n\r\n ",
    "(a [b {c} d] e) () [] {} (((([[{}]]))))",
    "a\u{2028}b\u{200E}c\u{85}d\u{200F}e\u{2029}f\u{b}g\u{c}h",
    "a\r\nb",
);

// Shebang lines: the compiler drops one at the very start of a text.
lex_agrees!(
    "#!/usr/bin/env run\nfn main() {}",
    "#![allow(unused)]\nfn main() {}",
    "#! [inner]",
);

// Whole items, as a derive sees them.
lex_agrees!(
    "#[derive(Encode)] #[wexel(crate = \"::w\", bounds = \"T: ::w::Encode\")] pub(crate) struct S<'a, T: ?Sized + 'a, const N: usize = 3> where T: Clone { pub a: &'a T, b: [u8; N], r#c: (), }",
    "enum E<T> { A, B(T, #[wexel(with_serde)] u8), C { x: i32 } = 4, }",
);
