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

// Without a generic parameter list the settings apply all the same: they
// replace the type's own where-clause, and an empty one leaves none.
#[wexel(bounds = "u8: Copy", encode_bounds = "", decode_bounds = "u16: Copy")]
struct NotGeneric
where
    u8: Clone,
{
    a: u8,
}
