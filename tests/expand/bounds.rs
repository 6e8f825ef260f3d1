// The bound settings: an override replaces the type's own predicates and
// every default bound, for the trait it names; `bounds` applies to every
// trait that has no setting of its own.
#[wexel(bounds = "T: Clone")]
struct All<T> where T: Copy {
    t: T,
}

#[wexel(bounds = "T: Clone", encode_bounds = "T: Copy")]
struct EncodeWins<T> {
    t: T,
}

#[wexel(decode_bounds = "T: Default")]
struct DecodeOnly<'a, T> {
    t: &'a T,
}

#[wexel(borrow_decode_bounds = "T: Default + 'a", bounds = "T: Clone")]
struct BorrowOnly<'a, T> {
    t: &'a T,
}

#[wexel(bounds = "")]
struct Empty<T> {
    t: T,
}

#[wexel(bounds = "T: Clone", bounds = "T: Copy")]
struct LastWins<T>(T);

// Without a generic parameter list the settings are neither applied nor
// read, so even text that does not lex passes.
#[wexel(bounds = "((", encode_bounds = "]", decode_bounds = ")")]
struct NotGeneric {
    a: u8,
}
