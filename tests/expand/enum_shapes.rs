// Enums: unit, tuple and struct variants, empty field lists, serde fields,
// explicit discriminants (which switch the unexpected-variant error to the
// list of positional indexes), a single variant and no variants at all.
enum Shape<T> {
    Dot,
    Line(u8, u8),
    Rect { w: T, h: T },
}

enum Text<'a, T> {
    Borrowed(&'a str),
    Owned(T),
    Quoted { #[wexel(with_serde)] quote: Quote<'a> },
    Blank {},
    Nothing(),
}

enum Level {
    Low = 10,
    High = 20,
    Negative = -1,
    Sum = 1 + 2,
    Constant = CONST,
    Shifted = (1 << 3),
}

enum Single {
    Only(#[doc = "the value"] #[wexel(with_serde)] u64, u8),
}

enum Never {}

// A field named like the encode method's argument is bound under another
// name; the rest keep the shorthand pattern.
enum Names {
    Clash { encoder: u8, r#type: u8, core: u8 },
}
