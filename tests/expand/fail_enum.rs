// Enum derivations that fail: a field setting error in each kind of
// variant, and bound texts that do not lex, reported at their literal.
enum TupleField {
    A(u8, #[wexel(skipped)] u8),
}

enum NamedField {
    A,
    B { #[wexel(with_serde = "yes")] b: u8 },
}

#[wexel(encode_bounds = "T: (", decode_bounds = "T: ]", borrow_decode_bounds = "T: )")]
enum BadBounds<T> {
    A(T),
}

#[wexel(crate = "a\"b")]
enum BadPath {
    A(u8),
}

enum Fine {
    A,
}
